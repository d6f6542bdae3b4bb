#include "utils/storage/PictureSignature.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zorvane3D;

namespace {

using Head = std::vector<std::uint8_t>;

// An 18-byte TGA header: colour-map type, image type, 4 x 2 pixels, depth.
Head tgaHeader(std::uint8_t mapType, std::uint8_t imageType, std::uint8_t depth) {
  Head head(18, 0);
  head[1] = mapType;
  head[2] = imageType;
  head[12] = 4;
  head[14] = 2;
  head[16] = depth;
  return head;
}

}  // namespace

TEST(PictureSignature, namesTheFormatThatTheFirstBytesDeclare) {
  const struct {
    const char* what;
    Head head;
    std::string format;
  } cases[] = {
      {"PNG", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}, "png"},
      {"half a PNG signature", {0x89, 'P', 'N', 'G'}, ""},
      {"PNG signature mangled by a text transfer", {0x89, 'P', 'N', 'G', '\n', 0x1A, '\n', 0}, ""},
      {"JPEG", {0xFF, 0xD8, 0xFF, 0xE0}, "jpg"},
      {"GIF", {'G', 'I', 'F', '8', '9', 'a'}, "gif"},
      {"BMP", {'B', 'M', 0x46, 0}, "bmp"},
      {"true-colour TGA", tgaHeader(0, 2, 24), "tga"},
      {"colour-mapped TGA", tgaHeader(1, 1, 8), "tga"},
      {"TGA without a kind", tgaHeader(0, 0, 24), ""},
      {"colour-mapped TGA without its map", tgaHeader(0, 9, 8), ""},
      {"TGA of an unknown depth", tgaHeader(0, 2, 12), ""},
      {"zeros", Head(64, 0), ""},
      {"text", {'v', ' ', '0', ' ', '0', ' ', '0', '\n', 'v', ' ', '1', ' ', '0', ' ', '0', '\n', 'f', ' '}, ""},
      {"nothing", {}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PictureSignature::formatOf(c.head), c.format) << c.what;
}
