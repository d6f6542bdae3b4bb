/*
 * Checks the colour conversions against tables of inputs with their expected results, then the
 * 32-bit number reader on its own. The functions keep no state, so the tests need no fixture and
 * can run in any order. Each table loop prints the text of its row, which tells a failing row from
 * the others.
 */
#include "engine/lighting/ColorUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Zorvane3D;

TEST(ColorUtils, parseColorReadsEveryFormAndWhiteForTheRest) {
  struct Case {
    const char* text;
    Ogre::ColourValue colour;
  };
  const Ogre::ColourValue red(1, 0, 0, 1), blue(0, 0, 1, 1), white(1, 1, 1, 1);
  // The digits alone choose the base: "255" is decimal and gives 0x0000FF, "FF" is hexadecimal and
  // gives the same blue. "123456" is decimal too, 0x01E240. "0xFF00FF00" fits 32 bits and just
  // loses its top byte, while "0x1FF0000FF" does not fit and turns white. "#12zz" stops at the
  // first z and reads as 0x12.
  const Case cases[] = {
      {"0xFF8000", Ogre::ColourValue(1, 128 / 255.0f, 0, 1)},
      {"0xFF0000", red},
      {"0XFF0000", red},
      {"#ff0000", red},
      {"ff0000", red},
      {"255", blue},
      {"FF", blue},
      {"16777215", white},
      {"4294967296", white},
      {"0x1FF0000FF", white},
      {"0xFF00FF00", Ogre::ColourValue(0, 1, 0, 1)},
      {"12ab", Ogre::ColourValue(0, 0x12 / 255.0f, 0xAB / 255.0f, 1)},
      {"#12zz", Ogre::ColourValue(0, 0, 0x12 / 255.0f, 1)},
      {"123456", Ogre::ColourValue(0x01 / 255.0f, 0xE2 / 255.0f, 0x40 / 255.0f, 1)},
      {"", white},
      {"#", white},
      {"0x", white},
      {"-", white},
      {"xyz", white},
      {"#GG", white},
  };
  for (const Case& c : cases) EXPECT_EQ(ColorUtils::parseColor(c.text), c.colour) << '"' << c.text << '"';
}

TEST(ColorUtils, writersKeepTheLowBitsOfTruncatedChannels) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Ogre::ColourValue colour;
    const char* text;
  };
  // 0.5 x 255 is 127.5, which truncates to 127 = 0x7F; rounding would give 0x80.
  const Case cases[] = {
      {Ogre::ColourValue(1, 0.5f, 0, 0.3f), "0xFF7F00"}, {Ogre::ColourValue(0, 0, 0, 1), "0x000000"},     {Ogre::ColourValue(1.5f, 0, 0, 1), "0x7E0000"},
      {Ogre::ColourValue(-0.5f, 0, 0, 1), "0x810000"},   {Ogre::ColourValue(nan, nan, nan, 1), "0x000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(ColorUtils::colorToString(c.colour), c.text) << c.text;
  EXPECT_EQ(ColorUtils::colorToString(Ogre::ColourValue(1e30f, -1e30f, 0, 1)).size(), 8u) << "huge channels are defined";
  EXPECT_EQ(ColorUtils::uint32ToColorString(0xFF00FF00u), "0x00FF00");
  EXPECT_EQ(ColorUtils::uint32ToColorString(0x1Au), "0x00001A");
  EXPECT_EQ(ColorUtils::colorToString(ColorUtils::parseColor("#0a0B0c")), "0x0A0B0C");
  // Multiplying by 0x010101 repeats k in all three bytes, so every channel value makes the trip
  // through k / 255 and back; a float product just under k would truncate to k - 1 and show here.
  for (int k = 0; k < 256; ++k) {
    EXPECT_EQ(ColorUtils::colorToString(ColorUtils::fromPacked(static_cast<std::uint32_t>(k * 0x010101))),
              ColorUtils::uint32ToColorString(static_cast<std::uint32_t>(k * 0x010101)));
  }
}

TEST(ColorUtils, readsNumbersAsA32BitUnsignedLong) {
  EXPECT_EQ(ColorUtils::readUnsigned32("-1", 16, false), 0xFFFFFFFFu) << "a minus sign wraps";
  EXPECT_EQ(ColorUtils::readUnsigned32("  0x12", 16, false), 0x12u);
  EXPECT_EQ(ColorUtils::readUnsigned32("100000000", 16, false), std::nullopt);
  EXPECT_EQ(ColorUtils::readUnsigned32("100000000", 16, true), 0xFFFFFFFFu);
  EXPECT_EQ(ColorUtils::readUnsigned32("zz", 16, true), 0u);
  EXPECT_EQ(ColorUtils::readUnsigned32("zz", 16, false), std::nullopt);
}
