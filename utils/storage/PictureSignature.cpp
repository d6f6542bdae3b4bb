#include "utils/storage/PictureSignature.h"

#include <algorithm>
#include <initializer_list>

namespace Zorvane3D {

namespace {

bool startsWith(const std::vector<std::uint8_t>& bytes, std::initializer_list<std::uint8_t> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

bool isOneOf(std::uint8_t value, std::initializer_list<std::uint8_t> allowed) {
  return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

// The 18-byte TGA header: colour-map type (byte 1), image type (byte 2),
// width and height (bytes 12 to 15, little-endian) and pixel depth (byte 16).
bool isTgaHeader(const std::vector<std::uint8_t>& head) {
  if (head.size() < PictureSignature::kHeadBytes) return false;
  const std::uint8_t mapType = head[1];
  const std::uint8_t imageType = head[2];
  if (mapType > 1 || !isOneOf(imageType, {1, 2, 3, 9, 10, 11})) return false;
  // A colour-mapped image needs its map, and only such an image has one.
  const bool mapped = imageType == 1 || imageType == 9;
  if (mapped != (mapType == 1)) return false;
  const bool hasWidth = head[12] != 0 || head[13] != 0;
  const bool hasHeight = head[14] != 0 || head[15] != 0;
  return hasWidth && hasHeight && isOneOf(head[16], {8, 15, 16, 24, 32});
}

}  // namespace

std::string PictureSignature::formatOf(const std::vector<std::uint8_t>& head) {
  if (startsWith(head, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return "png";
  if (startsWith(head, {0xFF, 0xD8, 0xFF})) return "jpg";
  if (startsWith(head, {'G', 'I', 'F', '8'})) return "gif";
  if (startsWith(head, {'B', 'M'})) return "bmp";
  if (isTgaHeader(head)) return "tga";
  return "";
}

}  // namespace Zorvane3D
