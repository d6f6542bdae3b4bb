#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Ogre {
class Image;
}  // namespace Ogre

namespace Zorvane3D {

// The PNG files in which a terrain keeps what the brush made: its heights
// as 16-bit grey with the range they span in a text chunk, its layer
// weights as 8-bit RGBA. OGRE's picture codec reads a 16-bit PNG as 8 bits,
// so 16-bit grey height maps are decoded here.
class TerrainPng {
 public:
  TerrainPng() = delete;

  // What black and white stand for, in multiples of the terrain's height
  // scale (terrainHeight): a plain height map spans 0 to 1; a sculpted one
  // may reach below 0 or above 1.
  struct HeightRange {
    float low = 0.0f;
    float high = 1.0f;
    bool operator==(const HeightRange&) const = default;
  };
  static constexpr const char* kRangeKeyword = "Zorvane3D height range";
  // A range read from a file may not reach further than this either way.
  static constexpr float kMaxRange = 1.0e6f;

  // A PF_L16 image as a 16-bit grey PNG carrying `range`.
  static bool encodeHeights(const Ogre::Image& image, const HeightRange& range, std::vector<std::uint8_t>& png,
                            std::string& error);
  // A PF_BYTE_RGBA image as an 8-bit RGBA PNG.
  static bool encodeLayers(const Ogre::Image& image, std::vector<std::uint8_t>& png, std::string& error);

  // Whether the bytes are a PNG of 16-bit grey pixels (with or without
  // alpha), by its header.
  static bool isSixteenBitGrey(const std::vector<std::uint8_t>& bytes);
  // Such a PNG as a PF_L16 image, alpha dropped; false with the reason.
  static bool decodeSixteenBitGrey(const std::vector<std::uint8_t>& bytes, Ogre::Image& image, std::string& error);
  // The range a PNG's text chunk names, 0 to 1 when there is none. A named
  // range that is not two finite numbers, low below high, within kMaxRange,
  // gives 0 to 1 with the reason in `problem`.
  static HeightRange readHeightRange(const std::vector<std::uint8_t>& bytes, std::string& problem);
};

}  // namespace Zorvane3D
