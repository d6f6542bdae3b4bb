/*
 * Checks static helpers that need neither a manager object nor a window: reading colour strings,
 * naming colour materials and deciding whether a shadow type calls for shadows.
 */
#include "engine/lighting/MaterialManager.h"

#include "engine/lighting/ZrvLightManager.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

TEST(MaterialManager, colourStringsNeedTheHexPrefixAndReadWithin32Bits) {
  struct Case {
    const char* text;
    bool read;
    float red, green, blue;
  };
  // The prefix alone decides little: "0xZZ" is read as black, but "0x" with nothing after it is
  // refused. In "0x80FF0000" the top byte is ignored, leaving FF0000, red. "0x1FF0000FF" doesn't
  // fit in 32 bits and gives white, not the blue of its low digits; "0x-1" gives white too.
  const Case cases[] = {
      {"0xFF8000", true, 1, 128 / 255.0f, 0}, {"0Xff", true, 0, 0, 1},        {"0xZZ", true, 0, 0, 0},
      {"0x80FF0000", true, 1, 0, 0},          {"0x1FF0000FF", true, 1, 1, 1}, {"0x-1", true, 1, 1, 1},
      {"0x", false, 9, 9, 9},                 {"#FF8000", false, 9, 9, 9},    {"FF8000", false, 9, 9, 9},
  };
  for (const Case& c : cases) {
    // 9 lies outside the 0 to 1 range of a channel, so finding it afterwards proves that a refused
    // string left the outputs untouched.
    float red = 9;
    float green = 9;
    float blue = 9;
    EXPECT_EQ(MaterialManager::getStrColorRGB(c.text, red, green, blue), c.read) << c.text;
    EXPECT_FLOAT_EQ(red, c.red) << c.text;
    EXPECT_FLOAT_EQ(green, c.green) << c.text;
    EXPECT_FLOAT_EQ(blue, c.blue) << c.text;
  }
}

TEST(MaterialManager, colourMaterialNamesCarryTheColourAndFlags) {
  EXPECT_EQ(MaterialManager::getColorMaterialName(Ogre::ColourValue(1, 0, 0, 1), false, true, false),
            "colorMaterial_1.000000_0.000000_0.000000_1.000000_0_1_0");
  // Channels are printed with six decimals, so 128 / 255 becomes 0.501961; the flags follow as 0
  // or 1 in argument order.
  EXPECT_EQ(MaterialManager::getColorMaterialName(Ogre::ColourValue(0, 128 / 255.0f, 0, 0.5f), true, false, true),
            "colorMaterial_0.000000_0.501961_0.000000_0.500000_1_0_1");
}

TEST(MaterialManager, shadowTypesNeedShadowsUnlessEmptyOrNone) {
  EXPECT_FALSE(ZrvLightManager::shadowTypeNeedsShadows(""));
  EXPECT_FALSE(ZrvLightManager::shadowTypeNeedsShadows("None"));
  // The comparison is exact: "none" and "NONE" are not "None", and an unknown type counts as
  // needing shadows.
  for (const char* type : {"none", "NONE", "Texture", "x"}) EXPECT_TRUE(ZrvLightManager::shadowTypeNeedsShadows(type));
}
