/*
 * Checks flipping and rotating on small images whose pixels are numbered, so that the expected
 * lists show where each pixel went. Most tests build an image, change it in place and compare its
 * bytes. The tests of unrotateImage apply it first and rotateImage second, since that is the order
 * in which the image is meant to come back.
 */
#include "engine/script/ZrvImageUtils.h"

#include <OgreImage.h>

#include <gtest/gtest.h>

#include <vector>

using Zorvane3D::ZrvImageUtils;

namespace {

// A one-byte-per-pixel image numbered 1, 2, 3, ... row by row.
Ogre::Image numbered(unsigned width, unsigned height) {
  Ogre::Image image;
  image.create(Ogre::PF_L8, width, height);
  // Numbering starts at 1, which leaves 0 to mean a pixel filled from outside. A byte holds up to
  // 255, so the 225 pixels of the largest image here keep distinct numbers.
  for (unsigned i = 0; i < width * height; ++i) image.getData()[i] = static_cast<unsigned char>(i + 1);
  return image;
}

// Reads one byte per pixel, so it fits the numbered images but not the RGBA one.
std::vector<int> pixels(const Ogre::Image& image) {
  const unsigned char* data = image.getData();
  return std::vector<int>(data, data + image.getWidth() * image.getHeight());
}

TEST(ZrvImageUtils, flippingSwapsRowsAroundTheMiddle) {
  Ogre::Image threeRows = numbered(2, 3);
  ZrvImageUtils::flipImageVertically(threeRows);
  EXPECT_EQ(pixels(threeRows), (std::vector<int>{5, 6, 3, 4, 1, 2}));

  Ogre::Image oneRow = numbered(3, 1);
  ZrvImageUtils::flipImageVertically(oneRow);
  EXPECT_EQ(pixels(oneRow), (std::vector<int>{1, 2, 3}));
}

TEST(ZrvImageUtils, wholeTurnsLeaveTheImageUntouched) {
  // -0.0005 lies within the tolerance of a whole turn although it is not a multiple of 360.
  for (float degrees : {360.0f, 720.0f, -0.0005f, 0.0f, -360.0f}) {
    Ogre::Image image = numbered(3, 2);
    ZrvImageUtils::rotateImage(image, degrees);
    EXPECT_EQ(pixels(image), (std::vector<int>{1, 2, 3, 4, 5, 6})) << degrees;
  }
}

TEST(ZrvImageUtils, rotationMovesPixelsAboutTheCentre) {
  Ogre::Image square = numbered(3, 3);
  ZrvImageUtils::rotateImage(square, 90.0f);
  EXPECT_EQ(square.getData()[2], 1);  // row 0, column 0 went to row 0, column 2
  EXPECT_EQ(pixels(square), (std::vector<int>{7, 4, 1, 8, 5, 2, 9, 6, 3}));

  Ogre::Image turned = numbered(3, 3);
  ZrvImageUtils::rotateImage(turned, 180.0f);
  EXPECT_EQ(pixels(turned), (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
}

// Turned by 90 degrees, the 4 by 2 image has its outer columns fetch from rows 2 and -1, which do
// not exist. The result is 0, 6, 2, 0 over 0, 7, 3, 0.
TEST(ZrvImageUtils, cornersRotatedOutOfANonSquareImageBecomeZero) {
  Ogre::Image wide = numbered(4, 2);
  ZrvImageUtils::rotateImage(wide, 90.0f);
  const std::vector<int> result = pixels(wide);
  EXPECT_EQ(result[0], 0);
  EXPECT_EQ(result[3], 0);
  EXPECT_EQ(result[4], 0);
  EXPECT_EQ(result[7], 0);
}

TEST(ZrvImageUtils, everyByteOfAPixelMovesTogether) {
  Ogre::Image image;
  image.create(Ogre::PF_BYTE_RGBA, 2, 2);
  // Four pixels of four bytes: the half turn brings the last pixel, bytes 12 to 15, to the front
  // in unchanged byte order.
  for (unsigned i = 0; i < 16; ++i) image.getData()[i] = static_cast<unsigned char>(i);
  ZrvImageUtils::rotateImage(image, 180.0f);
  const unsigned char* data = image.getData();
  EXPECT_EQ(std::vector<int>(data, data + 4), (std::vector<int>{12, 13, 14, 15}));
}

TEST(ZrvImageUtils, turningBackAndRotatingGivesASquareImageAgainAfterQuarterTurns) {
  for (float degrees : {90.0f, 180.0f, 270.0f, -90.0f, 450.0f}) {
    Ogre::Image image = numbered(5, 5);
    ZrvImageUtils::unrotateImage(image, degrees);
    // Shows that unrotateImage moved something; if both calls did nothing, the last check would
    // still pass.
    EXPECT_NE(pixels(image), pixels(numbered(5, 5))) << degrees;
    ZrvImageUtils::rotateImage(image, degrees);
    EXPECT_EQ(pixels(image), pixels(numbered(5, 5))) << degrees;
  }
}

TEST(ZrvImageUtils, turningBackAtAnOddAngleRestoresEveryPixelWhoseSourceOnlyItFetches) {
  const Ogre::Image original = numbered(15, 15);
  // Numbered pixels turned: each says which source it fetches.
  Ogre::Image sources = numbered(15, 15);
  ZrvImageUtils::rotateImage(sources, 30.0f);
  // Counts per pixel number how many destinations fetch it; index 0 collects those fetched from
  // outside, hence 226 entries.
  std::vector<int> fetches(226, 0);
  for (std::size_t i = 0; i < 225; ++i) ++fetches[sources.getData()[i]];
  Ogre::Image image = numbered(15, 15);
  ZrvImageUtils::unrotateImage(image, 30.0f);
  ZrvImageUtils::rotateImage(image, 30.0f);
  int alone = 0;
  for (std::size_t i = 0; i < 225; ++i) {
    const int source = sources.getData()[i];
    if (source == 0) continue;  // fetched from outside
    // With a single fetcher nothing else writes to that source, so the value put there by
    // unrotateImage is the one rotateImage brings back.
    if (fetches[source] == 1) {
      ++alone;
      EXPECT_EQ(image.getData()[i], original.getData()[i]) << i;
    } else {
      // Fetched twice: one of the two keeps the other's value.
      bool fromAFellow = false;
      // Looks for a pixel with the same source whose original value ended up here, which also
      // accepts the pixel's own value.
      for (std::size_t j = 0; j < 225; ++j) {
        fromAFellow |= sources.getData()[j] == source && image.getData()[i] == original.getData()[j];
      }
      EXPECT_TRUE(fromAFellow) << i;
    }
  }
  // Keeps the test from passing when the loop has compared few or no single-source pixels.
  EXPECT_GT(alone, 100) << "most pixels have a source of their own";
}

TEST(ZrvImageUtils, emptyImagesAndOddAnglesAreHarmless) {
  // A default-constructed image has no pixels, so each call has to return before it touches the
  // data.
  Ogre::Image empty;
  ZrvImageUtils::flipImageVertically(empty);
  ZrvImageUtils::rotateImage(empty, 90.0f);
  ZrvImageUtils::unrotateImage(empty, 90.0f);
  Ogre::Image image = numbered(2, 2);
  ZrvImageUtils::rotateImage(image, std::nanf(""));
  EXPECT_EQ(pixels(image), (std::vector<int>{1, 2, 3, 4}));
}

}  // namespace
