/*
 * Feeds parseKeyIntLine a table of lines and checks that a refused line leaves both outputs
 * untouched.
 */
#include "engine/shaders/ZrvShaderManager.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

namespace {

TEST(ParseKeyIntLineTest, splitsAtTheLastTabAndReadsALeadingNumber) {
  struct Case {
    std::string line;
    bool accepted;
    std::string key;
    int value;
  };
  // In the fourth row the key itself holds a tab and only the last one splits; 99999999999 is
  // refused because it does not fit an int.
  const std::vector<Case> cases = {
      {"Blur:2160\t2160", true, "Blur:2160", 2160},
      {"Blur:2160 2160", false, "", 0},
      {"size\t12px", true, "size", 12},
      {"a\tb:0\t-1", true, "a\tb:0", -1},
      {"key\t  720", true, "key", 720},
      {"key\tpx12", false, "", 0},
      {"key\t", false, "", 0},
      {"key\t99999999999", false, "", 0},
  };
  for (const Case& item : cases) {
    // No accepted row yields these starting values, so a stray write shows.
    std::string key = "unchanged";
    int value = 7;
    EXPECT_EQ(parseKeyIntLine(item.line, key, value), item.accepted) << item.line;
    EXPECT_EQ(key, item.accepted ? item.key : "unchanged") << item.line;
    EXPECT_EQ(value, item.accepted ? item.value : 7) << item.line;
  }
}

}  // namespace
