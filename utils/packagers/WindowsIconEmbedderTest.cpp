#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <set>
#include <sstream>

#include "testing/RunProgram.h"
#include "testing/TempDir.h"
#include "utils/packagers/WindowsIconEmbedder.h"
#include "utils/storage/ImageResampler.h"

using namespace Zorvane3D;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t le32(const Bytes& bytes, std::size_t at) {
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

std::uint16_t le16(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// A PNG of the given RGBA pixels, made by the encoder under test's side.
Bytes pngOf(const Bytes& rgba, int width, int height) {
  Bytes png;
  EXPECT_TRUE(ImageResampler::encodePng(rgba, width, height, png));
  return png;
}

Bytes gradient(int width, int height) {
  Bytes rgba(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : i * 7 % 251);
  return rgba;
}

void putBig32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void appendChunk(Bytes& png, const char* type, const Bytes& data) {
  putBig32(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  putBig32(png, static_cast<std::uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

// A valid RGBA PNG of width x height transparent pixels: small to store,
// large to decode.
Bytes blankPng(std::uint32_t width, std::uint32_t height) {
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes header;
  putBig32(header, width);
  putBig32(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});
  appendChunk(png, "IHDR", header);
  z_stream zs{};
  EXPECT_EQ(deflateInit(&zs, Z_BEST_SPEED), Z_OK);
  const Bytes row(1 + 4ULL * width, 0);
  Bytes idat;
  std::uint8_t buffer[1 << 16];
  for (std::uint32_t y = 0; y < height; ++y) {
    zs.next_in = const_cast<Bytef*>(row.data());
    zs.avail_in = static_cast<uInt>(row.size());
    do {
      zs.next_out = buffer;
      zs.avail_out = sizeof buffer;
      deflate(&zs, y + 1 == height ? Z_FINISH : Z_NO_FLUSH);
      idat.insert(idat.end(), buffer, buffer + (sizeof buffer - zs.avail_out));
    } while (zs.avail_out == 0);
  }
  deflateEnd(&zs);
  appendChunk(png, "IDAT", idat);
  appendChunk(png, "IEND", {});
  return png;
}

std::uint64_t statusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stoull(line.substr(std::string(field).size()));
  }
  return 0;
}

}  // namespace

TEST(WindowsIconBuild, framesGoFrom256DownToThePicturesShorterSide) {
  const struct {
    int width, height;
    std::vector<int> sizes;
  } cases[] = {
      {1024, 1024, {256, 128, 64, 48, 32, 16}},
      {100, 100, {256, 64, 48, 32, 16}},
      {20, 500, {256, 16}},
      {10, 10, {256}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const Testing::TempDir folder;
    std::string error = "untouched";
    ASSERT_TRUE(WindowsIconEmbedder::buildIco(pngOf(gradient(c.width, c.height), c.width, c.height),
                                              (folder / "app.ico").string(), error));
    EXPECT_EQ(error, "untouched");
    const Bytes ico = readBytes(folder / "app.ico");
    const std::size_t count = c.sizes.size();
    ASSERT_GE(ico.size(), 6 + 16 * count);
    EXPECT_EQ(le16(ico, 0), 0);
    EXPECT_EQ(le16(ico, 2), 1);
    ASSERT_EQ(le16(ico, 4), count);
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t entry = 6 + 16 * i;
      const int side = c.sizes[i] == 256 ? 0 : c.sizes[i];
      EXPECT_EQ(ico[entry], side);
      EXPECT_EQ(ico[entry + 1], side);
      EXPECT_EQ(ico[entry + 2], 0);
      EXPECT_EQ(ico[entry + 3], 0);
      EXPECT_EQ(le16(ico, entry + 4), 1);
      EXPECT_EQ(le16(ico, entry + 6), 32);
      EXPECT_EQ(le32(ico, entry + 12), offset);
      offset += le32(ico, entry + 8);
    }
    EXPECT_EQ(offset, ico.size());

    const Testing::ProgramRun listing = Testing::runProgram("/usr/bin/icotool", {"-l", "app.ico"}, folder.path());
    ASSERT_EQ(listing.exitCode, 0) << listing.err;
    std::vector<std::string> lines;
    std::istringstream text(listing.out);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), count) << listing.out;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string size = std::to_string(c.sizes[i]);
      EXPECT_NE(lines[i].find("--width=" + size + " --height=" + size + " --bit-depth=32"), std::string::npos)
          << lines[i];
    }
  }
}

TEST(WindowsIconBuild, extractedFramesArePngsOfTheirSizeAndKeepTransparency) {
  // Left half transparent red, right half opaque blue.
  const int side = 300;
  Bytes rgba(side * side * 4);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * side + x) * 4];
      if (x < side / 2) {
        p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 0;
      } else {
        p[0] = 0, p[1] = 0, p[2] = 255, p[3] = 255;
      }
    }
  }
  const Testing::TempDir folder;
  std::string error;
  ASSERT_TRUE(WindowsIconEmbedder::buildIco(pngOf(rgba, side, side), (folder / "app.ico").string(), error)) << error;
  fs::create_directory(folder / "frames");
  const Testing::ProgramRun run =
      Testing::runProgram("/usr/bin/icotool", {"-x", "-o", "frames", "app.ico"}, folder.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::set<int> sizes;
  for (const auto& entry : fs::directory_iterator(folder / "frames")) {
    ImageResampler::RgbaImage frame;
    ASSERT_TRUE(ImageResampler::decodeRgba(readBytes(entry.path()), frame)) << entry.path();
    const Bytes head = readBytes(entry.path());
    EXPECT_TRUE(head.size() > 8 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G') << entry.path();
    ASSERT_EQ(frame.width, frame.height);
    sizes.insert(frame.width);
    const int s = frame.width;
    const std::uint8_t* left = &frame.pixels[(static_cast<std::size_t>(s / 2) * s + 0) * 4];
    const std::uint8_t* right = &frame.pixels[(static_cast<std::size_t>(s / 2) * s + s - 1) * 4];
    EXPECT_EQ(left[3], 0) << s;
    EXPECT_EQ(right[3], 255) << s;
    EXPECT_EQ(right[2], 255) << s;
  }
  EXPECT_EQ(sizes, (std::set<int>{256, 128, 64, 48, 32, 16}));
}

TEST(WindowsIconBuild, whatIsNoPictureIsRefusedAndLeavesNoFile) {
  const Testing::TempDir folder;
  const struct {
    const char* name;
    Bytes image;
    const char* error;
  } cases[] = {
      {"empty", {}, "empty source image"},
      {"text", {'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}, "failed to decode source image"},
      {"a PNG cut after its header",
       [] {
         Bytes png = blankPng(4, 4);
         png.resize(33);
         return png;
       }(),
       "failed to decode source image"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(WindowsIconEmbedder::buildIco(c.image, (folder / "app.ico").string(), error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_FALSE(fs::exists(folder / "app.ico")) << c.name;
  }
  std::string error;
  EXPECT_FALSE(WindowsIconEmbedder::buildIco(pngOf(gradient(8, 8), 8, 8), (folder / "no" / "app.ico").string(), error));
  EXPECT_EQ(error, "cannot open output ico for writing");
}

TEST(WindowsIconBuild, hugeDeclaredPicturesAreRefusedFromTheirHeader) {
  const struct {
    const char* name;
    std::uint32_t width, height;
  } cases[] = {{"a side of 16385", 16385, 100}, {"81 megapixels", 9000, 9000}};
  for (const auto& c : cases) {
    const Bytes png = blankPng(c.width, c.height);
    const Testing::TempDir folder;
    // Resets the peak resident size, so the peak read afterwards is the refusal's.
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::uint64_t before = statusKiB("VmRSS:");
    std::string error;
    EXPECT_FALSE(WindowsIconEmbedder::buildIco(png, (folder / "app.ico").string(), error)) << c.name;
    Bytes resampled;
    EXPECT_FALSE(ImageResampler::resampleToPng(png, 64, 64, resampled)) << c.name;
    const std::uint64_t peak = statusKiB("VmHWM:");
    EXPECT_EQ(error, "failed to decode source image") << c.name;
    EXPECT_FALSE(fs::exists(folder / "app.ico")) << c.name;
    EXPECT_TRUE(resampled.empty()) << c.name;
    EXPECT_LT(peak - before, 64u * 1024u) << c.name << ": peak grew by " << (peak - before) << " KiB";
  }
  // The largest accepted picture still decodes.
  ImageResampler::RgbaImage image;
  EXPECT_TRUE(ImageResampler::decodeRgba(blankPng(16384, 16), image));
  EXPECT_EQ(image.width, 16384);
}
