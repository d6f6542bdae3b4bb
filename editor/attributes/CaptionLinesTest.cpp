// Captions broken into lines that fit their column: at spaces, then at the
// humps of camelCase names, then wherever the width ends, never inside a
// UTF-8 character, and never losing a character.
#include "editor/attributes/CaptionLines.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

namespace {

using Lines = std::vector<std::string>;

// One pixel per character, whatever its bytes.
float characters(const std::string& text) {
  float count = 0.0f;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1.0f : 0.0f;
  return count;
}

}  // namespace

TEST(CaptionLines, aCaptionBreaksAtSpacesThenHumpsThenWhereTheWidthEnds) {
  const struct {
    const char* caption;
    float width;
    Lines lines;
  } cases[] = {
      {"Cast shadows", 20, {"Cast shadows"}},
      {"Cast shadows", 12, {"Cast shadows"}},
      {"Cast shadows", 11, {"Cast", "shadows"}},
      {"Use current position", 12, {"Use current", "position"}},
      {"polygonCollision", 10, {"polygon", "Collision"}},
      {"turningSuspensionCompression", 20, {"turningSuspension", "Compression"}},
      {"turningSuspensionCompression", 8, {"turning", "Suspensi", "on", "Compress", "ion"}},
      {"XYZW", 2, {"XY", "ZW"}},
      {"abcdef", 0, {"a", "b", "c", "d", "e", "f"}},
      {"h\u00E9llo w\u00F6rld", 3, {"h\u00E9l", "lo", "w\u00F6r", "ld"}},
      {"", 10, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(captionLines(c.caption, c.width, characters), c.lines) << c.caption << " in " << c.width;
  }
}
