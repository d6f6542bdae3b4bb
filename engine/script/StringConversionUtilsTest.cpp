/*
 * Fixes the edges of the number conversions with tables of inputs: trimming, rounding, leading
 * text, range limits and the default. The lenient readers and their validity checks are tested
 * apart, because they differ on words such as "inf".
 */
#include "engine/script/StringConversionUtils.h"

#include <gtest/gtest.h>

#include <limits>

using Zorvane3D::StringConversionUtils;

// Zeros before the point must survive, as in 10 and 1e20. Values below half of the sixth decimal
// round to "0", and negative zero keeps its sign.
TEST(StringConversionUtils, numbersAreWrittenWithoutTrailingZeros) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {3, "3"},
      {2.5, "2.5"},
      {0.1, "0.1"},
      {-4.25, "-4.25"},
      {1e20, "100000000000000000000"},
      {0.0000004, "0"},
      {-0.0, "-0"},
      {1234.5678901, "1234.56789"},
      {10, "10"},
      {100.5, "100.5"},
      {0, "0"},
      {1.0e-7, "0"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(StringConversionUtils::doubleToTrimmedString(row.value), row.text) << row.value;
  }
}

// The 310 characters are the sign and 309 digits; the six zero decimals and the point are trimmed.
TEST(StringConversionUtils, theLargestDoubleIsWrittenWhole) {
  const std::string text =
      StringConversionUtils::doubleToTrimmedString(-std::numeric_limits<double>::max());
  EXPECT_EQ(text.size(), 310u);
  EXPECT_EQ(text.substr(0, 5), "-1797");
}

// Reading stops at the first character that does not fit, so "3.9" gives 3. The last four rows
// stand on both sides of each 32-bit limit.
TEST(StringConversionUtils, safeStoiReadsTheLeadingIntegerOrGivesTheDefault) {
  const struct {
    const char* text;
    int defaultValue;
    int expected;
  } cases[] = {
      {"42", 0, 42},
      {"  -7", 0, -7},
      {"+5", 0, 5},
      {"12abc", 0, 12},
      {"3.9", 0, 3},
      {"0x1A", 0, 0},
      {"abc12", 9, 9},
      {"", 9, 9},
      {"abc", 9, 9},
      {"2147483647", 0, 2147483647},
      {"-2147483648", 0, -2147483647 - 1},
      {"2147483648", 9, 9},
      {"-2147483649", 9, 9},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(StringConversionUtils::safeStoi(row.text, row.defaultValue), row.expected)
        << '"' << row.text << '"';
  }
}

TEST(StringConversionUtils, isValidIntNeedsALeadingIntegerThatFits) {
  EXPECT_TRUE(StringConversionUtils::isValidInt("12abc"));
  EXPECT_TRUE(StringConversionUtils::isValidInt(" -3"));
  EXPECT_FALSE(StringConversionUtils::isValidInt("abc"));
  EXPECT_FALSE(StringConversionUtils::isValidInt(""));
  EXPECT_FALSE(StringConversionUtils::isValidInt("99999999999"));
}

// The default 7 marks a refused text, as no row converts to 7. Both overflow and underflow are
// refused, and "inf" is too, for want of a digit.
TEST(StringConversionUtils, safeStodReadsTheLeadingNumberOrGivesTheDefault) {
  const struct {
    const char* text;
    double expected;
  } cases[] = {
      {"2.5", 2.5}, {" 1e3x", 1000}, {"-.5", -0.5}, {"0x10", 16},
      {"1e400", 7}, {"1e-400", 7},   {"inf", 7},    {"x1", 7}, {"", 7},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(StringConversionUtils::safeStod(row.text, 7), row.expected) << '"' << row.text << '"';
  }
}

TEST(StringConversionUtils, isValidDoubleAcceptsWordsButNotRangeErrors) {
  EXPECT_TRUE(StringConversionUtils::isValidDouble("3.14"));
  EXPECT_TRUE(StringConversionUtils::isValidDouble("inf"));
  EXPECT_TRUE(StringConversionUtils::isValidDouble("nan"));
  // A point alone holds no number, so nothing converts.
  EXPECT_FALSE(StringConversionUtils::isValidDouble("."));
  EXPECT_FALSE(StringConversionUtils::isValidDouble(""));
  EXPECT_FALSE(StringConversionUtils::isValidDouble("1e999"));
}
