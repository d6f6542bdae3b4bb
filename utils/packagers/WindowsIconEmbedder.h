#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Zorvane3D {

// The icon of an exported Windows game: a multi-size icon file made from
// any picture, and that icon written into an executable's icon resources
// in place. On failure both return false with a short lower-case reason in
// `error` and leave their output file as it was.
class WindowsIconEmbedder {
 public:
  WindowsIconEmbedder() = delete;

  // Writes an icon file of PNG frames, 256 pixels down to 16: the 256 frame
  // always, each smaller size when the picture's shorter side reaches it.
  static bool buildIco(const std::vector<std::uint8_t>& image, const std::string& icoPath, std::string& error);

  // Puts the icon file's frames into the executable's (PE32 or PE32+)
  // existing RT_ICON slots, largest frame into largest slot, and rewrites
  // its first icon group to list them. The executable keeps its length and
  // layout, and its image checksum is made to match the new bytes; it is
  // replaced through exePath + ".tmp" and keeps its mode.
  static bool embedIcon(const std::string& exePath, const std::string& icoPath, std::string& error);
};

}  // namespace Zorvane3D
