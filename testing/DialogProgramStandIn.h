#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// A desktop program (zenity, kdialog, xdg-open) as the tests stand it in: a
// script named `program` in `folder` (the test's PATH) that writes its
// arguments, one a line, to $ZRV_FAKE_ARGS, prints $ZRV_FAKE_CHOICE and
// exits with $ZRV_FAKE_EXIT.
void installDialogStandIn(const std::filesystem::path& folder, const std::string& program);

// The arguments the stand-in last wrote to `argumentsFile`.
std::vector<std::string> dialogStandInArguments(const std::filesystem::path& argumentsFile);

}  // namespace Zorvane3D::Testing
