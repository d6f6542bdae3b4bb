#include "engine/script/ZrvImageUtils.h"

#include <OgreImage.h>
#include <OgrePixelFormat.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace Zorvane3D {
namespace {

std::size_t bytesPerPixel(const Ogre::Image& image) {
  return Ogre::PixelUtil::getNumElemBytes(image.getFormat());
}

bool isEmpty(const Ogre::Image& image) {
  return image.getWidth() == 0 || image.getHeight() == 0 || bytesPerPixel(image) == 0 ||
         image.getData() == nullptr;
}

}  // namespace

void ZrvImageUtils::flipImageVertically(Ogre::Image& image) {
  if (isEmpty(image)) return;
  const std::size_t rowLength = image.getWidth() * bytesPerPixel(image);
  const std::size_t height = image.getHeight();
  unsigned char* data = image.getData();
  std::vector<unsigned char> row(rowLength);
  for (std::size_t i = 0; i < height / 2; ++i) {
    unsigned char* top = data + i * rowLength;
    unsigned char* bottom = data + (height - 1 - i) * rowLength;
    std::memcpy(row.data(), top, rowLength);
    std::memcpy(top, bottom, rowLength);
    std::memcpy(bottom, row.data(), rowLength);
  }
}

void ZrvImageUtils::rotateImage(Ogre::Image& image, float degrees) {
  if (!std::isfinite(degrees)) return;
  float turn = static_cast<float>(std::fmod(static_cast<long double>(degrees), 360.0L));
  if (turn < 0.0f) turn += 360.0f;
  if (turn < 0.001f || std::fabs(turn - 360.0f) < 0.001f) return;
  if (isEmpty(image)) return;

  const std::size_t pixelBytes = bytesPerPixel(image);
  const int width = static_cast<int>(image.getWidth());
  const int height = static_cast<int>(image.getHeight());
  unsigned char* data = image.getData();
  const std::vector<unsigned char> source(data, data + static_cast<std::size_t>(width) * height * pixelBytes);

  const float radians = degrees * 0.017453292f;
  const float sine = std::sin(radians);
  const float cosine = std::cos(radians);
  const float cx = static_cast<float>(width - 1) * 0.5f;
  const float cy = static_cast<float>(height - 1) * 0.5f;
  for (int i = 0; i < height; ++i) {
    const float di = static_cast<float>(i) - cy;
    float sourceRow = di * cosine - (0.0f - cx) * sine + cy;
    float sourceColumn = di * sine + (0.0f - cx) * cosine + cx;
    for (int j = 0; j < width; ++j, sourceRow -= sine, sourceColumn += cosine) {
      const long row = std::lround(sourceRow);
      const long column = std::lround(sourceColumn);
      unsigned char* target = data + (static_cast<std::size_t>(i) * width + j) * pixelBytes;
      if (column >= 0 && column < width && row >= 0 && row < height) {
        std::memcpy(target, source.data() + (static_cast<std::size_t>(row) * width + column) * pixelBytes,
                    pixelBytes);
      } else {
        std::memset(target, 0, pixelBytes);
      }
    }
  }
}

}  // namespace Zorvane3D
