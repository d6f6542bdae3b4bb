/*
 * Checks the order of version strings in both directions, and the pairs that count as equal.
 */
#include "utils/desktop/VersionCompare.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

TEST(VersionCompare, ordersReleasesAsFeedsMeanThem) {
  struct Case {
    std::string older;
    std::string newer;
  };
  // The 20-digit parts do not fit in 64 bits, so they pass only if digits are compared as text.
  // "9.9" against "10.0" fails under a plain string comparison.
  const std::vector<Case> cases = {
      {"2.2.1", "2.3.0"},
      {"2.2.9", "2.2.10"},
      {"9.9", "10.0"},
      {"2.2", "2.2.1"},
      {"2.2.1", "2.2.1.1"},
      {"2.3b1", "2.3"},
      {"2.3b1", "2.3b2"},
      {"2.3a", "2.3b"},
      {"2.3.0-rc1", "2.3.0"},
      {"1.99999999999999999999", "2"},
      {"2.2.99999999999999999998", "2.2.99999999999999999999"},
  };
  for (const Case& c : cases) {
    EXPECT_LT(VersionCompare::compare(c.older, c.newer), 0) << c.older << " < " << c.newer;
    EXPECT_GT(VersionCompare::compare(c.newer, c.older), 0) << c.newer << " > " << c.older;
  }
}

TEST(VersionCompare, equalVersionsIncludingLeadingZeros) {
  // "02" equals "2" once its zero is stripped; two empty strings have no parts to compare.
  for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{
           {"2.2.1", "2.2.1"}, {"2.02.1", "2.2.1"}, {"", ""}, {"2.3b1", "2.3b1"}}) {
    EXPECT_EQ(VersionCompare::compare(a, b), 0) << a << " = " << b;
  }
}
