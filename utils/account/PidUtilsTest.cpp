/*
 * Feeds ids through PidUtils::parse from a table of good and bad forms, then covers the character
 * rule and the optional error pointer. The halves are checked on success and the exact error text
 * on failure, so rewording a message in parse breaks these tests.
 */
#include "utils/account/PidUtils.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zorvane3D;

TEST(PidUtils, idsParseOrFailWithTheirReason) {
  struct Case {
    std::string pid;
    bool valid;
    std::string userId;
    std::string resourceId;
    std::string error;
  };
  // The last rows sit on either side of the length check: "05abc" fails since 5 + 1 reaches its
  // size of 5, while "03abc" passes with 4 and then has no resource id left.
  const std::vector<Case> cases = {
      {"03abc1234", true, "abc", "1234", ""},
      {"03abcX", true, "abc", "X", ""},
      {" 2ab9", true, "ab", "9", ""},
      {"+2ab9", true, "ab", "9", ""},
      {"12", false, "", "", "PID too short: 12"},
      {"", false, "", "", "PID too short: "},
      {"ab1234", false, "", "", "Invalid PID prefix (not numeric): ab1234"},
      {"00abc", false, "", "", "Invalid PID: bad userId length - 00abc"},
      {"05abc", false, "", "", "Invalid PID: bad userId length - 05abc"},
      {"-1abc", false, "", "", "Invalid PID: bad userId length - -1abc"},
      {"3xab", false, "", "", "Invalid PID: bad userId length - 3xab"},
      {"03abc", false, "", "", "Invalid PID: missing resourceId - 03abc"},
  };
  for (const Case& c : cases) {
    ParsedPid parsed;
    std::string error;
    EXPECT_EQ(PidUtils::parse(c.pid, parsed, &error), c.valid) << c.pid;
    if (c.valid) {
      EXPECT_EQ(parsed.userId, c.userId) << c.pid;
      EXPECT_EQ(parsed.resourceId, c.resourceId) << c.pid;
    } else {
      EXPECT_EQ(error, c.error) << c.pid;
    }
  }
}

TEST(PidUtils, halvesThatWouldChangeTheDownloadPathAreRefused) {
  // The length prefix is valid in each id, so parsing gets as far as the character check.
  for (const std::string pid : {"02..1234", "03a/b1234", "03abc12/../x", "03abc12?x=1", "03abc12#x", "03abc%2F1"}) {
    ParsedPid parsed;
    std::string error;
    EXPECT_FALSE(PidUtils::parse(pid, parsed, &error)) << pid;
    EXPECT_EQ(error, "Invalid PID: bad characters - " + pid);
  }
}

TEST(PidUtils, errorPointerIsOptional) {
  ParsedPid parsed;
  EXPECT_FALSE(PidUtils::parse("12", parsed));
  EXPECT_TRUE(PidUtils::parse("01a-_Z9", parsed));
  EXPECT_EQ(parsed.userId, "a");
  EXPECT_EQ(parsed.resourceId, "-_Z9");
}
