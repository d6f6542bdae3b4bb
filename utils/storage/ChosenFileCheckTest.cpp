/*
 * Runs ChosenFileCheck against small files built in a temporary folder and against the same kinds
 * of bytes in memory. The helpers make a real PNG, a PNG header that declares any size, and a JPEG
 * whose frame header lies behind padding; file lengths are then stretched with resize_file. Each
 * row of the two case tables names a file, the exact refusal and, for pictures, the bytes to be
 * handed back. Around each checked call the process's read count is taken before and after, so a
 * check that reads too far fails even when its answer is right.
 */
#include "utils/storage/ChosenFileCheck.h"

#include "testing/ProcessReads.h"
#include "testing/TempDir.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/ImageResampler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Use = ChosenFileCheck::Use;

constexpr std::uintmax_t kMiB = std::uintmax_t{1} << 20;
// What reading the process's own count in /proc/self/io adds to it.
constexpr std::uint64_t kCountReading = 256;
const std::string kNoPicture = "Not a PNG, JPEG, GIF, BMP or TGA picture";

// The pixels are side x side x 4 bytes, all 90. The cast on the first factor makes the whole
// product a size_t.
Bytes chosenPng(int side) {
  Bytes png;
  EXPECT_TRUE(ImageResampler::encodePng(Bytes(static_cast<std::size_t>(side) * side * 4, 90), side, side, png));
  return png;
}

// A PNG whose header declares side x side pixels and carries none.
Bytes pngDeclaring(std::uint32_t side) {
  // In a PNG the 8-byte signature, the chunk length and the chunk type come first, so width starts
  // at byte 16 and height at byte 20, both big-endian. For 20000 (0x4E20) each gets 00 00 4E 20.
  // The chunk's checksum stays that of the 1 x 1 picture, so these cases hold only while the
  // header check does not verify it.
  Bytes png = chosenPng(1);
  for (int at : {16, 20}) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<std::uint8_t>(side >> (24 - 8 * i));
  }
  return png;
}

// A JPEG header whose frame (40 x 30 pixels) comes after `metadata` bytes
// of application segments, as a camera's metadata puts it.
Bytes jpegAfterMetadata(std::size_t metadata) {
  Bytes jpeg{0xFF, 0xD8};
  while (metadata > 0) {
    // A segment's length field has 16 bits and counts its own two bytes, so a part may not pass
    // 65533. With 65000 the field is 65002, written FD EA. 300000 bytes make four such segments
    // and a fifth of 40000.
    const std::size_t part = std::min<std::size_t>(metadata, 65000);
    jpeg.insert(jpeg.end(), {0xFF, 0xE1, static_cast<std::uint8_t>((part + 2) >> 8),
                             static_cast<std::uint8_t>((part + 2) & 0xFF)});
    jpeg.insert(jpeg.end(), part, 'x');
    metadata -= part;
  }
  // The frame header gives the height (30) before the width (40). No scan follows: the size can be
  // read, but there is no image to decode.
  jpeg.insert(jpeg.end(), {0xFF, 0xC0, 0, 17, 8, 0, 30, 0, 40, 3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1});
  return jpeg;
}

}  // namespace

// A chosen file is read no further than its first refusal, and a picture
// whole only when it may be drawn: sizes are sparse files, costing nothing.
TEST(ChosenFileCheck, aPictureIsReadNoFurtherThanItsChecksGo) {
  TempDir folder;
  // A `size` of 0 keeps the file as written; any other size stretches it with zeros after the
  // given bytes.
  const auto put = [&](const std::string& name, const Bytes& bytes, std::uintmax_t size) {
    const std::string path = (folder / name).string();
    EXPECT_TRUE(FileManager::writeBinaryFile(path, bytes));
    if (size > 0) fs::resize_file(path, size);
    return path;
  };
  const Bytes small = chosenPng(4);
  const Bytes photo = jpegAfterMetadata(300000);
  // A plain open of a FIFO for reading waits for a writer, and none comes here: a check that
  // opened it that way would hang the test.
  ASSERT_EQ(::mkfifo((folder / "pipe.png").c_str(), 0600), 0);
  // The rows are built in order, which the 40 MB thumbnail relies on: it reuses the poster.png
  // made by the row above. That file declares 4000 x 4000, 16000000 pixels and within the limits,
  // so only its length matters: as an asset it is taken with no bytes, as a thumbnail it is
  // refused. 10000 x 10000 passes the side limit of 16384 but has 100000000 pixels, over 67108864.
  const struct {
    const char* what;
    std::string path;
    Use use;
    std::string refusal;
    Bytes whole;  // what is read for drawing
    std::uint64_t mostRead;
  } cases[] = {
      {"a small picture", put("tree.png", small, 0), Use::Asset, "", small, small.size() + 64},
      {"200 MB of zeros", put("big.png", {}, 200 * kMiB), Use::Asset, "Over the 100 MB import limit (200.0 MB)", {},
       0},
      {"8 MB of zeros", put("zeros.png", {}, 8 * kMiB), Use::Asset, kNoPicture, {}, 64},
      {"a header declaring 20000 x 20000", put("huge.png", pngDeclaring(20000), 0), Use::Thumbnail,
       "20000 x 20000 pixels: over the limit of 16384 a side and 67108864 in all", {}, 1024},
      {"a header declaring 10000 x 10000, over the total only", put("tall.png", pngDeclaring(10000), 0), Use::Asset,
       "10000 x 10000 pixels: over the limit of 67108864 in all", {}, 1024},
      {"a signature alone", put("cut.png", Bytes(small.begin(), small.begin() + 8), 0), Use::Asset,
       "Its picture size cannot be read", {}, 64},
      {"a 40 MB picture", put("poster.png", pngDeclaring(4000), 40 * kMiB), Use::Asset, "", {},
       ChosenFileCheck::kHeaderBytes + 64},
      {"a 40 MB thumbnail", (folder / "poster.png").string(), Use::Thumbnail, "Over 32 MB: too large for a thumbnail",
       {}, ChosenFileCheck::kHeaderBytes + 64},
      {"a JPEG whose size follows 300 KB of metadata", put("photo.jpg", photo, 0), Use::Asset, "", photo,
       photo.size() + 64},
      {"a file that is gone", (folder / "gone.png").string(), Use::Asset, "Cannot be read", {}, 0},
      {"a FIFO", (folder / "pipe.png").string(), Use::Asset, "Cannot be read", {}, 0},
  };
  for (const auto& c : cases) {
    // The count is the whole process's, so nothing else may read between the two calls. It is an
    // upper bound: a check that reads less also passes.
    const std::uint64_t before = processBytesRead();
    const ChosenFileCheck::Picture picture = ChosenFileCheck::readPicture(c.path, c.use);
    EXPECT_LE(processBytesRead() - before, c.mostRead + kCountReading) << c.what;
    EXPECT_EQ(picture.refusal, c.refusal) << c.what;
    EXPECT_EQ(picture.bytes, c.whole) << c.what;
  }
}

// Bytes in memory have no unreadable state: an empty vector is simply not a picture. The 20000 x
// 20000 header is checked as an asset here and as a thumbnail in the file test, so both uses
// refuse it.
TEST(ChosenFileCheck, aPictureInMemoryHasTheSameChecks) {
  const Bytes small = chosenPng(4);
  EXPECT_EQ(ChosenFileCheck::checkPicture(small, Use::Asset).bytes, small);
  EXPECT_EQ(ChosenFileCheck::checkPicture(Bytes(64, 0), Use::Asset).refusal, kNoPicture);
  EXPECT_EQ(ChosenFileCheck::checkPicture(pngDeclaring(20000), Use::Asset).refusal,
            "20000 x 20000 pixels: over the limit of 16384 a side and 67108864 in all");
  EXPECT_EQ(ChosenFileCheck::checkPicture({}, Use::Thumbnail).refusal, kNoPicture);
}

TEST(ChosenFileCheck, anyFileOverTheImportLimitIsRefusedByItsSize) {
  TempDir folder;
  const std::string model = (folder / "ship.fbx").string();
  ASSERT_TRUE(FileManager::writeBinaryFile(model, {'K', 'a'}));
  EXPECT_EQ(ChosenFileCheck::fileSizeRefusal(model), "");
  fs::resize_file(model, 100 * kMiB);
  EXPECT_EQ(ChosenFileCheck::fileSizeRefusal(model), "") << "the limit itself is within";
  // One byte over is refused although the message rounds to the same 100.0 MB: the limit is
  // compared in bytes, not in the rounded figure.
  fs::resize_file(model, 100 * kMiB + 1);
  EXPECT_EQ(ChosenFileCheck::fileSizeRefusal(model), "Over the 100 MB import limit (100.0 MB)");
  EXPECT_EQ(ChosenFileCheck::fileSizeRefusal((folder / "gone.fbx").string()), "") << "the import says so";
  EXPECT_EQ(ChosenFileCheck::sizeRefusal(std::uintmax_t{2} << 30), "Over the 100 MB import limit (2048.0 MB)");
}

// A video is judged by its first bytes only: a big one costs a few.
TEST(ChosenFileCheck, aVideoIsJudgedByItsContainerAlone) {
  TempDir folder;
  const std::string kNoVideo = "Not an MP4, MOV, WebM, MKV, AVI, FLV, WMV, MPEG, MPEG-TS or Ogg video";
  const auto put = [&](const std::string& name, const Bytes& bytes, std::uintmax_t size) {
    const std::string path = (folder / name).string();
    EXPECT_TRUE(FileManager::writeBinaryFile(path, bytes));
    if (size > 0) fs::resize_file(path, size);
    return path;
  };
  const std::string notes = "my holiday notes\n";
  // The size field says 16 in both AVI cases, whether the file is 16 bytes or 60 MB long, so the
  // verdict cannot rest on it.
  const Bytes avi = {'R', 'I', 'F', 'F', 0x10, 0, 0, 0, 'A', 'V', 'I', ' ', 'L', 'I', 'S', 'T'};
  const struct {
    const char* what;
    std::string path;
    std::string refusal;
  } cases[] = {
      {"an AVI", put("clip.avi", avi, 0), ""},
      {"a 60 MB AVI", put("long.avi", avi, 60 * kMiB), ""},
      {"a text file named .avi", put("notes.avi", Bytes(notes.begin(), notes.end()), 0), kNoVideo},
      {"an empty file", put("empty.mp4", {}, 0), kNoVideo},
      {"200 MB", put("big.mkv", {0x1A, 0x45, 0xDF, 0xA3}, 200 * kMiB), "Over the 100 MB import limit (200.0 MB)"},
      {"a file that is gone", (folder / "gone.avi").string(), "Cannot be read"},
  };
  for (const auto& c : cases) {
    const std::uint64_t before = processBytesRead();
    EXPECT_EQ(ChosenFileCheck::videoRefusal(c.path, {}), c.refusal) << c.what;
    EXPECT_LE(processBytesRead() - before, 4096 + kCountReading) << c.what;
  }
  // With bytes given the path is not needed. An empty vector means that the video came as a path,
  // so empty bytes with an empty path cannot be read, while an empty file at a real path is read
  // and found to be no video.
  EXPECT_EQ(ChosenFileCheck::videoRefusal("", avi), "") << "a video given as bytes";
  EXPECT_EQ(ChosenFileCheck::videoRefusal("", Bytes(notes.begin(), notes.end())), kNoVideo);
  EXPECT_EQ(ChosenFileCheck::videoRefusal("", {}), "Cannot be read") << "neither file nor bytes";
}
