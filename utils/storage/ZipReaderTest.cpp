/*
 * Builds real archives with ZipWriter, loads them into memory and reads them back through
 * ZipReader. To get sizes that lie, some tests overwrite the size fields in the finished bytes.
 * The archive string is declared before the reader in each test and so outlives it, as the reader
 * works on those bytes directly.
 */
#include "utils/storage/ZipReader.h"

#include "utils/storage/ZipWriter.h"

#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

// An archive of the named files, each holding its given text, read back
// into memory.
std::string zipReaderArchive(const TempDir& folder, const std::vector<std::pair<std::string, std::string>>& files) {
  // Each entry starts as a file of the same name in `folder`, so names here must be plain, without
  // folders.
  const fs::path archive = folder / "archive.zip";
  ZipWriter writer(archive.string());
  for (const auto& [name, text] : files) {
    std::ofstream(folder / name, std::ios::binary) << text;
    EXPECT_TRUE(writer.addFile(name, (folder / name).string()));
  }
  // The writer reads the added files only when it closes, so they must still exist here, and the
  // archive can be loaded only afterwards.
  EXPECT_TRUE(writer.close());
  std::ifstream file(archive, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Overwrites four bytes in place, lowest first, so `at + 3` must lie inside the string. 5000 is
// 0x1388 and becomes 88 13 00 00.
void putLittleEndian32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

}  // namespace

TEST(ZipReader, readsEntriesByTheirExactName) {
  TempDir folder;
  const std::string archive =
      zipReaderArchive(folder, {{"meta.json", "{}\n"}, {"assets.xml", "<Quillmoor3D/>"}, {"bin.dat", "print(1)"}});
  ZipReader reader(archive.data(), archive.size());
  ASSERT_TRUE(reader.isOpen()) << reader.error();
  const std::pair<const char*, ZipReader::Entry> cases[] = {
      {"meta.json", ZipReader::Entry::found}, {"assets.xml", ZipReader::Entry::found},
      {"bin.dat", ZipReader::Entry::found},   {"BIN.DAT", ZipReader::Entry::missing},
      {"bin", ZipReader::Entry::missing},     {"/bin.dat", ZipReader::Entry::missing},
  };
  for (const auto& [name, expected] : cases) {
    // Starts with old content, so that a missing entry has to clear the string to pass.
    std::string bytes = "stale";
    EXPECT_EQ(reader.read(name, 1024, bytes), expected) << name;
    if (expected == ZipReader::Entry::missing) EXPECT_EQ(bytes, "") << name;
  }
  std::string bytes;
  reader.read("bin.dat", 1024, bytes);
  EXPECT_EQ(bytes, "print(1)");
  // The largest possible cap must not upset the arithmetic: the entry declares 8 bytes, and that
  // becomes the working limit.
  EXPECT_EQ(reader.read("bin.dat", UINT64_MAX, bytes), ZipReader::Entry::found);
  EXPECT_EQ(bytes, "print(1)");
  reader.read("assets.xml", 1024, bytes);
  EXPECT_EQ(bytes, "<Quillmoor3D/>");
}

TEST(ZipReader, anEntryOverTheCapByItsDeclaredSizeIsRefused) {
  TempDir folder;
  const std::string archive = zipReaderArchive(folder, {{"bin.dat", std::string(4096, 'x')}});
  ZipReader reader(archive.data(), archive.size());
  std::string bytes;
  // The cap is inclusive: 4096 bytes fit a cap of 4096, and 4095 is refused from the header alone.
  EXPECT_EQ(reader.read("bin.dat", 4096, bytes), ZipReader::Entry::found);
  EXPECT_EQ(reader.read("bin.dat", 4095, bytes), ZipReader::Entry::tooLarge);
  EXPECT_EQ(bytes, "");
  EXPECT_NE(reader.error().find("declares 4096 bytes"), std::string::npos) << reader.error();
}

TEST(ZipReader, anEntryWhoseHeadersUnderstateItsSizeIsRefusedOncePastTheDeclaredSize) {
  TempDir folder;
  std::string archive = zipReaderArchive(folder, {{"bin.dat", std::string(1 << 20, 'x')}});
  // Both headers say 10 bytes, so the declared size passes the cap.
  ASSERT_EQ(archive.compare(0, 4, "PK\x03\x04"), 0);
  // A ZIP file states the uncompressed size twice: at byte 22 of the local header and at byte 24
  // of the central one. Both are changed alike because the reader opens with consistency checks
  // that compare them.
  putLittleEndian32(archive, 22, 10);
  const std::size_t central = archive.find("PK\x01\x02");
  ASSERT_NE(central, std::string::npos);
  putLittleEndian32(archive, central + 24, 10);

  ZipReader reader(archive.data(), archive.size());
  ASSERT_TRUE(reader.isOpen()) << reader.error();
  std::string bytes;
  // The declared 10 is below the cap of 1000, so inflation starts. The reader asks for 11 bytes,
  // and receiving the eleventh proves the header wrong.
  EXPECT_EQ(reader.read("bin.dat", 1000, bytes), ZipReader::Entry::tooLarge) << reader.error();
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(reader.error(), "bin.dat: inflates past the 10 bytes it declares");
}

TEST(ZipReader, anEntryWhoseHeadersOverstateItsSizeIsDamaged) {
  TempDir folder;
  std::string archive = zipReaderArchive(folder, {{"bin.dat", std::string(4096, 'x')}});
  putLittleEndian32(archive, 22, 5000);
  putLittleEndian32(archive, archive.find("PK\x01\x02") + 24, 5000);
  ZipReader reader(archive.data(), archive.size());
  ASSERT_TRUE(reader.isOpen()) << reader.error();
  std::string bytes;
  // The declared 5000 fits the cap, and all 4096 bytes inflate without error. Only the comparison
  // at the end of the entry reveals the mismatch.
  EXPECT_EQ(reader.read("bin.dat", 1 << 20, bytes), ZipReader::Entry::damaged);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(reader.error(), "bin.dat: holds 4096 bytes, not the 5000 it declares");
}

TEST(ZipReader, bytesThatAreNoArchiveDoNotOpen) {
  // The last case has the signature of an end record but only 14 bytes, fewer than the 22 such a
  // record needs. The explicit lengths keep its zero bytes in the string.
  const std::string cases[] = {"", "not a zip", std::string("PK\x05\x06", 4) + std::string(10, '\0')};
  for (const std::string& bytes : cases) {
    ZipReader reader(bytes.data(), bytes.size());
    std::string entry;
    EXPECT_FALSE(reader.isOpen());
    // A reader that did not open may still be asked to read, and answers `damaged`.
    EXPECT_EQ(reader.read("bin.dat", 10, entry), ZipReader::Entry::damaged);
  }
}
