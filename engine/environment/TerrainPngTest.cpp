// The terrain's PNG files: 16-bit heights and their range, RGBA layer
// weights, and range chunks a hostile file may carry.
#include "engine/environment/TerrainPng.h"

#include <OgreImage.h>

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstring>
#include <limits>

using namespace Zorvane3D;

namespace {

// Makes a 16-bit picture whose samples vary in both bytes, so a swapped or dropped byte shows:
// 4099 is 0x1003, and pixel 2 holds 8199, or 0x2007. Sums past 65535 wrap in the cast: pixel 16
// gives 65585, stored as 49.
Ogre::Image greyRamp(unsigned width, unsigned height) {
  Ogre::Image image;
  image.create(Ogre::PF_L16, width, height);
  auto* values = reinterpret_cast<std::uint16_t*>(image.getData());
  for (unsigned i = 0; i < width * height; ++i) values[i] = static_cast<std::uint16_t>(i * 4099u + 1u);
  // The two ends of the 16-bit range replace the first two samples, so the picture needs at least
  // two pixels.
  values[0] = 0;
  values[1] = 65535;
  return image;
}

// A small PNG of `colourType` and `depth` with a text chunk, as any tool
// could write one.
std::vector<std::uint8_t> pngWithText(const char* keyword, const std::string& text,
                                      LodePNGColorType colourType = LCT_GREY, unsigned depth = 16) {
  lodepng::State state;
  state.info_raw.colortype = colourType;
  state.info_raw.bitdepth = depth;
  state.info_png.color.colortype = colourType;
  state.info_png.color.bitdepth = depth;
  // Left on, the encoder would choose a smaller colour type for this one-colour picture, and the
  // tests would not get the type they ask for.
  state.encoder.auto_convert = 0;
  state.encoder.text_compression = 0;
  if (keyword) lodepng_add_text(&state.info_png, keyword, text.c_str());
  // 16 pixels at the type's bits per pixel: 32 bytes for 16-bit grey, 96 for 16-bit RGB.
  const std::size_t bytes = 4 * 4 * lodepng_get_bpp(&state.info_raw) / 8;
  std::vector<unsigned char> pixels(bytes, 0x7f);
  std::vector<std::uint8_t> png;
  // A fatal ASSERT needs a void function, so a failed encode is only recorded here and the bytes
  // still go back.
  EXPECT_EQ(lodepng::encode(png, pixels, 4, 4, state), 0u);
  return png;
}

TEST(TerrainPng, sixteenBitHeightsAndTheirRangeComeBackExactly) {
  const Ogre::Image ramp = greyRamp(7, 5);
  // Values such as -0.1f and -123.456f have no exact binary form, so the equality below holds only
  // if the file keeps enough digits to give back the same float.
  for (const TerrainPng::HeightRange range : {TerrainPng::HeightRange{}, TerrainPng::HeightRange{-0.1f, 1.7f},
                                              TerrainPng::HeightRange{-123.456f, 9876.5f}}) {
    std::vector<std::uint8_t> png;
    std::string error;
    ASSERT_TRUE(TerrainPng::encodeHeights(ramp, range, png, error)) << error;
    EXPECT_TRUE(TerrainPng::isSixteenBitGrey(png));
    Ogre::Image decoded;
    ASSERT_TRUE(TerrainPng::decodeSixteenBitGrey(png, decoded, error)) << error;
    ASSERT_EQ(decoded.getFormat(), Ogre::PF_L16);
    ASSERT_EQ(decoded.getWidth(), 7u);
    ASSERT_EQ(decoded.getHeight(), 5u);
    // The format and size asserted above make this 70-byte comparison valid: 35 pixels of two
    // bytes.
    EXPECT_EQ(std::memcmp(decoded.getData(), ramp.getData(), 7 * 5 * 2), 0);
    std::string problem;
    EXPECT_EQ(TerrainPng::readHeightRange(png, problem), range);
    EXPECT_EQ(problem, "");
  }
}

TEST(TerrainPng, layerWeightsAreWrittenAsEightBitRgba) {
  Ogre::Image weights;
  weights.create(Ogre::PF_BYTE_RGBA, 3, 2);
  // The largest value is 23 * 11 = 253, so nothing wraps and all 24 bytes differ; a swapped
  // channel or row cannot pass.
  for (unsigned i = 0; i < 3 * 2 * 4; ++i) weights.getData()[i] = static_cast<std::uint8_t>(i * 11);
  std::vector<std::uint8_t> png;
  std::string error;
  ASSERT_TRUE(TerrainPng::encodeLayers(weights, png, error)) << error;
  std::vector<unsigned char> pixels;
  unsigned width = 0;
  unsigned height = 0;
  lodepng::State state;
  // A default state decodes to 8-bit RGBA whatever the file holds, so the file's own type is
  // checked through info_png and not through the pixels.
  ASSERT_EQ(lodepng::decode(pixels, width, height, state, png), 0u);
  EXPECT_EQ(state.info_png.color.colortype, LCT_RGBA);
  EXPECT_EQ(state.info_png.color.bitdepth, 8u);
  ASSERT_EQ(pixels.size(), 24u);
  EXPECT_EQ(std::memcmp(pixels.data(), weights.getData(), 24), 0);
  EXPECT_FALSE(TerrainPng::isSixteenBitGrey(png));
}

TEST(TerrainPng, onlySixteenBitGreyIsDecodedHere) {
  // Grey with alpha counts as grey too, as long as its depth is 16.
  EXPECT_TRUE(TerrainPng::isSixteenBitGrey(pngWithText(nullptr, "", LCT_GREY_ALPHA, 16)));
  EXPECT_FALSE(TerrainPng::isSixteenBitGrey(pngWithText(nullptr, "", LCT_GREY, 8)));
  EXPECT_FALSE(TerrainPng::isSixteenBitGrey(pngWithText(nullptr, "", LCT_RGB, 16)));
  EXPECT_FALSE(TerrainPng::isSixteenBitGrey({'G', 'I', 'F', '8', '9', 'a'}));
  EXPECT_FALSE(TerrainPng::isSixteenBitGrey({}));
}

TEST(TerrainPng, aRangeThatIsNoSoundPairOfNumbersGivesThePlainRangeAndSaysWhy) {
  struct Case {
    const char* text;
    TerrainPng::HeightRange expected;
    bool problem;
  };
  // The refused texts cover numbers that are not finite, a range that is reversed or empty, one
  // that is too large, a wrong count of numbers, a doubled space, words and no text.
  const Case cases[] = {
      {"-0.5 2.5", {-0.5f, 2.5f}, false},
      {"nan 1", {}, true},
      {"0 inf", {}, true},
      {"1 0", {}, true},
      {"1 1", {}, true},
      {"0 1e9", {}, true},
      {"0", {}, true},
      {"0 1 2", {}, true},
      {"0  1", {}, true},
      {"zero one", {}, true},
      {"", {}, true},
  };
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_EQ(TerrainPng::readHeightRange(pngWithText(TerrainPng::kRangeKeyword, c.text), problem), c.expected)
        << c.text;
    EXPECT_EQ(!problem.empty(), c.problem) << c.text << ": " << problem;
  }
  std::string problem;
  // The text would parse as a range, but it stands under another keyword.
  EXPECT_EQ(TerrainPng::readHeightRange(pngWithText("Comment", "-5 5"), problem), TerrainPng::HeightRange{});
  EXPECT_EQ(TerrainPng::readHeightRange(pngWithText(nullptr, ""), problem), TerrainPng::HeightRange{});
  EXPECT_EQ(problem, "") << "other text and no text are plain height maps";
}

TEST(TerrainPng, brokenFilesAreReadNoFurtherThanTheirBytes) {
  const std::vector<std::uint8_t> whole = pngWithText(TerrainPng::kRangeKeyword, "-1 2");
  std::string problem;
  std::string error;
  Ogre::Image image;
  // The cuts leave nothing, the bare 8-byte signature, a header chunk short of its checksum's end
  // (it ends at byte 33), half the file, and all but the last byte.
  for (std::size_t cut : {std::size_t{0}, std::size_t{8}, std::size_t{30}, whole.size() / 2, whole.size() - 1}) {
    const std::vector<std::uint8_t> truncated(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    // The result is not checked, since a cut may fall before or after the range chunk; the call
    // only has to return.
    TerrainPng::readHeightRange(truncated, problem);
    if (TerrainPng::isSixteenBitGrey(truncated)) {
      EXPECT_FALSE(TerrainPng::decodeSixteenBitGrey(truncated, image, error)) << cut;
      EXPECT_NE(error, "") << cut;
    }
  }
  // The chunk after the header claims nearly 4 GiB.
  std::vector<std::uint8_t> lying = whole;
  // Signature 8, then the header chunk's 13 data bytes and 12 for its length, type and checksum:
  // offset 33 is the next chunk's length field. In 32 bits, 33 + 0xffffffff wraps to 32, so a
  // bounds check by plain addition would pass.
  const std::size_t next = 8 + 12 + 13;
  std::memset(&lying[next], 0xff, 4);
  EXPECT_EQ(TerrainPng::readHeightRange(lying, problem), TerrainPng::HeightRange{});
  EXPECT_FALSE(TerrainPng::decodeSixteenBitGrey(lying, image, error));
}

TEST(TerrainPng, picturesOfTheWrongFormatAreRefused) {
  Ogre::Image rgb;
  rgb.create(Ogre::PF_BYTE_RGB, 2, 2);
  std::vector<std::uint8_t> png;
  std::string error;
  EXPECT_FALSE(TerrainPng::encodeHeights(rgb, {}, png, error));
  EXPECT_FALSE(TerrainPng::encodeLayers(rgb, png, error));
  EXPECT_NE(error, "");
}

}  // namespace
