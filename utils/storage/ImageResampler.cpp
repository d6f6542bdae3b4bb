#include "utils/storage/ImageResampler.h"

#include <climits>
#include <cstring>
#include <memory>

#include "utils/storage/StbImagePrivate.h"

namespace Zorvane3D {

namespace {

constexpr int channels = 4;

void pngWriteCb(void* context, void* data, int size) {
  if (size <= 0) {
    return;
  }
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

struct SourceSpan {
  int near;
  int far;
  float weight;
};

// Source rows (or columns) around the centre of target index i.
SourceSpan spanFor(int i, int sourceSize, int targetSize) {
  const float position = (static_cast<float>(i) + 0.5f) * static_cast<float>(sourceSize) /
                             static_cast<float>(targetSize) - 0.5f;
  SourceSpan span{0, 1, 0.0f};
  if (position >= 0.0f) {
    span.near = static_cast<int>(position);
    span.weight = position - static_cast<float>(span.near);
    span.far = span.near + 1;
  }
  if (span.far > sourceSize - 1) {
    span.far = sourceSize - 1;
  }
  return span;
}

std::vector<std::uint8_t> resample(const std::uint8_t* source, int w, int h, int targetWidth, int targetHeight) {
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
        const float value = (bottom - top) * rows.weight + top + 0.5f;
        target[(static_cast<std::size_t>(y) * targetWidth + x) * channels + c] = static_cast<std::uint8_t>(value);
      }
    }
  }
  return target;
}

}  // namespace

bool ImageResampler::readDimensions(const std::vector<std::uint8_t>& encoded, int& width, int& height) {
  if (encoded.empty() || encoded.size() > static_cast<std::size_t>(INT_MAX)) {
    return false;
  }
  int components = 0;
  return stbi_info_from_memory(encoded.data(), static_cast<int>(encoded.size()), &width, &height, &components) != 0;
}

bool ImageResampler::resampleToPng(const std::vector<std::uint8_t>& encoded, int targetWidth, int targetHeight,
                                   std::vector<std::uint8_t>& png) {
  png.clear();
  if (encoded.empty() || encoded.size() > static_cast<std::size_t>(INT_MAX) || targetWidth < 1 || targetHeight < 1 ||
      (4LL * targetWidth + 1) * targetHeight > INT_MAX) {
    return false;
  }
  int w = 0;
  int h = 0;
  int components = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> source(
      stbi_load_from_memory(encoded.data(), static_cast<int>(encoded.size()), &w, &h, &components, channels),
      stbi_image_free);
  if (!source || w <= 0 || h <= 0) {
    return false;
  }
  const std::vector<std::uint8_t> target = resample(source.get(), w, h, targetWidth, targetHeight);
  source.reset();
  if (stbi_write_png_to_func(pngWriteCb, &png, targetWidth, targetHeight, channels, target.data(),
                             targetWidth * channels) == 0) {
    png.clear();
  }
  return !png.empty();
}

}  // namespace Zorvane3D
