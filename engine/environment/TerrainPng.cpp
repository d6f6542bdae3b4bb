/*
 * Turns terrain heights and layer weights into PNG bytes in memory and reads 16-bit heights back.
 * Both encoders check the pixel format, lay the samples out as PNG wants them and share one
 * lodepng call. The height range travels as text in the same file, and its reader walks the chunks
 * itself without decoding pixels. Failures come back as false or a default range with a message.
 */
#include "engine/environment/TerrainPng.h"

#include <OgreImage.h>

#include <lodepng.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace Zorvane3D {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Signature, then the header chunk: length, type, width, height, depth, colour type.
constexpr std::size_t kHeaderEnd = 8 + 8 + 13;

bool isPng(const std::vector<std::uint8_t>& bytes) {
  // The size is tested first, so the compare stays inside the data, and callers may then read the
  // first 29 bytes.
  return bytes.size() >= kHeaderEnd && std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

std::uint32_t bigEndian32(const std::uint8_t* at) {
  // Each byte is widened before its shift, since a byte of 128 or more shifted by 24 would not fit
  // a signed int. 00 00 02 01 gives 513.
  return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) | at[3];
}

bool encode(const std::vector<unsigned char>& pixels, unsigned width, unsigned height, lodepng::State& state,
            std::vector<std::uint8_t>& png, std::string& error) {
  // The pixels are written as they are: no palette or reduced depth.
  state.encoder.auto_convert = 0;
  // The file's colour type follows the buffer's, which the caller must have set in info_raw. With
  // automatic choice off, lodepng would otherwise convert to its default, 8-bit RGBA.
  state.info_png.color.colortype = state.info_raw.colortype;
  state.info_png.color.bitdepth = state.info_raw.bitdepth;
  // lodepng appends to the vector, so old contents would end up in front of the signature.
  png.clear();
  if (const unsigned code = lodepng::encode(png, pixels, width, height, state)) {
    error = std::string("PNG encoding failed: ") + lodepng_error_text(code);
    return false;
  }
  return true;
}

std::string rangeText(const TerrainPng::HeightRange& range) {
  char text[64];
  // to_chars writes the shortest text that reads back as the same float, whatever the locale:
  // -0.25 and 1.5 become "-0.25 1.5".
  char* end = std::to_chars(text, text + sizeof text, range.low).ptr;
  *end++ = ' ';
  end = std::to_chars(end, text + sizeof text, range.high).ptr;
  return std::string(text, end);
}

}  // namespace

bool TerrainPng::encodeHeights(const Ogre::Image& image, const HeightRange& range, std::vector<std::uint8_t>& png,
                               std::string& error) {
  if (image.getFormat() != Ogre::PF_L16) {
    error = "heights must be 16-bit grey";
    return false;
  }
  const std::size_t count = image.getWidth() * image.getHeight();
  const auto* values = reinterpret_cast<const std::uint16_t*>(image.getData());
  // PNG keeps 16-bit samples most significant byte first.
  std::vector<unsigned char> pixels(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    // 0x1234 is stored as 0x12, 0x34.
    pixels[2 * i] = static_cast<unsigned char>(values[i] >> 8);
    pixels[2 * i + 1] = static_cast<unsigned char>(values[i] & 0xff);
  }
  lodepng::State state;
  state.info_raw.colortype = LCT_GREY;
  state.info_raw.bitdepth = 16;
  // A plain tEXt chunk, which readHeightRange reads.
  state.encoder.text_compression = 0;
  if (lodepng_add_text(&state.info_png, kRangeKeyword, rangeText(range).c_str()) != 0) {
    error = "PNG text chunk could not be added";
    return false;
  }
  return encode(pixels, static_cast<unsigned>(image.getWidth()), static_cast<unsigned>(image.getHeight()), state,
                png, error);
}

bool TerrainPng::encodeLayers(const Ogre::Image& image, std::vector<std::uint8_t>& png, std::string& error) {
  if (image.getFormat() != Ogre::PF_BYTE_RGBA) {
    error = "layer weights must be 8-bit RGBA";
    return false;
  }
  const unsigned char* data = image.getData();
  // Four bytes a pixel, already in the order PNG uses, so the copy needs no rearranging.
  const std::vector<unsigned char> pixels(data, data + image.getWidth() * image.getHeight() * 4);
  lodepng::State state;
  state.info_raw.colortype = LCT_RGBA;
  state.info_raw.bitdepth = 8;
  return encode(pixels, static_cast<unsigned>(image.getWidth()), static_cast<unsigned>(image.getHeight()), state,
                png, error);
}

bool TerrainPng::isSixteenBitGrey(const std::vector<std::uint8_t>& bytes) {
  // After the 8-byte signature and 4-byte length the type is at 12, width at 16, height at 20,
  // depth at 24 and colour type at 25, all within what isPng guarantees.
  if (!isPng(bytes) || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return false;
  const std::uint8_t depth = bytes[24];
  const std::uint8_t colourType = bytes[25];
  return depth == 16 && (colourType == LCT_GREY || colourType == LCT_GREY_ALPHA);
}

bool TerrainPng::decodeSixteenBitGrey(const std::vector<std::uint8_t>& bytes, Ogre::Image& image,
                                      std::string& error) {
  std::vector<unsigned char> pixels;
  unsigned width = 0;
  unsigned height = 0;
  // Asking for 16-bit grey makes lodepng drop an alpha channel, so there are always two bytes a
  // pixel below.
  if (const unsigned code = lodepng::decode(pixels, width, height, bytes, LCT_GREY, 16)) {
    error = std::string("PNG decoding failed: ") + lodepng_error_text(code);
    return false;
  }
  image.create(Ogre::PF_L16, width, height);
  auto* values = reinterpret_cast<std::uint16_t*>(image.getData());
  const std::size_t count = static_cast<std::size_t>(width) * height;
  for (std::size_t i = 0; i < count; ++i) {
    // The reverse of encodeHeights: 0x12, 0x34 becomes 0x1234 in the machine's own byte order.
    values[i] = static_cast<std::uint16_t>((pixels[2 * i] << 8) | pixels[2 * i + 1]);
  }
  return true;
}

// The first text chunk with the keyword decides; later ones are not looked at. `problem` is
// written only when that chunk's range is refused and is otherwise left as the caller passed it.
TerrainPng::HeightRange TerrainPng::readHeightRange(const std::vector<std::uint8_t>& bytes, std::string& problem) {
  if (!isPng(bytes)) return {};
  const std::string keyword = kRangeKeyword;
  // Chunks one after another: length, type, data, check sum.
  for (std::size_t at = 8; bytes.size() - at >= 12;) {
    const std::uint32_t length = bigEndian32(&bytes[at]);
    // 12 is the length, type and check sum around the data. Subtracting from what is left, not
    // adding to `length`, avoids overflow, and keeps `at` from passing the end. A chunk cut short
    // ends the search with the default range.
    if (length > bytes.size() - at - 12) break;
    const auto* data = reinterpret_cast<const char*>(&bytes[at + 8]);
    // The compare includes the zero byte after the keyword, so a longer keyword with the same
    // beginning doesn't match. The length test makes sure that byte is there.
    if (std::memcmp(&bytes[at + 4], "tEXt", 4) == 0 && length > keyword.size() &&
        std::memcmp(data, keyword.c_str(), keyword.size() + 1) == 0) {
      const char* text = data + keyword.size() + 1;
      const char* end = data + length;
      HeightRange range;
      const auto low = std::from_chars(text, end, range.low);
      // Exactly one space must follow the first number; the end is checked before the character is
      // read.
      const bool spaced = low.ec == std::errc() && low.ptr != end && *low.ptr == ' ';
      const auto high = spaced ? std::from_chars(low.ptr + 1, end, range.high) : low;
      // The second number must reach the end of the chunk, so "0 1.5x" is refused.
      const bool read = spaced && high.ec == std::errc() && high.ptr == end;
      // from_chars accepts "inf" and "nan", hence the finite tests. Equal ends are refused as
      // well, since they span nothing.
      if (!read || !std::isfinite(range.low) || !std::isfinite(range.high) || !(range.low < range.high) ||
          std::fabs(range.low) > kMaxRange || std::fabs(range.high) > kMaxRange) {
        problem = "the picture's height range is ignored: it must be two numbers, the first below the second, "
                  "neither beyond " + std::to_string(static_cast<long>(kMaxRange)) + " either way";
        return {};
      }
      return range;
    }
    // A 13-byte header chunk at 8 leads to the next chunk at 33.
    at += 12 + std::size_t{length};
  }
  return {};
}

}  // namespace Zorvane3D
