/*
 * Decodes pictures to RGBA with stb, scales them with bilinear filtering and writes them back as
 * PNG. resampleToPng runs the whole chain: decodeRgba tests the header's size against the limits
 * before it lets stb allocate pixels, resample blends four source pixels for each target pixel,
 * and encodePng collects stb's output in a vector. Failures are reported as false with an emptied
 * result, never by a message.
 */
#include "utils/storage/ImageResampler.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "utils/storage/PictureSignature.h"

#include "utils/storage/StbImagePrivate.h"

namespace Zorvane3D {

namespace {

// Also the count asked of the decoder, so grey and RGB sources arrive as RGBA and one stride fits
// them all.
constexpr int channels = 4;

// stb may deliver the file in several pieces, so each one is appended to the vector that encodePng
// passes as context.
void pngWriteCb(void* context, void* data, int size) {
  if (size <= 0) {
    return;
  }
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// Two neighbouring source indices and the share of the far one, from 0 up to but not including 1.
struct SourceSpan {
  int near;
  int far;
  float weight;
};

// Source rows (or columns) around the centre of target index i.
SourceSpan spanFor(int i, int sourceSize, int targetSize) {
  // Stretching 2 pixels to 4, index 1 gives 1.5 * 2 / 4 - 0.5 = 0.25: three quarters of pixel 0
  // and one quarter of pixel 1.
  const float position = (static_cast<float>(i) + 0.5f) * static_cast<float>(sourceSize) /
                             static_cast<float>(targetSize) - 0.5f;
  // Kept for a position before the first pixel centre, such as -0.25 for index 0 of the same
  // stretch: pixel 0 alone counts.
  SourceSpan span{0, 1, 0.0f};
  if (position >= 0.0f) {
    span.near = static_cast<int>(position);
    span.weight = position - static_cast<float>(span.near);
    span.far = span.near + 1;
  }
  // At the last pixel both indices become the same, so the weight no longer matters. This also
  // covers a source one pixel wide, where far starts out as 1.
  if (span.far > sourceSize - 1) {
    span.far = sourceSize - 1;
  }
  return span;
}

// stb refuses a PNG at its header once its pixels would pass 1 GiB; the
// header (the IHDR chunk, which must come first) still tells its size.
bool readPngHeaderSize(const std::vector<std::uint8_t>& encoded, int& width, int& height) {
  constexpr std::uint8_t ihdr[] = {'I', 'H', 'D', 'R'};
  // 24 bytes reach to the end of the height: signature 8, chunk length 4, chunk type 4 at offset
  // 12, width at 16 and height at 20. The length test must come first, as the others read at those
  // offsets.
  if (encoded.size() < 24 || PictureSignature::formatOf(encoded) != "png" ||
      !std::equal(ihdr, ihdr + 4, encoded.begin() + 12)) {
    return false;
  }
  const auto bigEndian = [&](std::size_t at) {
    return std::uint32_t{encoded[at]} << 24 | std::uint32_t{encoded[at + 1]} << 16 |
           std::uint32_t{encoded[at + 2]} << 8 | std::uint32_t{encoded[at + 3]};
  };
  const std::uint32_t declaredWidth = bigEndian(16);
  const std::uint32_t declaredHeight = bigEndian(20);
  if (declaredWidth == 0 || declaredHeight == 0 || declaredWidth > INT_MAX || declaredHeight > INT_MAX) return false;
  width = static_cast<int>(declaredWidth);
  height = static_cast<int>(declaredHeight);
  return true;
}

}  // namespace

// The pixels come from stb's allocator, so they have to go back through stb and not through
// delete[].
void ImageResampler::PixelRelease::operator()(std::uint8_t* pixels) const { stbi_image_free(pixels); }

bool ImageResampler::readDimensions(const std::vector<std::uint8_t>& encoded, int& width, int& height) {
  // stb takes the length as an int, so larger input must be turned away before the cast.
  if (encoded.empty() || encoded.size() > static_cast<std::size_t>(INT_MAX)) {
    return false;
  }
  int components = 0;
  return stbi_info_from_memory(encoded.data(), static_cast<int>(encoded.size()), &width, &height, &components) != 0 ||
         readPngHeaderSize(encoded, width, height);
}

bool ImageResampler::withinLimits(int width, int height) {
  // 16384 x 4096 is exactly kMaxPixels and passes; 16384 x 16384 passes both sides and fails on
  // the product.
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
         static_cast<std::int64_t>(width) * height <= kMaxPixels;
}

bool ImageResampler::readUsableDimensions(const std::vector<std::uint8_t>& encoded, int& width, int& height) {
  return readDimensions(encoded, width, height) && withinLimits(width, height);
}

bool ImageResampler::decodeRgba(const std::vector<std::uint8_t>& encoded, RgbaImage& image) {
  image = RgbaImage();
  int width = 0;
  int height = 0;
  if (!readUsableDimensions(encoded, width, height)) {
    return false;
  }
  int components = 0;
  image.pixels.reset(
      stbi_load_from_memory(encoded.data(), static_cast<int>(encoded.size()), &width, &height, &components, channels));
  if (!image.pixels || width <= 0 || height <= 0) {
    image = RgbaImage();
    return false;
  }
  image.width = width;
  image.height = height;
  return true;
}

// Checks nothing itself: the image must hold decoded pixels and both target sides must be
// positive.
std::vector<std::uint8_t> ImageResampler::resample(const RgbaImage& image, int targetWidth, int targetHeight) {
  const int w = image.width;
  const int h = image.height;
  const std::uint8_t* source = image.pixels.get();
  std::vector<std::uint8_t> target(static_cast<std::size_t>(targetWidth) * targetHeight * channels);
  const auto pixel = [&](int row, int column, int channel) {
    return static_cast<float>(source[(static_cast<std::size_t>(row) * w + column) * channels + channel]);
  };
  for (int y = 0; y < targetHeight; ++y) {
    const SourceSpan rows = spanFor(y, h, targetHeight);
    for (int x = 0; x < targetWidth; ++x) {
      const SourceSpan columns = spanFor(x, w, targetWidth);
      for (int c = 0; c < channels; ++c) {
        const float topLeft = pixel(rows.near, columns.near, c);
        const float bottomLeft = pixel(rows.far, columns.near, c);
        const float top = topLeft + (pixel(rows.near, columns.far, c) - topLeft) * columns.weight;
        const float bottom = bottomLeft + (pixel(rows.far, columns.far, c) - bottomLeft) * columns.weight;
        // The cast truncates, so 0.5 is added to round: 63.75 becomes 64.25 and is stored as 64. A
        // blend cannot exceed 255, so the sum stays within a byte.
        const float value = (bottom - top) * rows.weight + top + 0.5f;
        target[(static_cast<std::size_t>(y) * targetWidth + x) * channels + c] = static_cast<std::uint8_t>(value);
      }
    }
  }
  return target;
}

bool ImageResampler::encodePng(const std::vector<std::uint8_t>& rgba, int width, int height,
                               std::vector<std::uint8_t>& png) {
  png.clear();
  // Raw PNG data is one filter byte plus four bytes a pixel for each row; the total has to fit an
  // int. The size test then ensures that stb does not read past the buffer.
  if (width < 1 || height < 1 || (4LL * width + 1) * height > INT_MAX ||
      rgba.size() != static_cast<std::size_t>(width) * height * channels) {
    return false;
  }
  if (stbi_write_png_to_func(pngWriteCb, &png, width, height, channels, rgba.data(), width * channels) == 0) {
    png.clear();
  }
  return !png.empty();
}

bool ImageResampler::resampleToPng(const std::vector<std::uint8_t>& encoded, int targetWidth, int targetHeight,
                                   std::vector<std::uint8_t>& png) {
  png.clear();
  // Repeats the bound of encodePng up front, so an impossible target costs neither a decode nor a
  // huge allocation.
  if (targetWidth < 1 || targetHeight < 1 || (4LL * targetWidth + 1) * targetHeight > INT_MAX) {
    return false;
  }
  RgbaImage source;
  if (!decodeRgba(encoded, source)) {
    return false;
  }
  std::vector<std::uint8_t> target = resample(source, targetWidth, targetHeight);
  // Frees the source pixels before encoding, so they do not add to the memory the encoder needs.
  source = RgbaImage();
  return encodePng(target, targetWidth, targetHeight, png);
}

}  // namespace Zorvane3D
