#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <fstream>

#include "testing/PeFixture.h"
#include "testing/TempDir.h"
#include "utils/packagers/WindowsIconEmbedder.h"

using namespace Zorvane3D;
using Testing::PeFixture;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An icon file whose frame i is sizes[i] bytes of 0x10 + i, its directory
// entry saying 16 x 16 at 32 bits.
Bytes iconFile(const std::vector<std::uint32_t>& sizes) {
  Bytes ico(6 + 16 * sizes.size(), 0);
  PeFixture::putU16(ico, 2, 1);
  PeFixture::putU16(ico, 4, static_cast<std::uint16_t>(sizes.size()));
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const std::size_t entry = 6 + 16 * i;
    ico[entry] = ico[entry + 1] = static_cast<std::uint8_t>(16 + i);
    PeFixture::putU16(ico, entry + 4, 1);
    PeFixture::putU16(ico, entry + 6, 32);
    PeFixture::putU32(ico, entry + 8, sizes[i]);
    PeFixture::putU32(ico, entry + 12, static_cast<std::uint32_t>(ico.size()));
    ico.insert(ico.end(), sizes[i], static_cast<std::uint8_t>(0x10 + i));
  }
  return ico;
}

// The directory entry of frame i as the group must list it: its first 12
// bytes, then the slot's id.
Bytes groupEntry(const Bytes& ico, std::size_t frame, std::uint16_t id) {
  Bytes entry(ico.begin() + 6 + 16 * frame, ico.begin() + 6 + 16 * frame + 12);
  entry.push_back(static_cast<std::uint8_t>(id));
  entry.push_back(static_cast<std::uint8_t>(id >> 8));
  return entry;
}

struct Embedding {
  Testing::TempDir folder;
  fs::path exe = folder / "game.exe";
  fs::path ico = folder / "app.ico";
  Bytes before;

  Embedding(const Bytes& exeBytes, const Bytes& icoBytes) : before(exeBytes) {
    writeBytes(exe, exeBytes);
    writeBytes(ico, icoBytes);
  }
  bool run(std::string& error) const { return WindowsIconEmbedder::embedIcon(exe.string(), ico.string(), error); }
  Bytes after() const { return fileBytes(exe); }
};

Bytes slice(const Bytes& bytes, std::size_t at, std::size_t size) {
  return Bytes(bytes.begin() + at, bytes.begin() + at + size);
}

}  // namespace

TEST(WindowsIconEmbed, largestFrameGoesIntoTheLargestSlotAndAFrameThatDoesNotFitIsDropped) {
  for (const bool pe32Plus : {false, true}) {
    SCOPED_TRACE(pe32Plus ? "PE32+" : "PE32");
    PeFixture fixture;
    fixture.pe32Plus = pe32Plus;
    fixture.icons = {{1, 100, 0xA1}, {2, 1000, 0xA2}};
    fixture.groups = {{7}};
    const PeFixture::Built built = fixture.build();
    const Bytes ico = iconFile({200, 900, 50, 40});
    const Embedding embedding(built.bytes, ico);
    std::string error;
    ASSERT_TRUE(embedding.run(error)) << error;
    const Bytes after = embedding.after();
    ASSERT_EQ(after.size(), built.bytes.size());

    // Frame 1 (900 bytes) fills the large slot, zeros after it.
    EXPECT_EQ(slice(after, built.iconData[1], 900), Bytes(900, 0x11));
    EXPECT_EQ(slice(after, built.iconData[1] + 900, 100), Bytes(100, 0));
    EXPECT_EQ(PeFixture::getU32(after, built.iconDataEntries[1] + 4), 900u);
    // Frame 0 (200 bytes) does not fit the small slot, which keeps its image.
    EXPECT_EQ(slice(after, built.iconData[0], 100), Bytes(100, 0xA1));
    EXPECT_EQ(PeFixture::getU32(after, built.iconDataEntries[0] + 4), 100u);

    Bytes group = {0, 0, 1, 0, 1, 0};
    const Bytes listed = groupEntry(ico, 1, 2);
    group.insert(group.end(), listed.begin(), listed.end());
    const std::size_t oldGroupSize = 6 + 14 * 2;
    EXPECT_EQ(slice(after, built.groupData[0][0], group.size()), group);
    EXPECT_EQ(slice(after, built.groupData[0][0] + group.size(), oldGroupSize - group.size()),
              Bytes(oldGroupSize - group.size(), 0));
    EXPECT_EQ(PeFixture::getU32(after, built.groupDataEntries[0][0] + 4), group.size());
  }
}

TEST(WindowsIconEmbed, unusedSlotsKeepTheirBytesAndTheGroupListsOnlyPlacedFrames) {
  PeFixture fixture;
  fixture.icons = {{1, 300, 0xB1}, {2, 500, 0xB2}, {3, 400, 0xB3}};
  fixture.groups = {{1}};
  fixture.namedEntries = true;
  const PeFixture::Built built = fixture.build();
  const Bytes ico = iconFile({120, 450});
  const Embedding embedding(built.bytes, ico);
  std::string error;
  ASSERT_TRUE(embedding.run(error)) << error;
  const Bytes after = embedding.after();
  // 450 into the 500 slot, 120 into the 400 slot; the 300 slot is unused.
  EXPECT_EQ(slice(after, built.iconData[1], 500), [] {
    Bytes b(450, 0x11);
    b.resize(500, 0);
    return b;
  }());
  EXPECT_EQ(slice(after, built.iconData[2], 400), [] {
    Bytes b(120, 0x10);
    b.resize(400, 0);
    return b;
  }());
  EXPECT_EQ(slice(after, built.iconData[0], 300), Bytes(300, 0xB1));
  EXPECT_EQ(PeFixture::getU32(after, built.iconDataEntries[0] + 4), 300u);
  EXPECT_EQ(PeFixture::getU32(after, built.iconDataEntries[1] + 4), 450u);
  EXPECT_EQ(PeFixture::getU32(after, built.iconDataEntries[2] + 4), 120u);
  // Listed in icon-file order.
  Bytes group = {0, 0, 1, 0, 2, 0};
  for (const Bytes& listed : {groupEntry(ico, 0, 3), groupEntry(ico, 1, 2)})
    group.insert(group.end(), listed.begin(), listed.end());
  EXPECT_EQ(slice(after, built.groupData[0][0], group.size()), group);
  // Nothing outside the slots, the group, their data entries and the image
  // checksum changed.
  Bytes expected = built.bytes;
  const std::size_t checksum = PeFixture::getU32(after, 60) + 88;
  std::copy_n(after.begin() + checksum, 4, expected.begin() + checksum);
  for (std::size_t i = 0; i < 3; ++i) {
    std::copy_n(after.begin() + built.iconData[i], fixture.icons[i].size, expected.begin() + built.iconData[i]);
    std::copy_n(after.begin() + built.iconDataEntries[i], 16, expected.begin() + built.iconDataEntries[i]);
  }
  std::copy_n(after.begin() + built.groupData[0][0], 6 + 14 * 3, expected.begin() + built.groupData[0][0]);
  std::copy_n(after.begin() + built.groupDataEntries[0][0], 16, expected.begin() + built.groupDataEntries[0][0]);
  EXPECT_EQ(after, expected);
}

TEST(WindowsIconEmbed, onlyTheFirstLanguageOfTheFirstGroupIsRewritten) {
  PeFixture fixture;
  fixture.icons = {{1, 600, 0xC1}};
  fixture.groups = {{1, {1033, 1031}}, {2}};
  const PeFixture::Built built = fixture.build();
  const Embedding embedding(built.bytes, iconFile({100}));
  std::string error;
  ASSERT_TRUE(embedding.run(error)) << error;
  const Bytes after = embedding.after();
  EXPECT_EQ(PeFixture::getU32(after, built.groupDataEntries[0][0] + 4), 20u);
  for (const std::size_t at : {built.groupData[0][1], built.groupData[1][0]}) {
    EXPECT_EQ(slice(after, at, 20), slice(built.bytes, at, 20));
  }
  EXPECT_EQ(slice(after, built.groupDataEntries[0][1], 16), slice(built.bytes, built.groupDataEntries[0][1], 16));
}

TEST(WindowsIconEmbed, slotsSharingBytesWithAnotherSlotOrTheGroupAreNotWritten) {
  PeFixture fixture;
  fixture.icons = {{1, 800, 0xD1}, {2, 800, 0xD2}, {3, 700, 0xD3}, {4, 300, 0xD4}};
  fixture.groups = {{1, {1033}, 700}};
  PeFixture::Built built = fixture.build();
  // Slot 2 points at slot 1's bytes; the group points at slot 3's.
  PeFixture::putU32(built.bytes, built.iconDataEntries[1], PeFixture::getU32(built.bytes, built.iconDataEntries[0]));
  PeFixture::putU32(built.bytes, built.groupDataEntries[0][0],
                    PeFixture::getU32(built.bytes, built.iconDataEntries[2]));
  const Embedding embedding(built.bytes, iconFile({250}));
  std::string error;
  ASSERT_TRUE(embedding.run(error)) << error;
  const Bytes after = embedding.after();
  EXPECT_EQ(slice(after, built.iconData[0], 800), Bytes(800, 0xD1));
  // Only slot 4 took the frame; the group, over slot 3, lists it.
  EXPECT_EQ(slice(after, built.iconData[3], 250), Bytes(250, 0x10));
  Bytes group = {0, 0, 1, 0, 1, 0};
  const Bytes listed = groupEntry(iconFile({250}), 0, 4);
  group.insert(group.end(), listed.begin(), listed.end());
  EXPECT_EQ(slice(after, built.iconData[2], group.size()), group);
}

TEST(WindowsIconEmbed, aReadOnlyExecutableIsReplacedAndKeepsItsMode) {
  PeFixture fixture;
  fixture.icons = {{1, 600, 0xE1}};
  fixture.groups = {{1}};
  const PeFixture::Built built = fixture.build();
  const Embedding embedding(built.bytes, iconFile({100}));
  fs::permissions(embedding.exe, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read);
  const fs::perms mode = fs::status(embedding.exe).permissions();
  std::string error;
  ASSERT_TRUE(embedding.run(error)) << error;
  EXPECT_NE(embedding.after(), built.bytes);
  EXPECT_EQ(fs::status(embedding.exe).permissions(), mode);
  EXPECT_FALSE(fs::exists(embedding.exe.string() + ".tmp"));
}

namespace {

PeFixture::Built plainExe() {
  PeFixture fixture;
  fixture.icons = {{1, 600, 0xF1}, {2, 300, 0xF2}};
  fixture.groups = {{1}};
  return fixture.build();
}

struct FailureCase {
  const char* name;
  Bytes exe;
  Bytes ico;
  const char* error;
};

std::vector<FailureCase> failureCases() {
  const PeFixture::Built plain = plainExe();
  const Bytes ico = iconFile({200, 100});
  const auto patched = [&](auto change) {
    PeFixture::Built built = plainExe();
    change(built);
    return built.bytes;
  };
  const std::size_t e = plain.peOffset;
  std::vector<FailureCase> cases = {
      {"63 bytes", Bytes(plain.bytes.begin(), plain.bytes.begin() + 63), ico, "exe too small"},
      {"no MZ", patched([](auto& b) { b.bytes[0] = 'X'; }), ico, "not an MZ executable"},
      {"e_lfanew past the end",
       patched([](auto& b) { PeFixture::putU32(b.bytes, 60, static_cast<std::uint32_t>(b.bytes.size() - 10)); }), ico,
       "bad e_lfanew"},
      {"e_lfanew + 24 wrapping past 2^32", patched([](auto& b) { PeFixture::putU32(b.bytes, 60, 0xFFFFFFF0u); }), ico,
       "bad e_lfanew"},
      {"no PE signature", patched([&](auto& b) { b.bytes[e + 1] = 'X'; }), ico, "missing PE signature"},
      {"cut inside the optional header's magic", Bytes(plain.bytes.begin(), plain.bytes.begin() + e + 25), ico,
       "truncated optional header"},
      {"magic 0x107", patched([&](auto& b) { PeFixture::putU16(b.bytes, e + 24, 0x107); }), ico,
       "unknown optional header magic"},
      {"cut inside the data directories", Bytes(plain.bytes.begin(), plain.bytes.begin() + plain.dataDirectories + 19),
       ico, "truncated data directory"},
      {"resource RVA 0", patched([](auto& b) { PeFixture::putU32(b.bytes, b.dataDirectories + 16, 0); }), ico,
       "PE has no resource directory"},
      {"200 sections declared", patched([&](auto& b) { PeFixture::putU16(b.bytes, e + 6, 200); }), ico,
       "truncated section table"},
      {"resource RVA outside every section",
       patched([](auto& b) { PeFixture::putU32(b.bytes, b.dataDirectories + 16, 0x90000); }), ico,
       "resource RVA not in any section"},
      {"root directory's entries past the end",
       patched([](auto& b) { PeFixture::putU16(b.bytes, b.resourceDirectory + 14, 0xFFFF); }), ico,
       "malformed resource directory"},
      {"a data entry past the end",
       patched([](auto& b) { PeFixture::putU32(b.bytes, b.resourceDirectory + 16 + 4, 0x7FFFFFF0u); }), ico,
       "malformed resource directory"},
      {"icons without a group",
       [] {
         PeFixture fixture;
         fixture.icons = {{1, 600, 0xF1}};
         return fixture.build().bytes;
       }(),
       ico, "PE has no icon resources"},
      {"a group without icons",
       [] {
         PeFixture fixture;
         fixture.groups = {{1}};
         return fixture.build().bytes;
       }(),
       ico, "PE has no icon resources"},
      {"ico of 5 bytes", plain.bytes, Bytes(5, 0), "ico file too short"},
      {"ico of type 2", plain.bytes,
       [&] {
         Bytes b = ico;
         b[2] = 2;
         return b;
       }(),
       "not a valid .ico file"},
      {"ico of 0 frames", plain.bytes, Bytes{0, 0, 1, 0, 0, 0}, "not a valid .ico file"},
      {"ico directory cut short", plain.bytes,
       [] {
         // Two frames declared; the file ends inside the second's entry.
         Bytes b = iconFile({1});
         PeFixture::putU16(b, 4, 2);
         return b;
       }(),
       "truncated icon directory"},
      {"ico image past the end", plain.bytes,
       [&] {
         Bytes b = ico;
         PeFixture::putU32(b, 6 + 12, 0xFFFFFFF0u);
         return b;
       }(),
       "icon image out of bounds"},
      {"icon RVA outside every section",
       patched([](auto& b) { PeFixture::putU32(b.bytes, b.iconDataEntries[1], 0x90000); }), ico,
       "icon data RVA not in any section"},
      {"icon size past the end",
       patched([](auto& b) { PeFixture::putU32(b.bytes, b.iconDataEntries[0] + 4, 0x7FFFFFFFu); }), ico,
       "icon data out of bounds"},
      {"every frame larger than its slot", plain.bytes, iconFile({700, 400}), "no frames fit"},
      {"group RVA outside every section",
       patched([](auto& b) { PeFixture::putU32(b.bytes, b.groupDataEntries[0][0], 0x90000); }), ico,
       "group icon RVA not in any section"},
      {"group size past the end",
       patched([](auto& b) { PeFixture::putU32(b.bytes, b.groupDataEntries[0][0] + 4, 0x7FFFFFFFu); }), ico,
       "group icon data out of bounds"},
      {"group too small for its new list",
       [] {
         PeFixture fixture;
         fixture.icons = {{1, 600, 0xF1}, {2, 300, 0xF2}};
         fixture.groups = {{1, {1033}, 30}};
         return fixture.build().bytes;
       }(),
       ico, "rebuilt group_icon larger than slot"},
  };
  return cases;
}

}  // namespace

TEST(WindowsIconEmbed, everyRefusalLeavesTheExecutableUnchangedAndNoTemporaryFile) {
  for (const FailureCase& c : failureCases()) {
    const Embedding embedding(c.exe, c.ico);
    std::string error;
    EXPECT_FALSE(embedding.run(error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_EQ(embedding.after(), c.exe) << c.name;
    EXPECT_FALSE(fs::exists(embedding.exe.string() + ".tmp")) << c.name;
  }
  const Testing::TempDir folder;
  std::string error;
  EXPECT_FALSE(WindowsIconEmbedder::embedIcon((folder / "absent.exe").string(), (folder / "app.ico").string(), error));
  EXPECT_EQ(error, "cannot read exe");
  writeBytes(folder / "game.exe", plainExe().bytes);
  EXPECT_FALSE(WindowsIconEmbedder::embedIcon((folder / "game.exe").string(), (folder / "absent.ico").string(), error));
  EXPECT_EQ(error, "cannot read ico");
  EXPECT_EQ(fileBytes(folder / "game.exe"), plainExe().bytes);
}

TEST(WindowsIconEmbed, aTemporaryFileThatCannotBeWrittenLeavesTheExecutableUnchanged) {
  const PeFixture::Built built = plainExe();
  {
    const Embedding embedding(built.bytes, iconFile({200}));
    fs::create_directory(embedding.exe.string() + ".tmp");
    std::string error;
    EXPECT_FALSE(embedding.run(error));
    EXPECT_EQ(error, "cannot open tmp for writing");
    EXPECT_EQ(embedding.after(), built.bytes);
    EXPECT_TRUE(fs::is_directory(embedding.exe.string() + ".tmp"));
  }
  const Embedding embedding(built.bytes, iconFile({200}));
  // A file size limit below the executable's makes the write fail part way.
  EXPECT_EXIT(
      {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = 100;
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool done = embedding.run(error);
        std::exit(!done && error == "failed writing tmp" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(embedding.after(), built.bytes);
  EXPECT_FALSE(fs::exists(embedding.exe.string() + ".tmp"));
}

namespace {

// A resource section whose root holds `count` RT_ICON entries, each leading
// back to the root itself.
Bytes selfReferencingResources(std::uint16_t count) {
  Bytes section(16 + 8 * static_cast<std::size_t>(count), 0);
  PeFixture::putU16(section, 14, count);
  for (std::size_t i = 0; i < count; ++i) {
    PeFixture::putU32(section, 16 + 8 * i, 3);
    PeFixture::putU32(section, 16 + 8 * i + 4, 0x80000000u);
  }
  return section;
}

// Two types that both lead to one shared names directory of `count`
// entries, each leading to one shared languages directory.
Bytes sharedDirectoryResources(std::uint16_t count) {
  const std::size_t names = 16 + 16;
  const std::size_t languages = names + 16 + 8 * static_cast<std::size_t>(count);
  Bytes section(languages + 16 + 8 + 16 + 16, 0);
  PeFixture::putU16(section, 14, 2);
  PeFixture::putU32(section, 16, 3);
  PeFixture::putU32(section, 20, 0x80000000u | names);
  PeFixture::putU32(section, 24, 14);
  PeFixture::putU32(section, 28, 0x80000000u | names);
  PeFixture::putU16(section, names + 14, count);
  for (std::size_t i = 0; i < count; ++i) {
    PeFixture::putU32(section, names + 16 + 8 * i, static_cast<std::uint32_t>(i + 1));
    PeFixture::putU32(section, names + 16 + 8 * i + 4, 0x80000000u | languages);
  }
  const std::size_t dataEntry = languages + 24;
  PeFixture::putU16(section, languages + 14, 1);
  PeFixture::putU32(section, languages + 16, 1033);
  PeFixture::putU32(section, languages + 20, static_cast<std::uint32_t>(dataEntry));
  PeFixture::putU32(section, dataEntry, static_cast<std::uint32_t>(PeFixture::kResourceRva + dataEntry + 16));
  PeFixture::putU32(section, dataEntry + 4, 16);
  return section;
}

}  // namespace

TEST(WindowsIconEmbed, hostileResourceTreesAreRefusedQuickly) {
  const struct {
    const char* name;
    Bytes exe;
    const char* error;
  } cases[] = {
      {"65,535 entries leading back to the root", PeFixture().buildAround(selfReferencingResources(65535)).bytes,
       "malformed resource directory"},
      {"65,535 names leading to one shared directory", PeFixture().buildAround(sharedDirectoryResources(65535)).bytes,
       "malformed resource directory"},
      {"ten names leading to one shared directory", PeFixture().buildAround(sharedDirectoryResources(10)).bytes,
       "malformed resource directory"},
      {"an icon whose offset plus size wraps past 2^32",
       [] {
         PeFixture fixture;
         fixture.icons = {{1, 600, 0xF1}};
         fixture.groups = {{1}};
         // A section whose raw data starts just below 4 GiB.
         fixture.extraSections = {{0x8000, 0x1000, 0x1000, 0xFFFFFF00u}};
         PeFixture::Built built = fixture.build();
         PeFixture::putU32(built.bytes, built.iconDataEntries[0], 0x8010);
         PeFixture::putU32(built.bytes, built.iconDataEntries[0] + 4, 0x100);
         return built.bytes;
       }(),
       "icon data out of bounds"},
  };
  for (const auto& c : cases) {
    const Embedding embedding(c.exe, iconFile({100}));
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(embedding.run(error)) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_EQ(embedding.after(), c.exe) << c.name;
  }
}

TEST(WindowsIconEmbed, iconEntriesThatAllNameOneLargeImageAreReadWithoutCopies) {
  // 65,535 entries naming the same 4 MiB image would be 256 GiB as copies.
  const std::uint32_t imageSize = 4u << 20;
  Bytes ico(6 + 16 * 65535, 0);
  PeFixture::putU16(ico, 2, 1);
  PeFixture::putU16(ico, 4, 65535);
  for (std::size_t i = 0; i < 65535; ++i) {
    PeFixture::putU16(ico, 6 + 16 * i + 6, 32);
    PeFixture::putU32(ico, 6 + 16 * i + 8, imageSize);
    PeFixture::putU32(ico, 6 + 16 * i + 12, static_cast<std::uint32_t>(ico.size()));
  }
  ico.resize(ico.size() + imageSize, 0x5A);
  const Embedding embedding(plainExe().bytes, ico);
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(embedding.run(error));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(error, "no frames fit");
  EXPECT_EQ(embedding.after(), plainExe().bytes);
}
