#include "editor/attributes/CaptionLines.h"

#include <cstddef>

namespace Zorvane3D {

namespace {

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
// Whether byte `at` starts a UTF-8 character.
bool startsCharacter(const std::string& text, std::size_t at) {
  return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

}  // namespace

std::vector<std::string> captionLines(const std::string& caption, float width, const TextWidth& widthOf) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < caption.size()) {
    // The longest run of whole characters from `start` that fits, its
    // width summed character by character (ImGui draws without kerning),
    // with the last space and the last lower-to-upper step inside it.
    std::size_t fits = start;
    std::size_t space = std::string::npos;
    std::size_t hump = std::string::npos;
    float used = 0.0f;
    while (fits < caption.size()) {
      std::size_t next = fits + 1;
      while (!startsCharacter(caption, next)) ++next;
      used += widthOf(caption.substr(fits, next - fits));
      if (used > width && fits > start) break;
      if (fits > start && caption[fits] == ' ') space = fits;
      if (fits > start && isUpper(caption[fits]) && isLower(caption[fits - 1])) hump = fits;
      fits = next;
    }
    if (fits >= caption.size()) {
      lines.push_back(caption.substr(start));
      break;
    }
    if (space != std::string::npos) {
      lines.push_back(caption.substr(start, space - start));
      start = space + 1;
    } else if (hump != std::string::npos) {
      lines.push_back(caption.substr(start, hump - start));
      start = hump;
    } else {
      lines.push_back(caption.substr(start, fits - start));
      start = fits;
    }
  }
  return lines;
}

}  // namespace Zorvane3D
