/*
 * Checks hexColorToImVec4 against a table of texts, some giving a colour and some the fallback.
 */
#include "editor/blocks/BlocksHelper.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

TEST(BlocksHelperTest, hexColourTextGivesItsLow24BitsOrTheFallback) {
  const ImVec4 fallback(0.1f, 0.2f, 0.3f, 0.4f);
  // Hex 88 is 136, hence the green channel.
  const ImVec4 orange(1.0f, 136 / 255.0f, 0.0f, 1.0f);
  const struct {
    const char* text;
    ImVec4 expected;
  } cases[] = {
      {"FF8800", orange},   {"0xFF8800", orange},   {"0XFF8800", orange},      {"  ff8800", orange},
      {"FF8800zz", orange}, {"", fallback},         {"#FF8800", fallback},     {"zz", fallback},
      {"FFFFFFFF", fallback}, {"7FFFFFFF", ImVec4(1, 1, 1, 1)}, {"0", ImVec4(0, 0, 0, 1)},
  };
  for (const auto& c : cases) {
    // The fallback's alpha of 0.4 differs from the 1 of a parsed colour, so the w check tells the
    // two outcomes apart. The text is printed to show which row failed.
    const ImVec4 color = BlocksHelper::hexColorToImVec4(c.text, fallback);
    EXPECT_FLOAT_EQ(color.x, c.expected.x) << '"' << c.text << '"';
    EXPECT_FLOAT_EQ(color.y, c.expected.y) << '"' << c.text << '"';
    EXPECT_FLOAT_EQ(color.z, c.expected.z) << '"' << c.text << '"';
    EXPECT_FLOAT_EQ(color.w, c.expected.w) << '"' << c.text << '"';
  }
}
