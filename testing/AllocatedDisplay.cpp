/*
 * Turns the display id that CTest passes in the environment into a DISPLAY value, and leaves
 * DISPLAY alone when there is none.
 */
#include "testing/AllocatedDisplay.h"

#include <cstdlib>
#include <string_view>

namespace Zorvane3D::Testing {

std::optional<std::string> allocatedDisplay(const char* resourceGroup) {
  if (!resourceGroup) return std::nullopt;
  constexpr std::string_view kPrefix = "id:";
  const std::string_view text(resourceGroup);
  if (text.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  // Without a comma the length is npos minus 3, which substr cuts to the rest: "id:7" gives "7".
  const std::string_view id = text.substr(kPrefix.size(), text.find(',') - kPrefix.size());
  if (id.empty() || id.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  return ":" + std::string(id);
}

bool useAllocatedDisplay() {
  const auto display = allocatedDisplay(std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAYS"));
  if (display) setenv("DISPLAY", display->c_str(), 1);
  return display.has_value();
}

}  // namespace Zorvane3D::Testing
