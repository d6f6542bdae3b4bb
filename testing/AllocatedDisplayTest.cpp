/*
 * Checks the parsing of CTest's resource group text alone, without changing the environment or
 * opening a display.
 */
#include "testing/AllocatedDisplay.h"

#include <gtest/gtest.h>

namespace Zorvane3D::Testing {
namespace {

TEST(AllocatedDisplayTest, theDisplayIsTheIdOfTheAllocatedGroup) {
  struct Case {
    const char* group;
    std::optional<std::string> display;
  };
  // One character that is not a digit rejects the whole id; "4x2" does not become display 4.
  const Case cases[] = {
      {"id:42,slots:1", ":42"},
      {"id:7", ":7"},
      {nullptr, std::nullopt},
      {"", std::nullopt},
      {"slots:1,id:42", std::nullopt},
      {"id:,slots:1", std::nullopt},
      {"id:4x2,slots:1", std::nullopt},
      {"id:42;rm -rf,slots:1", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(allocatedDisplay(c.group), c.display) << (c.group ? c.group : "(none)");
  }
}

}  // namespace
}  // namespace Zorvane3D::Testing
