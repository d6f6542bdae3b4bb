/*
 * Pins down how words are paired into options and values, above all for dashes, equals signs and
 * empty parts.
 */
#include "utils/desktop/ZrvCommandLine.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zorvane3D;

namespace {

// Puts a program name in front, since the parser skips index 0. The result outlives the local
// vector because the parser stores copies as strings.
ZrvCommandLine parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "zorvane3d-editor");
  return ZrvCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

}  // namespace

TEST(ZrvCommandLine, valueFollowsTheNameOrTheEqualsSign) {
  for (const auto& arguments : std::vector<std::vector<const char*>>{
           {"--mcp-port", "49222"}, {"--mcp-port=49222"}, {"-mcp-port", "49222"}, {"-mcp-port=49222"}}) {
    EXPECT_EQ(parse(arguments).get("mcp-port", "0"), "49222") << arguments.front();
  }
}

TEST(ZrvCommandLine, flagsWithoutValueAreGivenButFallBack) {
  const ZrvCommandLine line = parse({"--minimized", "--mcp"});
  EXPECT_TRUE(line.has("minimized"));
  EXPECT_TRUE(line.has("mcp"));
  EXPECT_EQ(line.get("mcp", "fallback"), "fallback");
  EXPECT_FALSE(line.has("display"));
}

TEST(ZrvCommandLine, positionalArgumentsAndArgumentZeroAreDropped) {
  // Built without parse, so "--zero" itself sits at index 0. "2" is taken by "--display", which
  // leaves "extra" as a positional word, and the null pointer in the middle must be stepped over.
  std::vector<const char*> arguments = {"--zero", "--display", "2", "extra", nullptr, "-"};
  const ZrvCommandLine line(static_cast<int>(arguments.size()), arguments.data());
  EXPECT_FALSE(line.has("zero"));
  EXPECT_EQ(line.get("display", ""), "2");
  EXPECT_FALSE(line.has("extra"));
}

TEST(ZrvCommandLine, aDashedWordIsNeverTakenAsAValue) {
  const ZrvCommandLine line = parse({"--offset", "-5"});
  EXPECT_TRUE(line.has("offset"));
  EXPECT_EQ(line.get("offset", "none"), "none");
  EXPECT_TRUE(line.has("5"));
}

TEST(ZrvCommandLine, equalsSignSplitsEvenEmptyParts) {
  // "--=x" has its equals sign at position 0, so the value is stored under the empty name.
  const ZrvCommandLine line = parse({"--name=", "--=x"});
  EXPECT_TRUE(line.has("name"));
  EXPECT_EQ(line.get("name", "fallback"), "fallback");
  EXPECT_EQ(line.get("", ""), "x");
}

TEST(ZrvCommandLine, repeatedOptionKeepsTheLastValue) {
  EXPECT_EQ(parse({"--display", "1", "--display=3"}).get("display", ""), "3");
}

TEST(ZrvCommandLine, loneDoubleDashIsSkippedAloneAndAValueAfterAnOption) {
  EXPECT_FALSE(parse({"--"}).has(""));
  // "--" names no option, so it passes the test for a value.
  EXPECT_EQ(parse({"--x", "--"}).get("x", ""), "--");
}
