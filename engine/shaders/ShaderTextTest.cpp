/*
 * Checks the trimming and float formatting helpers against tables of exact strings. Both tests
 * compare whole results, so a lost sign, a changed exponent form or a missing ".0" shows up as a
 * failure.
 */
#include "engine/shaders/ShaderText.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

TEST(ShaderText, trimmedRemovesOnlySpaceTabLineFeedAndCarriageReturn) {
  const struct {
    std::string_view text;
    std::string_view expected;
  } cases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {"  a b \r\n", "a b"},
      {"\tx\t", "x"},
      {"\vx\f", "\vx\f"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShaderText::trimmed(c.text), c.expected) << "[" << c.text << "]";
  }
}

// The exponent form appears where it is shorter: 1000000 gives "1e+06", while 1234567 would need
// more characters that way and stays fixed, with ".0" added.
TEST(ShaderText, formatGlslFloatPrintsTheShortestTextOfTheSameFloatAndMarksWholeNumbersAsFloats) {
  const struct {
    float value;
    const char* expected;
  } cases[] = {
      {1.0f, "1.0"},         {-1.0f, "-1.0"},    {0.5f, "0.5"},       {0.1f, "0.1"},
      {4095.0f, "4095.0"},   {-2.5f, "-2.5"},    {0.0f, "0.0"},       {1000000.0f, "1e+06"},
      {0.00001f, "1e-05"},   {123456.0f, "123456.0"}, {1234567.0f, "1234567.0"},
      {16777216.0f, "16777216.0"}, {0.3f, "0.3"}, {-3e38f, "-3e+38"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShaderText::formatGlslFloat(c.value), c.expected) << c.value;
  }
}
