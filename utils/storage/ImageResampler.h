#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Zorvane3D {

// Reads the pixel size of an encoded image and resamples one to a PNG of an
// exact size (bilinear, pixel centres aligned, aspect ratio not kept).
class ImageResampler {
 public:
  ImageResampler() = delete;

  // Pictures larger than this are refused from their header, before any
  // pixel is decoded: a small file can declare a huge picture.
  static constexpr int kMaxSide = 16384;
  static constexpr std::int64_t kMaxPixels = 64LL * 1024 * 1024;

  struct PixelRelease {
    void operator()(std::uint8_t* pixels) const;
  };
  // Decoded 8-bit RGBA pixels, rows top to bottom.
  struct RgbaImage {
    int width = 0;
    int height = 0;
    std::unique_ptr<std::uint8_t[], PixelRelease> pixels;
  };

  // Whether a picture of this declared size may be decoded: both sides
  // positive and within the limits above.
  static bool withinLimits(int width, int height);
  // Probes the header only, also of a picture too large to decode. width
  // and height are meaningful only after true.
  static bool readDimensions(const std::vector<std::uint8_t>& encoded, int& width, int& height);
  // The same, and false unless the declared size is positive and within the
  // limits above: what may be decoded.
  static bool readUsableDimensions(const std::vector<std::uint8_t>& encoded, int& width, int& height);
  // Decodes any format the decoder reads, as RGBA; false for what is no
  // picture and for a picture over the limits above.
  static bool decodeRgba(const std::vector<std::uint8_t>& encoded, RgbaImage& image);
  // The picture scaled to exactly targetWidth x targetHeight, each channel
  // on its own, as RGBA bytes.
  static std::vector<std::uint8_t> resample(const RgbaImage& image, int targetWidth, int targetHeight);
  // RGBA bytes of width x height as a PNG; `png` is empty after false.
  static bool encodePng(const std::vector<std::uint8_t>& rgba, int width, int height, std::vector<std::uint8_t>& png);
  // An 8-bit RGBA PNG of exactly targetWidth x targetHeight; `png` is empty after false.
  static bool resampleToPng(const std::vector<std::uint8_t>& encoded, int targetWidth, int targetHeight,
                            std::vector<std::uint8_t>& png);
};

}  // namespace Zorvane3D
