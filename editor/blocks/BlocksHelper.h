#pragma once

#include <imgui.h>

#include <string>

namespace Zorvane3D {

// The document edits behind blocks, the context menu and the gizmo, and the
// colour-text rule shared by block, palette and asset-library colours.
class BlocksHelper {
 public:
  // Hexadecimal RRGGBB text, optionally after "0x" or "0X" and leading
  // white space, read as one signed 32-bit number (reading stops at the
  // first character that is no hexadecimal digit); only its low 24 bits
  // count, alpha is 1. `fallback` for an empty text and for text that gives
  // no number or one above 7FFFFFFF (a leading "#", eight digits F).
  static ImVec4 hexColorToImVec4(const std::string& hex, const ImVec4& fallback);
};

}  // namespace Zorvane3D
