#pragma once

#include <cstdint>
#include <vector>

namespace Zorvane3D {

// Reads the pixel size of an encoded image and resamples one to a PNG of an
// exact size (bilinear, pixel centres aligned, aspect ratio not kept).
class ImageResampler {
 public:
  ImageResampler() = delete;

  // Probes the header only. width and height are meaningful only after true.
  static bool readDimensions(const std::vector<std::uint8_t>& encoded, int& width, int& height);
  // An 8-bit RGBA PNG of exactly targetWidth x targetHeight; `png` is empty after false.
  static bool resampleToPng(const std::vector<std::uint8_t>& encoded, int targetWidth, int targetHeight,
                            std::vector<std::uint8_t>& png);
};

}  // namespace Zorvane3D
