#include "utils/net/Utf8Cut.h"

namespace Zorvane3D {

namespace {

bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t length = maxBytes;
  while (length > 0 && maxBytes - length < 3 && isContinuation(text[length])) --length;
  // Four continuation bytes in a row belong to no character.
  if (isContinuation(text[length])) length = maxBytes;
  return text.substr(0, length);
}

}  // namespace Zorvane3D
