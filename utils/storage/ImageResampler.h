#pragma once

#include <cstdint>
#include <memory>
#include <string>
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
  // What a user is told of a picture of this declared size that is over
  // the limits: its size and only the limits it is over, for example
  // "10000 x 10000 pixels: over the limit of 67108864 in all". Empty for a
  // size within them (and for one that is not positive). Inline: the model
  // importer's own process says it too.
  static std::string overLimits(std::int64_t width, std::int64_t height);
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

inline std::string ImageResampler::overLimits(std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0) return "";
  const bool side = width > kMaxSide || height > kMaxSide;
  // width x height above kMaxPixels, without a product that could overflow.
  const bool all = width > kMaxPixels / height;
  if (!side && !all) return "";
  std::string text = std::to_string(width) + " x " + std::to_string(height) + " pixels: over the limit of ";
  if (side) text += std::to_string(kMaxSide) + " a side";
  if (side && all) text += " and ";
  if (all) text += std::to_string(kMaxPixels) + " in all";
  return text;
}

}  // namespace Zorvane3D
