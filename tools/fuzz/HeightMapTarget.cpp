// A terrain's height map as a game brings it: a PNG whose text chunk may
// name the range of its heights and whose 16-bit grey pixels are decoded by
// LodePNG. The range read must be sound, and a decoded height map must be
// written and read again unchanged.
#include "engine/environment/TerrainPng.h"
#include "engine/environment/ZrvTerrain.h"
#include "tools/fuzz/FuzzRegistry.h"
#include "utils/storage/ImageResampler.h"

#include <OgreImage.h>

#include <cmath>
#include <cstring>

namespace Zorvane3D::Fuzz {

namespace {

class HeightMapTarget final : public FuzzTarget {
 public:
  void run(std::string_view input) override {
    const std::vector<std::uint8_t> bytes(input.begin(), input.end());
    std::string problem;
    const TerrainPng::HeightRange range = TerrainPng::readHeightRange(bytes, problem);
    const bool sound = std::isfinite(range.low) && std::isfinite(range.high) && range.low < range.high &&
                       std::fabs(range.low) <= TerrainPng::kMaxRange && std::fabs(range.high) <= TerrainPng::kMaxRange;
    if (!sound) throw FuzzFailure("an unsound height range was taken");
    if (!problem.empty() && !(range == TerrainPng::HeightRange{})) {
      throw FuzzFailure("a refused height range was not replaced by the plain one");
    }

    // As the terrain reads it: the header's size is checked before decoding.
    int width = 0;
    int height = 0;
    if (!TerrainPng::isSixteenBitGrey(bytes) || !ImageResampler::readDimensions(bytes, width, height) ||
        width > ZrvTerrain::kMaxPictureSide || height > ZrvTerrain::kMaxPictureSide) {
      return;
    }
    Ogre::Image image;
    std::string error;
    if (!TerrainPng::decodeSixteenBitGrey(bytes, image, error)) {
      if (error.empty()) throw FuzzFailure("a refused height map gave no reason");
      return;
    }
    if (static_cast<int>(image.getWidth()) != width || static_cast<int>(image.getHeight()) != height) {
      throw FuzzFailure("the decoded height map's size is not its header's");
    }
    std::vector<std::uint8_t> png;
    if (!TerrainPng::encodeHeights(image, range, png, error)) {
      throw FuzzFailure("a decoded height map could not be written again: " + error);
    }
    Ogre::Image again;
    if (!TerrainPng::decodeSixteenBitGrey(png, again, error) || again.getSize() != image.getSize() ||
        std::memcmp(again.getData(), image.getData(), image.getSize()) != 0) {
      throw FuzzFailure("a height map written again reads back otherwise");
    }
    if (!(TerrainPng::readHeightRange(png, problem) == range)) {
      throw FuzzFailure("a height range written again reads back otherwise");
    }
  }
};

}  // namespace

FuzzTargetInfo heightMapTarget() {
  return {"height-map",
          {"IHDR", "IDAT", "IEND", "tEXt", "zTXt", TerrainPng::kRangeKeyword, std::string(1, '\0'), " ", "-", ".",
           "nan", "inf", "1e38", "-1e6", "0 1", std::string("\x00\x00\x00\x0d", 4), std::string("\xff\xff\xff\xff", 4),
           std::string("\x10\x00", 2), std::string("\x10\x04", 2)},
          [] { return std::make_unique<HeightMapTarget>(); }};
}

}  // namespace Zorvane3D::Fuzz
