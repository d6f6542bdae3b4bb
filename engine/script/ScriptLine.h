#pragma once

#include <cstdint>
#include <string>

namespace Zorvane3D {

// One line of generated Lua, with the command that produced it, so a line
// that does not compile can be commented out and traced back to its element.
struct ScriptLine {
  std::string text;
  bool flagged = false;
  std::string commandName;
  // Byte offset of the element in the document text; negative when unknown.
  std::int32_t sourceOffset = -1;
  // The compile error that made the line a comment, else empty.
  std::string errorText;
};

}  // namespace Zorvane3D
