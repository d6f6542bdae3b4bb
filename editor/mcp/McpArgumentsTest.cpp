#include "editor/mcp/McpArguments.h"
#include "editor/mcp/McpIdentifier.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>

using namespace Zorvane3D;
using nlohmann::json;

TEST(McpArguments, numbersOfAnyMagnitudeStopAtTheIntegerTypesEnds) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
  struct Case {
    json value;
    int asInt;
    std::int64_t asInt64;
  };
  const Case cases[] = {
      {json(12), 12, 12},
      {json(5.9), 5, 5},
      {json(-3.5), -3, -3},
      {json(1e30), kMax, kMax64},
      {json(-1e30), kMin, kMin64},
      {json(9223372036854775807.0), kMax, kMax64},
      {json(-9223372036854775808.0), kMin, kMin64},
      {json(std::int64_t{1} << 40), kMax, std::int64_t{1} << 40},
      {json(-(std::int64_t{1} << 40)), kMin, -(std::int64_t{1} << 40)},
      {json(std::numeric_limits<std::uint64_t>::max()), kMax, kMax64},
      {json(true), 1, 1},
      {json(false), 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(McpArguments::toInt(c.value), c.asInt) << c.value;
    EXPECT_EQ(McpArguments::toInt64(c.value), c.asInt64) << c.value;
  }
  for (const json& wrong : {json("7"), json::array(), json::object(), json()}) {
    EXPECT_THROW(McpArguments::toInt(wrong), json::type_error) << wrong;
  }
}

TEST(McpArguments, absentKeysTakeTheirDefaultAndFloatsTheirBounds) {
  const json arguments{{"x", 1e30}, {"hold", -1e300}, {"big", 1e300}};
  EXPECT_EQ(McpArguments::intArgument(arguments, "x", 0), std::numeric_limits<int>::max());
  EXPECT_EQ(McpArguments::intArgument(arguments, "y", -1), -1);
  EXPECT_FLOAT_EQ(McpArguments::floatArgument(arguments, "hold", 0.1f, 0.0f, 10.0f), 0.0f);
  EXPECT_FLOAT_EQ(McpArguments::floatArgument(arguments, "big", 0.1f, 0.0f, 10.0f), 10.0f);
  EXPECT_FLOAT_EQ(McpArguments::floatArgument(arguments, "none", 0.5f, 0.05f, 10.0f), 0.5f);
  EXPECT_THROW(McpArguments::intArgument(json::array(), "x", 0), json::type_error);
  EXPECT_THROW(McpArguments::floatArgument(json(), "x", 0, 0, 1), json::type_error);
  EXPECT_EQ(McpArguments::clampToInt(std::numeric_limits<std::int64_t>::max()), std::numeric_limits<int>::max());
  EXPECT_EQ(McpArguments::buttonArgument(json{{"button", "Right"}}), OgreBites::BUTTON_LEFT);
  EXPECT_EQ(McpArguments::buttonArgument(json{{"button", "middle"}}), OgreBites::BUTTON_MIDDLE);
  EXPECT_EQ(McpArguments::buttonArgument(json::object()), OgreBites::BUTTON_LEFT);
}

TEST(McpIdentifier, idTextsReadAsHexadecimalAfterTheirPrefixElseDecimal) {
  struct Case {
    const char* text;
    bool given;
    std::uint32_t id;
  };
  const Case cases[] = {
      {"0x1A2B3C4D", true, 0x1A2B3C4Du}, {"0X1a2b3c4d", true, 0x1A2B3C4Du}, {"439041101", true, 0x1A2B3C4Du},
      {"12abc", true, 12},               {"0x", true, 0},                   {"0xZZ", false, 0},
      {"", false, 0},                    {"abc", false, 0},                 {"0xFFFFFFFFFF", true, 0xFFFFFFFFu},
      {"99999999999", true, 0xFFFFFFFFu}, {"-5", false, 0},
  };
  for (const Case& c : cases) {
    std::uint32_t id = 0;
    EXPECT_EQ(McpIdentifier::parseId(c.text, id), c.given) << c.text;
    if (c.given) EXPECT_EQ(id, c.id) << c.text;
  }
  EXPECT_EQ(McpIdentifier::describeIdentifier("Play", "0x12"), "'Play'");
  EXPECT_EQ(McpIdentifier::describeIdentifier("", "0012"), "id 0012");
}
