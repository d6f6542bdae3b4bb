// The in-memory images behind the block look, without an engine.
#include "editor/blocks/UIUtils.h"

#include "editor/blocks/BlockImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Zorvane3D;

namespace {

// The added half keeps float rounding from dropping a value by one when the hash truncates: 23
// becomes 23.5 / 255, which scales back to about 23.5 and is cut to 23.
ImVec4 redByte(int value, float alpha = 0.0f) { return ImVec4((value + 0.5f) / 255.0f, 0, 0, alpha); }

}  // namespace

TEST(UIUtilsTest, colourHashClampsEveryComponentBeforeConvertingIt) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Half of 255 is 127.5 and is cut to 127. Anything outside 0 to 1 becomes 255, negative numbers
  // and NaN included, so -1 does not give 0.
  const struct {
    float component;
    std::uint32_t byte;
  } cases[] = {{0.0f, 0}, {1.0f, 255}, {0.5f, 127}, {2.0f, 255}, {-1.0f, 255}, {nan, 255}, {1e30f, 255}, {-1e30f, 255}};
  for (const auto& c : cases) {
    EXPECT_EQ(UIUtils::colorToHash(ImVec4(c.component, 0, 0, 0)), c.byte) << c.component;
    // Red sits in the lowest byte and alpha in the highest.
    EXPECT_EQ(UIUtils::colorToHash(ImVec4(0, 0, 0, c.component)), c.byte << 24) << c.component;
  }
  EXPECT_EQ(UIUtils::colorToHash(ImVec4(1, 0, 1, 1)), 0xFFFF00FFu);
}

TEST(UIUtilsTest, toUCharClampsAndTruncates) {
  // The input is already on the byte scale here, and unlike in the hash, negative values and NaN
  // end at 0.
  EXPECT_EQ(UIUtils::toUChar(-3.0f), 0);
  EXPECT_EQ(UIUtils::toUChar(300.0f), 255);
  EXPECT_EQ(UIUtils::toUChar(12.9f), 12);
  EXPECT_EQ(UIUtils::toUChar(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(UIUtilsTest, planesAreInterleavedPixelByPixel) {
  // Two pixels in four planes of two bytes: the first pixel takes the first byte of each plane, 1,
  // 10, 100 and 7.
  const unsigned char planes[] = {1, 2, 10, 20, 100, 200, 7, 8};
  EXPECT_EQ(convert_to_rgba(planes, 2, 1), (std::vector<unsigned char>{1, 10, 100, 7, 2, 20, 200, 8}));
  EXPECT_TRUE(convert_to_rgba(planes, 0, 5).empty());
  EXPECT_TRUE(convert_to_rgba(planes, -2, 1).empty());
}

TEST(UIUtilsTest, roundRectFillsBandsAndStrictCircles) {
  UIUtils::Image image(20, 20, 1, 4, 0);
  // The corner's circle centre is (5, 5). The pixel (2, 2) lies about 4.2 away from it, more than
  // the radius of 3, and stays empty.
  UIUtils::drawRoundRect(image, 2, 2, 10, 10, 3, 9, 8, 7, 6, false, false);
  EXPECT_EQ(image(2, 2, 0, 3), 0) << "the corner is cut";
  EXPECT_EQ(image(6, 6, 0, 3), 6);
  // The right edge is inclusive: 2 + 10 = 12 is painted and 13 is not.
  EXPECT_EQ(image(12, 6, 0, 0), 9) << "the band includes x + w";
  EXPECT_EQ(image(13, 6, 0, 0), 0);
  UIUtils::Image inverted(20, 20, 1, 4, 0);
  UIUtils::drawRoundRect(inverted, 2, 2, 10, 10, 3, 9, 8, 7, 6, true, false);
  EXPECT_EQ(inverted(0, 0, 0, 0), 9);
  EXPECT_EQ(inverted(6, 6, 0, 0), 0);
}

TEST(UIUtilsTest, anOutlineOrCopyPastTheImageEdgeWritesOnlyInsideIt) {
  // In order: over the top left, over the bottom right, wholly to the left, wholly above, and
  // beyond the far corner.
  const struct {
    int x, y, w, h;
  } cases[] = {{-5, -5, 20, 20}, {10, 10, 30, 30}, {-40, 3, 30, 8}, {3, -40, 8, 30}, {100, 100, 10, 10}};
  for (const auto& c : cases) {
    UIUtils::Image image(16, 16, 1, 4, 0);
    UIUtils::drawRoundRectOutline(image, c.x, c.y, c.w, c.h, 3, 2, 255, 255, 255, 255, 1);
    EXPECT_EQ(image.width(), 16);
  }
  UIUtils::Image image(16, 16, 1, 4, 0);
  UIUtils::drawRoundRectOutline(image, 8, 8, 20, 20, 3, 2, 255, 255, 255, 255, 1);
  // Row 12 is below the rounding, which ends at 8 + 3 = 11. Column 8 is in the two-pixel ring,
  // column 12 is past it.
  EXPECT_EQ(image(8, 12, 0, 3), 255) << "the ring's left side lands inside";
  EXPECT_EQ(image(12, 12, 0, 3), 0) << "the middle is punched out";
}

TEST(UIUtilsTest, anOutlineWithoutWidthOrHeightChangesNothing) {
  // Filled with 3 rather than 0, so that even a write of zeros would show.
  UIUtils::Image image(8, 8, 1, 4, 3);
  const UIUtils::Image before = image;
  UIUtils::drawRoundRectOutline(image, 0, 0, 0, 8, 2, 1, 255, 255, 255, 255, 1);
  UIUtils::drawRoundRectOutline(image, 0, 0, 8, 0, 2, 1, 255, 255, 255, 255, 1);
  EXPECT_EQ(image, before);
}

TEST(UIUtilsTest, shadedImagesAreDrawnOncePerColourPairAndBrightness) {
  const ImVec4 fill(0.2f, 0.4f, 0.9f, 1.0f);
  const ImVec4 border(1, 1, 1, 0.8f);
  const int before = UIUtils::getImagesDrawn();
  const UIUtils::Image first = UIUtils::createRoundRectTextureImage(fill, border, 0.7f);
  EXPECT_EQ(first.width(), 256);
  EXPECT_EQ(first.spectrum(), 4);
  EXPECT_GE(first(128, 128, 0, 3), 250) << "opaque but for the blur's rounding";
  EXPECT_EQ(first(0, 0, 0, 3), 0) << "outside the rounded rectangle";
  EXPECT_GT(first(128, 128, 0, 2), first(128, 128, 0, 0)) << "the fill colour";
  // Both brightness values read 0.700000 at six decimals and so share one cache entry.
  EXPECT_EQ(UIUtils::createRoundRectTextureImage(fill, border, 0.7000001f), first) << "same to six decimals";
  EXPECT_EQ(UIUtils::getImagesDrawn(), before + 1);
  // Only the fill's alpha differs, which costs a second drawing although the pixels come out
  // equal.
  const UIUtils::Image otherAlpha = UIUtils::createRoundRectTextureImage(ImVec4(0.2f, 0.4f, 0.9f, 0.5f), border, 0.7f);
  EXPECT_EQ(UIUtils::getImagesDrawn(), before + 2) << "alpha is part of the key";
  EXPECT_EQ(otherAlpha, first) << "but not of the pixels";
}

TEST(UIUtilsTest, colourPairsWhoseHashDigitsRunTogetherKeepTheirOwnImages) {
  // Fill 1 and border 23 against fill 12 and border 3: the same digits.
  const int before = UIUtils::getImagesDrawn();
  const UIUtils::Image a = UIUtils::createRoundRectTextureImage(redByte(1), redByte(23, 1), 0.5f);
  const UIUtils::Image b = UIUtils::createRoundRectTextureImage(redByte(12), redByte(3, 1), 0.5f);
  // A shared cache entry would raise the counter by one only and make both images equal.
  EXPECT_EQ(UIUtils::getImagesDrawn(), before + 2);
  EXPECT_NE(a, b);
}
