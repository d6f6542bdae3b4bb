/*
 * Flips and rotates images in place, treating a pixel as an opaque group of bytes, so the work
 * does not depend on the channel layout. Both rotations use one walk that pairs each destination
 * pixel with the source it is fetched from; rotateImage copies along the pair and unrotateImage
 * copies against it. Each rotation first copies the pixels aside, because it writes into the
 * buffer it would otherwise still be reading.
 */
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
  // Rows are taken to follow each other without padding, from the start of the image's data.
  const std::size_t rowLength = image.getWidth() * bytesPerPixel(image);
  const std::size_t height = image.getHeight();
  unsigned char* data = image.getData();
  std::vector<unsigned char> row(rowLength);
  // Half the height, rounded down, swaps each pair once: with 3 rows only rows 0 and 2 change
  // places. Going on to the full height would swap everything back.
  for (std::size_t i = 0; i < height / 2; ++i) {
    unsigned char* top = data + i * rowLength;
    unsigned char* bottom = data + (height - 1 - i) * rowLength;
    std::memcpy(row.data(), top, rowLength);
    std::memcpy(top, bottom, rowLength);
    std::memcpy(bottom, row.data(), rowLength);
  }
}

namespace {

// The turn of a rotation in [0, 360), or nothing for a whole turn or a
// non-finite angle.
bool effectiveTurn(float degrees) {
  if (!std::isfinite(degrees)) return false;
  // fmod keeps the sign of the angle, so -90 stays -90 until the next line makes it 270.
  float turn = static_cast<float>(std::fmod(static_cast<long double>(degrees), 360.0L));
  if (turn < 0.0f) turn += 360.0f;
  // Both ends are tested, since a tiny negative angle such as -0.0005 has become 359.9995.
  return !(turn < 0.001f || std::fabs(turn - 360.0f) < 0.001f);
}

// Calls visit(destination, source) for every pixel index of a rotated image
// with the index it is fetched from, or with -1 when that falls outside.
template <class Visit>
void forEachRotationSource(int width, int height, float degrees, Visit visit) {
  const float radians = degrees * 0.017453292f;
  const float sine = std::sin(radians);
  const float cosine = std::cos(radians);
  // The centre lies between pixels for an even size: width 4 gives 1.5.
  const float cx = static_cast<float>(width - 1) * 0.5f;
  const float cy = static_cast<float>(height - 1) * 0.5f;
  for (int i = 0; i < height; ++i) {
    const float di = static_cast<float>(i) - cy;
    // The source position for column 0; the inner loop then moves it by one step of sine and
    // cosine per column. In a 3 by 3 image turned by 90 degrees, pixel (0, 0) starts at row 2,
    // column 0, which is index 6.
    float sourceRow = di * cosine - (0.0f - cx) * sine + cy;
    float sourceColumn = di * sine + (0.0f - cx) * cosine + cx;
    for (int j = 0; j < width; ++j, sourceRow -= sine, sourceColumn += cosine) {
      // lround takes halves away from zero, so a source at -0.4 still counts as pixel 0 and one at
      // -0.5 falls outside.
      const long row = std::lround(sourceRow);
      const long column = std::lround(sourceColumn);
      const bool inside = column >= 0 && column < width && row >= 0 && row < height;
      visit(static_cast<std::size_t>(i) * width + j, inside ? static_cast<long>(row * width + column) : -1L);
    }
  }
}

}  // namespace

void ZrvImageUtils::rotateImage(Ogre::Image& image, float degrees) {
  if (!effectiveTurn(degrees) || isEmpty(image)) return;
  const std::size_t pixelBytes = bytesPerPixel(image);
  const int width = static_cast<int>(image.getWidth());
  const int height = static_cast<int>(image.getHeight());
  unsigned char* data = image.getData();
  // Without this copy, pixels written early in the walk would be fetched again later as if they
  // were sources.
  const std::vector<unsigned char> source(data, data + static_cast<std::size_t>(width) * height * pixelBytes);
  forEachRotationSource(width, height, degrees, [&](std::size_t target, long from) {
    if (from >= 0) {
      std::memcpy(data + target * pixelBytes, source.data() + static_cast<std::size_t>(from) * pixelBytes,
                  pixelBytes);
    } else {
      std::memset(data + target * pixelBytes, 0, pixelBytes);
    }
  });
}

void ZrvImageUtils::unrotateImage(Ogre::Image& image, float degrees) {
  if (!effectiveTurn(degrees) || isEmpty(image)) return;
  const std::size_t pixelBytes = bytesPerPixel(image);
  const int width = static_cast<int>(image.getWidth());
  const int height = static_cast<int>(image.getHeight());
  unsigned char* data = image.getData();
  const std::vector<unsigned char> turned(data, data + static_cast<std::size_t>(width) * height * pixelBytes);
  // Clears the image after the copy is taken, because the walk below does not write pixels that no
  // destination fetches.
  std::memset(data, 0, turned.size());
  forEachRotationSource(width, height, degrees, [&](std::size_t target, long from) {
    // When two destinations share a source, both write to it and the one visited later stays.
    if (from >= 0) {
      std::memcpy(data + static_cast<std::size_t>(from) * pixelBytes, turned.data() + target * pixelBytes,
                  pixelBytes);
    }
  });
}

}  // namespace Zorvane3D
