#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Zorvane3D {

// Names the picture format that a file's first bytes declare, for the
// formats the asset pickers take: PNG, JPEG, GIF and BMP by their magic
// numbers, TGA (which has none) by a header whose kind, colour map and
// depth fields hold values that format allows.
class PictureSignature {
 public:
  PictureSignature() = delete;

  // How much of a file's start formatOf needs at most.
  static constexpr std::size_t kHeadBytes = 18;
  // The formats named, as a user reads them.
  static constexpr const char* kFormatNames = "PNG, JPEG, GIF, BMP or TGA";

  // "png", "jpg", "gif", "bmp" or "tga"; "" when `head` starts none of them.
  static std::string formatOf(const std::vector<std::uint8_t>& head);
};

}  // namespace Zorvane3D
