/*
 * Turns one encoded picture into an icon file. buildIco decodes the picture, scales and encodes
 * one PNG frame per chosen size, has icoFile lay the frames out in memory, and only then opens the
 * output path. Frames keep the order of kIconSizes from start to finish, so directory entries and
 * image data line up.
 */
#include "utils/packagers/WindowsIconEmbedder.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "utils/storage/ImageResampler.h"

namespace Zorvane3D {

namespace {

// Largest first: buildIco relies on this order to make the big frame before it starts skipping
// sizes.
constexpr std::array<int, 6> kIconSizes = {256, 128, 64, 48, 32, 16};

struct Frame {
  int size;
  std::vector<std::uint8_t> png;
};

// Low byte first, as the icon format wants: 0x0120 is stored as 20 01.
void putU16(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void putU32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  putU16(bytes, static_cast<std::uint16_t>(value & 0xFFFF));
  putU16(bytes, static_cast<std::uint16_t>(value >> 16));
}

std::vector<std::uint8_t> icoFile(const std::vector<Frame>& frames) {
  std::vector<std::uint8_t> file;
  putU16(file, 0);
  putU16(file, 1);
  putU16(file, static_cast<std::uint16_t>(frames.size()));
  // Images start after the 6-byte header and a 16-byte entry per frame: with six frames, at 6 + 96
  // = 102. If the first PNG has 1000 bytes, the second entry gets 1102.
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * frames.size());
  for (const Frame& frame : frames) {
    // A side is one byte, so 256 cannot be stored; the format writes it as 0.
    const auto side = static_cast<std::uint8_t>(frame.size >= 256 ? 0 : frame.size);
    file.insert(file.end(), {side, side, 0, 0});
    putU16(file, 1);
    putU16(file, 32);
    putU32(file, static_cast<std::uint32_t>(frame.png.size()));
    putU32(file, offset);
    offset += static_cast<std::uint32_t>(frame.png.size());
  }
  // Same order as the entries above, since their offsets were added up in that order.
  for (const Frame& frame : frames) file.insert(file.end(), frame.png.begin(), frame.png.end());
  return file;
}

}  // namespace

bool WindowsIconEmbedder::buildIco(const std::vector<std::uint8_t>& image, const std::string& icoPath,
                                   std::string& error) {
  if (image.empty()) {
    error = "empty source image";
    return false;
  }
  std::vector<Frame> frames;
  {
    // Decoded once; every frame is scaled from the full picture.
    ImageResampler::RgbaImage picture;
    if (!ImageResampler::decodeRgba(image, picture)) {
      error = "failed to decode source image";
      return false;
    }
    const int shorter = std::min(picture.width, picture.height);
    for (const int size : kIconSizes) {
      // Until a frame exists, no size is skipped, so a small picture is scaled up once. For 100 x
      // 60 the shorter side is 60: 256 is made, 128 and 64 are skipped, and 48, 32 and 16 are
      // made. A size whose encoding fails is left out.
      if (size > shorter && !frames.empty()) continue;
      std::vector<std::uint8_t> png;
      if (ImageResampler::encodePng(ImageResampler::resample(picture, size, size), size, size, png)) {
        frames.push_back({size, std::move(png)});
      }
    }
  }
  if (frames.empty()) {
    error = "no icon frames produced";
    return false;
  }
  const std::vector<std::uint8_t> file = icoFile(frames);
  std::ofstream out(icoPath, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot open output ico for writing";
    return false;
  }
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  out.close();
  if (!out) {
    // A half-written icon would be shipped as if whole.
    std::error_code ignored;
    std::filesystem::remove(icoPath, ignored);
    error = "failed writing ico file";
    return false;
  }
  return true;
}

}  // namespace Zorvane3D
