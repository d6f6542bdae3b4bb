/*
 * Tests size probing, scaling and limits on tiny pictures built in memory. The helpers ppm and png
 * make the input, and decode reads the output back with stb directly, so the expected pixels do
 * not depend on ImageResampler's own decoder or encoder wrappers.
 */
#include "utils/storage/ImageResampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "utils/storage/StbImagePrivate.h"

using namespace Zorvane3D;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Binary PPM: the smallest encoded image to build by hand.
Bytes ppm(int width, int height, const Bytes& rgb) {
  // The header is plain text: the type, both sides and the highest sample value. Raw RGB follows,
  // three bytes a pixel without padding, so rgb must hold width * height * 3 bytes.
  const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  Bytes encoded(header.begin(), header.end());
  encoded.insert(encoded.end(), rgb.begin(), rgb.end());
  return encoded;
}

Bytes png(int width, int height, const Bytes& rgba) {
  Bytes encoded;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* out = static_cast<Bytes*>(context);
        out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
      },
      &encoded, width, height, 4, rgba.data(), width * 4);
  return encoded;
}

struct Decoded {
  int width = 0;
  int height = 0;
  // The channel count stored in the encoded picture; rgba holds four bytes a pixel regardless.
  int channels = 0;
  Bytes rgba;
};

Decoded decode(const Bytes& encoded) {
  Decoded image;
  stbi_uc* pixels = stbi_load_from_memory(encoded.data(), static_cast<int>(encoded.size()), &image.width,
                                          &image.height, &image.channels, 4);
  // Input that cannot be decoded leaves rgba empty, so the caller's comparison fails instead of
  // reading through a null pointer.
  if (pixels != nullptr) {
    image.rgba.assign(pixels, pixels + image.width * image.height * 4);
    stbi_image_free(pixels);
  }
  return image;
}

}  // namespace

TEST(ImageResampler, dimensionsAreProbedFromTheHeader) {
  int width = 0, height = 0;
  ASSERT_TRUE(ImageResampler::readDimensions(png(48, 48, Bytes(48 * 48 * 4, 9)), width, height));
  EXPECT_EQ(width, 48);
  EXPECT_EQ(height, 48);
  EXPECT_TRUE(ImageResampler::readDimensions(ppm(3, 2, Bytes(18, 0)), width, height));
  EXPECT_EQ(width, 3);
  EXPECT_FALSE(ImageResampler::readDimensions({}, width, height));
  // A header declaring more than the decoder takes still tells its size.
  Bytes huge = png(1, 1, Bytes(4, 9));
  // Writes 0x00004E20, which is 20000, over the width at offset 16 and the height at offset 20. At
  // four bytes a pixel that is 1.6 billion bytes, more than stb accepts, so the size has to come
  // from the fallback that reads the PNG header.
  for (int at : {16, 20}) std::copy_n(std::array<std::uint8_t, 4>{0, 0, 0x4E, 0x20}.begin(), 4, huge.begin() + at);
  ASSERT_TRUE(ImageResampler::readDimensions(huge, width, height));
  EXPECT_EQ(width, 20000);
  EXPECT_EQ(height, 20000);
  // Probing succeeds but the size is over both limits, which is the difference between the two
  // functions.
  EXPECT_FALSE(ImageResampler::readUsableDimensions(huge, width, height));
  EXPECT_FALSE(ImageResampler::readDimensions({'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}, width, height));
}

TEST(ImageResampler, blackWhiteStretchedToFourGivesCentreAlignedGreys) {
  Bytes out;
  ASSERT_TRUE(ImageResampler::resampleToPng(ppm(2, 1, {0, 0, 0, 255, 255, 255}), 4, 1, out));
  const Bytes signature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  ASSERT_GE(out.size(), signature.size());
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), out.begin()));
  const Decoded image = decode(out);
  ASSERT_EQ(image.width, 4);
  ASSERT_EQ(image.height, 1);
  // The source had three channels; the output has four, with alpha filled in as 255.
  EXPECT_EQ(image.channels, 4);
  // The four positions are -0.25, 0.25, 0.75 and 1.25. The outer two fall on the pure end pixels;
  // the inner ones give 63.75, rounded to 64, and 191.25, rounded to 191.
  EXPECT_EQ(image.rgba, (Bytes{0, 0, 0, 255, 64, 64, 64, 255, 191, 191, 191, 255, 255, 255, 255, 255}));
}

TEST(ImageResampler, sameSizeReproducesEveryPixel) {
  Bytes source(5 * 3 * 4);
  for (std::size_t i = 0; i < source.size(); ++i) {
    // The 60 bytes all differ, since 37 shares no factor with 256, so a shifted pixel or swapped
    // channel cannot go unnoticed.
    source[i] = static_cast<std::uint8_t>(i * 37 % 256);
  }
  Bytes out;
  ASSERT_TRUE(ImageResampler::resampleToPng(png(5, 3, source), 5, 3, out));
  EXPECT_EQ(decode(out).rgba, source);
}

TEST(ImageResampler, singlePixelFillsTheWholeTarget) {
  Bytes out;
  // With a single source pixel the near and far indices are all 0, so each blend must return that
  // pixel unchanged, alpha included.
  ASSERT_TRUE(ImageResampler::resampleToPng(png(1, 1, {10, 20, 30, 40}), 3, 2, out));
  const Decoded image = decode(out);
  ASSERT_EQ(image.rgba.size(), 24u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Bytes(image.rgba.begin() + i * 4, image.rgba.begin() + i * 4 + 4), (Bytes{10, 20, 30, 40}));
  }
}

TEST(ImageResampler, transparentStaysTransparentWhenShrunk) {
  Bytes out;
  ASSERT_TRUE(ImageResampler::resampleToPng(png(8, 8, Bytes(8 * 8 * 4, 0)), 3, 5, out));
  const Decoded image = decode(out);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 5);
  // The 0.5 added for rounding must not lift a zero: it is cut off again by the cast.
  EXPECT_EQ(image.rgba, Bytes(3 * 5 * 4, 0));
}

TEST(ImageResampler, impossibleRequestsLeaveTheOutputEmpty) {
  const Bytes image = ppm(2, 1, {0, 0, 0, 255, 255, 255});
  // Filled beforehand, so an empty vector afterwards proves that the failing call cleared it.
  Bytes out = {1, 2, 3};
  EXPECT_FALSE(ImageResampler::resampleToPng(image, 0, 96, out));
  EXPECT_TRUE(out.empty());
  out = {1};
  EXPECT_FALSE(ImageResampler::resampleToPng({}, 4, 4, out));
  EXPECT_TRUE(out.empty());
  // The source is valid; the target fails by arithmetic, as (4 * 40000 + 1) * 40000 is about 6.4
  // billion and passes INT_MAX.
  EXPECT_FALSE(ImageResampler::resampleToPng(image, 40000, 40000, out));
  EXPECT_FALSE(ImageResampler::resampleToPng({'x', 'y', 'z'}, 4, 4, out));
  EXPECT_TRUE(out.empty());
}

TEST(ImageResampler, aPictureOverTheLimitsIsSaidWithItsSizeAndOnlyTheLimitsItIsOver) {
  // The first two sizes come to exactly 67108864 pixels, which is still allowed. 16385 is one past
  // the side limit, and 10000 x 10000 breaks only the total.
  const struct {
    int width, height;
    const char* said;
  } cases[] = {
      {16384, 4096, ""},
      {8192, 8192, ""},
      {0, 100, ""},
      {20000, 100, "20000 x 100 pixels: over the limit of 16384 a side"},
      {100, 16385, "100 x 16385 pixels: over the limit of 16384 a side"},
      {10000, 10000, "10000 x 10000 pixels: over the limit of 67108864 in all"},
      {20000, 20000, "20000 x 20000 pixels: over the limit of 16384 a side and 67108864 in all"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ImageResampler::overLimits(c.width, c.height), c.said) << c.width << " x " << c.height;
    // An empty message has two meanings, a size within the limits or one that is not positive; the
    // width test separates the 0 x 100 case, which must not be accepted.
    EXPECT_EQ(ImageResampler::withinLimits(c.width, c.height), *c.said == '\0' && c.width > 0) << c.width;
  }
}
