#pragma once

#include <optional>
#include <string>

namespace Zorvane3D::Testing {

// The X display CTest allocated to this test from scripts/test's pool, read
// from the resource group CTest describes as "id:<display>,slots:1"; empty
// when the test runs outside an allocation or the text has another shape.
std::optional<std::string> allocatedDisplay(const char* resourceGroup);

// Points DISPLAY at the allocated server, so the windows of the test and of
// the programs it starts open there, and tells whether there was one;
// without an allocation DISPLAY stays.
bool useAllocatedDisplay();

}  // namespace Zorvane3D::Testing
