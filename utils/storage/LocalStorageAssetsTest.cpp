/*
 * Runs LocalStorage's static functions against real files in temporary folders and checks both
 * what they return and what is left on disk. The fixture points HOME at a fresh folder, and the
 * expected store lies under Documents in it, so a test starts with an empty store. A test then
 * places files by hand or through an import, makes its calls, and looks at the store with plain
 * filesystem calls rather than trusting the return value alone. One test stands outside the
 * fixture, for the case where there is no documents folder. Tests that change the process-wide
 * working folder put it back before they assert.
 */
#include "utils/storage/LocalStorage.h"

#include "testing/FileSizeLimit.h"
#include "testing/HeadlessOgre.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "testing/UnmakeableFolders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

using namespace Zorvane3D;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Strings = std::vector<std::string>;

namespace {

class LocalStorageAssets : public ::testing::Test {
 protected:
  // Declared first because homeEnv's initializer reads its path. Members are destroyed in reverse
  // order, so the environment guards go before this folder object does.
  Testing::TempDir home;
  Testing::ScopedEnv homeEnv{"HOME", home.path().string()};
  Testing::ScopedEnv configEnv{"XDG_CONFIG_HOME", std::nullopt};
  Testing::ScopedEnv documentsEnv{"XDG_DOCUMENTS_DIR", std::nullopt};
  Testing::HeadlessOgre ogre;

  // Spells out the expected location without asking LocalStorage, so a wrong path from the code
  // under test cannot agree with itself. It creates nothing: "textures" simply gives
  // Documents/Zorvane3D/Assets/textures under home.
  fs::path assets(const std::string& type) const { return home / "Documents/Zorvane3D/Assets" / type; }

  // Puts the source in Pictures, outside the store, so a test can tell the user's own file from
  // what the store made of it.
  fs::path userFile(const std::string& name, const std::string& content) {
    const fs::path path = home / "Pictures" / name;
    put(path, content);
    return path;
  }

  // Parent folders come first because an ofstream does not create them. The stream is a temporary
  // that closes at the end of its statement, so the bytes are on disk before the caller's next
  // step. An existing file is overwritten.
  static void put(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }

  // A file that cannot be opened gives an empty string, so comparing with non-empty content also
  // proves that the file exists. A symbolic link is followed to its target.
  static std::string slurp(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
};

}  // namespace

// Without a documents folder there is no store: the relative "Assets"
// would be one of the working folder, the program's own.
TEST(LocalStorageWithoutDocuments, nothingIsImportedWrittenOrDeleted) {
  Testing::HeadlessOgre ogre;
  Testing::UnmakeableFolders folders;
  const fs::path source = folders.workFolder() / "notes.txt";
  EXPECT_EQ(LocalStorage::getAssetsPath("textures"), "");
  EXPECT_EQ(LocalStorage::getAssetFilePath("textures", "tree.png"), "");
  EXPECT_EQ(LocalStorage::getAssetThumbsPath("textures"), "");
  EXPECT_FALSE(LocalStorage::deleteLocalAsset("textures", "tree.png"));
  EXPECT_EQ(LocalStorage::importAsset("textures", source.string(), "tree.png", nullptr, false), "");
  EXPECT_EQ(LocalStorage::writeLocalAsset("textures", "tree.png", Bytes{1, 2}), "");
  EXPECT_FALSE(LocalStorage::writeLocalAssetThumbnail("textures", "tree.png", Bytes{1, 2}));
  EXPECT_TRUE(LocalStorage::listLocalAssets("textures").empty());
  EXPECT_FALSE(LocalStorage::writeProjectXml("Game", "<Quillmoor3D/>"));
  EXPECT_TRUE(LocalStorage::listLocalProjects().empty());
  // Checked last, after each of the calls above had its chance to write or delete something.
  EXPECT_EQ(folders.missingFiles(), Strings{});
}

TEST_F(LocalStorageAssets, repeatedImportsTakeNumberedNames) {
  const fs::path tree = userFile("tree.png", "tree");
  // An empty name argument means the name is taken from the source path.
  EXPECT_EQ(LocalStorage::importAsset("textures", tree.string(), "", nullptr, false), "tree.png");
  // Numbering starts at 2, since the unnumbered file counts as the first.
  EXPECT_EQ(LocalStorage::importAsset("textures", tree.string(), "", nullptr, false), "tree (2).png");
  EXPECT_EQ(LocalStorage::importAsset("textures", tree.string(), "", nullptr, false), "tree (3).png");
  EXPECT_EQ(slurp(assets("textures") / "tree (3).png"), "tree");

  const fs::path castle = userFile("castle.old.obj", "o");
  EXPECT_EQ(LocalStorage::importAsset("models", castle.string(), "", nullptr, false), "castle.old.obj");
  // The number goes before the last extension only: "castle.old.obj" splits into "castle.old" and
  // ".obj", not at the first dot.
  EXPECT_EQ(LocalStorage::importAsset("models", castle.string(), "", nullptr, false), "castle.old (2).obj");
}

TEST_F(LocalStorageAssets, importByLinkMakesALinkAndByCopyAFile) {
  const fs::path stone = userFile("stone.png", "stone");
  const fs::path previous = fs::current_path();
  // The bare name "stone.png" resolves only from this folder. The old working folder is restored
  // before the assertions, because a failing ASSERT leaves the function and would carry the
  // changed folder into later tests.
  fs::current_path(stone.parent_path());
  const std::string linked = LocalStorage::importAsset("textures", "stone.png", "", nullptr, true);
  fs::current_path(previous);
  const std::string copied = LocalStorage::importAsset("textures", stone.string(), "copy.png", nullptr, false);

  ASSERT_EQ(linked, "stone.png");
  EXPECT_TRUE(fs::is_symlink(assets("textures") / linked));
  // A relative link target is resolved from the link's own folder, so a stored "stone.png" would
  // point at the link itself.
  EXPECT_EQ(fs::read_symlink(assets("textures") / linked), stone) << "a relative source becomes absolute";
  EXPECT_EQ(slurp(assets("textures") / linked), "stone");
  ASSERT_EQ(copied, "copy.png");
  // Needed beside the next check, because is_regular_file follows links and would also accept a
  // link to a regular file.
  EXPECT_FALSE(fs::is_symlink(assets("textures") / copied));
  EXPECT_TRUE(fs::is_regular_file(assets("textures") / copied));
}

TEST_F(LocalStorageAssets, aLinkToAFileThatIsGoneImportsNothing) {
  EXPECT_EQ(LocalStorage::importAsset("textures", (home / "gone.png").string(), "", nullptr, true), "");
  EXPECT_TRUE(LocalStorage::listLocalAssets("textures").empty());
  std::error_code ec;
  // symlink_status looks at the link itself. Plain exists() follows it and would report false for
  // a dangling link too, and the listing above leaves such links out, so neither could show one
  // left behind.
  EXPECT_FALSE(fs::exists(fs::symlink_status(assets("textures") / "gone.png", ec))) << "no dangling link left";
}

TEST_F(LocalStorageAssets, bytesAreWrittenWhenThereIsNothingToCopy) {
  const Bytes xml = {'<', 'x', '/', '>'};
  // The source is gone, so the copy fails and is logged, and the bytes passed along are stored
  // under the given name instead. The import still counts as a success.
  EXPECT_EQ(LocalStorage::importAsset("shaders", (home / "gone.xml").string(), "glow.xml", &xml, false), "glow.xml");
  EXPECT_TRUE(ogre.log().contains("LocalStorage::importAsset: copy_file failed: "));
  EXPECT_EQ(slurp(assets("shaders") / "glow.xml"), "<x/>");
  // With no source, the bytes are the only content there could be. A null pointer and an empty
  // vector are both treated as nothing to import, and no empty file may appear under the name.
  EXPECT_EQ(LocalStorage::importAsset("shaders", "", "none.xml", nullptr, false), "");
  const Bytes empty;
  EXPECT_EQ(LocalStorage::importAsset("shaders", "", "none.xml", &empty, false), "");
  EXPECT_FALSE(fs::exists(assets("shaders") / "none.xml"));
}

TEST_F(LocalStorageAssets, unusableNamesImportNothing) {
  const fs::path notes = userFile("notes.txt", "n");
  const fs::path tree = userFile("tree.png", "t");
  // A name taken from the source must suit the asset type as well: notes.txt exists and can be
  // read, yet textures does not take it.
  EXPECT_EQ(LocalStorage::importAsset("textures", notes.string(), "", nullptr, false), "");
  // A NUL would leave "tree.png" stored under a name that is not the one given.
  const std::string cutShort("tree.png\0.jpg", 13);
  // The backslash and the colon are ordinary file name characters on Linux, but are refused like
  // the slash. The last name needs its explicit length of 13 (8 for "tree.png", 1 for the NUL, 4
  // for ".jpg"), since a string built from the bare literal would end at the NUL.
  for (const std::string& name : {std::string("sub/tree.png"), std::string("sub\\tree.png"), std::string("a:tree.png"),
                                  std::string("../tree.png"), std::string("/tree.png"), cutShort}) {
    EXPECT_EQ(LocalStorage::importAsset("textures", tree.string(), name, nullptr, false), "") << name;
  }
  // A source path ending in a slash has no file name to take over, and none is given.
  EXPECT_EQ(LocalStorage::importAsset("textures", (home / "dir/").string(), "", nullptr, false), "");
  EXPECT_EQ(LocalStorage::importAsset("../outside", tree.string(), "", nullptr, false), "");
  // Joining an absolute path with operator/ discards the left side, so an unchecked "/tmp" would
  // replace the store's folder altogether.
  EXPECT_EQ(LocalStorage::importAsset("/tmp", tree.string(), "", nullptr, false), "");
  EXPECT_TRUE(LocalStorage::listLocalAssets("textures").empty());
}

TEST_F(LocalStorageAssets, aDanglingLinkAtTheNameIsReplacedNotWrittenThrough) {
  fs::create_directories(assets("textures"));
  const fs::path lost = home / "lost" / "tree.png";
  fs::create_symlink(lost, assets("textures") / "tree.png");
  const fs::path tree = userFile("tree.png", "new");
  // The dangling link does not count as a taken name, otherwise the result would be "tree
  // (2).png". The new file takes the link's place, and nothing appears where the link pointed.
  EXPECT_EQ(LocalStorage::importAsset("textures", tree.string(), "", nullptr, false), "tree.png");
  EXPECT_FALSE(fs::is_symlink(assets("textures") / "tree.png"));
  EXPECT_FALSE(fs::exists(lost));
}

TEST_F(LocalStorageAssets, deleteRemovesTheAssetAndSameStemThumbnails) {
  put(assets("textures") / "stone.png", "s");
  put(assets("textures") / "thumbs" / "stone.png", "t1");
  put(assets("textures") / "thumbs" / "stone.jpg", "t2");
  // Its stem is "stone.backup", not "stone", so a match on the name's beginning would wrongly
  // remove it.
  put(assets("textures") / "thumbs" / "stone.backup.png", "t3");
  EXPECT_TRUE(LocalStorage::deleteLocalAsset("textures", "stone.png"));
  EXPECT_FALSE(fs::exists(assets("textures") / "stone.png"));
  Strings left;
  for (const auto& entry : fs::directory_iterator(assets("textures") / "thumbs")) {
    left.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order, but with a single expected entry the comparison does
  // not depend on it.
  EXPECT_EQ(left, Strings{"stone.backup.png"});
}

TEST_F(LocalStorageAssets, deletingAMissingOrBadlyNamedAssetKeepsEverything) {
  put(assets("textures") / "thumbs" / "ghost.png", "t");
  // Without the asset itself the call fails and leaves the thumbnail of that name alone.
  EXPECT_FALSE(LocalStorage::deleteLocalAsset("textures", "ghost.png"));
  EXPECT_TRUE(fs::exists(assets("textures") / "thumbs" / "ghost.png"));
  // Lands directly in the Assets folder, which is where "../x.png" leads from textures. The file
  // must exist for the last check to show that the bad name was refused rather than merely not
  // found.
  put(assets("x.png"), "outside");
  for (const char* name : {"", "a/b.png", "a\\b.png", "..", "../x.png"}) {
    EXPECT_FALSE(LocalStorage::deleteLocalAsset("textures", name)) << name;
  }
  EXPECT_TRUE(fs::exists(assets("x.png")));
}

TEST_F(LocalStorageAssets, deletingALinkedAssetKeepsTheUsersFile) {
  const fs::path stone = userFile("stone.png", "mine");
  ASSERT_EQ(LocalStorage::importAsset("textures", stone.string(), "", nullptr, true), "stone.png");
  EXPECT_TRUE(LocalStorage::deleteLocalAsset("textures", "stone.png"));
  // Removing the asset removes the link and not what it points to. Reading the content back proves
  // that the file is both present and unchanged.
  EXPECT_EQ(slurp(stone), "mine");
}

TEST_F(LocalStorageAssets, thumbnailIsFoundByExactNameOrByStem) {
  const fs::path shot = userFile("shot.png", "preview");
  // The source is a .png, yet the stored name is the asset's "car.obj". The image's own extension
  // plays no part, as the two checks below confirm.
  ASSERT_TRUE(LocalStorage::importThumbnailFromPath("models", "car.obj", shot.string()));
  // Stored under the asset's whole name.
  EXPECT_TRUE(fs::exists(assets("models") / "thumbs" / "car.obj"));
  EXPECT_FALSE(fs::exists(assets("models") / "thumbs" / "car.png"));

  Bytes bytes;
  ASSERT_TRUE(LocalStorage::readLocalAssetThumbnail("models", "car.obj", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "preview");

  // A second write under the same name replaces the first, and reading into the used vector gives
  // "ex" alone, with nothing of "preview" left in it.
  ASSERT_TRUE(LocalStorage::writeLocalAssetThumbnail("models", "car.obj", {'e', 'x'}));
  ASSERT_TRUE(LocalStorage::readLocalAssetThumbnail("models", "car.obj", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "ex");

  // The refusals in turn: an asset without a thumbnail, a type without any files, empty bytes, an
  // empty source path, and a source file that exists but holds no bytes.
  EXPECT_FALSE(LocalStorage::readLocalAssetThumbnail("models", "bike.obj", bytes));
  EXPECT_FALSE(LocalStorage::readLocalAssetThumbnail("sounds", "x.wav", bytes));
  EXPECT_FALSE(LocalStorage::writeLocalAssetThumbnail("models", "car.obj", {}));
  EXPECT_FALSE(LocalStorage::importThumbnailFromPath("models", "car.obj", ""));
  EXPECT_FALSE(LocalStorage::importThumbnailFromPath("models", "car.obj", userFile("empty.png", "").string()));
}

TEST_F(LocalStorageAssets, assetsSharingAStemKeepTheirOwnThumbnails) {
  put(assets("models") / "car.fbx", "fbx");
  put(assets("models") / "car.obj", "obj");
  // Both assets have the stem "car", so thumbnails kept by stem would overwrite each other. Kept
  // by whole name, they become "car.fbx" and "car.obj" in the thumbs folder.
  ASSERT_TRUE(LocalStorage::importThumbnailFromPath("models", "car.fbx", userFile("red.png", "red").string()));
  ASSERT_TRUE(LocalStorage::importThumbnailFromPath("models", "car.obj", userFile("blue.jpg", "blue").string()));
  Bytes bytes;
  ASSERT_TRUE(LocalStorage::readLocalAssetThumbnail("models", "car.fbx", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "red");
  ASSERT_TRUE(LocalStorage::readLocalAssetThumbnail("models", "car.obj", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "blue");

  // Deleting an asset also clears thumbnails of its stem, but "car.obj" belongs to an asset that
  // is still stored and has to survive.
  EXPECT_TRUE(LocalStorage::deleteLocalAsset("models", "car.fbx"));
  EXPECT_FALSE(LocalStorage::readLocalAssetThumbnail("models", "car.fbx", bytes));
  ASSERT_TRUE(LocalStorage::readLocalAssetThumbnail("models", "car.obj", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "blue");

  // A model without a thumbnail never shows the one of another asset of
  // its stem.
  put(assets("models") / "car.glb", "glb");
  EXPECT_FALSE(LocalStorage::readLocalAssetThumbnail("models", "car.glb", bytes));
}

TEST_F(LocalStorageAssets, aThumbnailAnOlderEditorStoredUnderTheStemStillServesAndGoesWithTheLastAsset) {
  put(assets("models") / "van.fbx", "fbx");
  put(assets("models") / "van.obj", "obj");
  // "van.png" is not the name of a stored asset, so it serves any asset with the stem "van".
  // Deleting van.obj leaves van.fbx with that stem and the image stays; once van.fbx goes too,
  // nothing uses it.
  put(assets("models") / "thumbs" / "van.png", "old");
  Bytes bytes;
  ASSERT_TRUE(LocalStorage::readLocalAssetThumbnail("models", "van.obj", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
  EXPECT_TRUE(LocalStorage::deleteLocalAsset("models", "van.obj"));
  EXPECT_TRUE(fs::exists(assets("models") / "thumbs" / "van.png")) << "van.fbx still uses it";
  EXPECT_TRUE(LocalStorage::deleteLocalAsset("models", "van.fbx"));
  EXPECT_FALSE(fs::exists(assets("models") / "thumbs" / "van.png"));
}

TEST_F(LocalStorageAssets, aThumbnailOrAnAssetReadForDisplayIsCapped) {
  const fs::path big = assets("textures") / "huge.png";
  put(big, "");
  // Growing the file by resizing avoids writing that many bytes. One byte over the limit is the
  // smallest size that must be refused.
  fs::resize_file(big, LocalStorage::kMaxDisplayBytes + 1);
  // The marker value shows that a refused read leaves the caller's vector untouched, instead of
  // clearing or partly filling it.
  Bytes bytes{1};
  EXPECT_FALSE(LocalStorage::readLocalAsset("textures", "huge.png", bytes, LocalStorage::kMaxDisplayBytes));
  EXPECT_EQ(bytes, Bytes{1}) << "nothing read";
  // Reading the head takes just the 8 bytes asked for, so the file's full size does not stop it.
  ASSERT_TRUE(LocalStorage::readLocalAssetHead("textures", "huge.png", 8, bytes));
  EXPECT_EQ(bytes.size(), 8u);
  put(assets("textures") / "thumbs" / "huge.png", "");
  fs::resize_file(assets("textures") / "thumbs" / "huge.png", LocalStorage::kMaxDisplayBytes + 1);
  EXPECT_FALSE(LocalStorage::readLocalAssetThumbnail("textures", "huge.png", bytes));
}

TEST_F(LocalStorageAssets, listingHoldsRegularFilesSortedByteForByte) {
  for (const char* name : {"b.png", "C.png", "a.png", "thumbs/a.png"}) {
    put(assets("textures") / name, "x");
  }
  // Listing follows links: one that leads to a regular file is included, one that leads nowhere is
  // left out. The thumbs folder is skipped because it is a directory.
  fs::create_symlink(home / "nowhere.png", assets("textures") / "broken.png");
  fs::create_symlink(userFile("linked.png", "l"), assets("textures") / "linked.png");
  // Byte order puts capitals first: 'C' is 0x43 and 'a' is 0x61, so "C.png" comes before "a.png".
  EXPECT_EQ(LocalStorage::listLocalAssets("textures"), (Strings{"C.png", "a.png", "b.png", "linked.png"}));
}

TEST_F(LocalStorageAssets, mediaBesideTheProgramWinsOverTheStore) {
  Testing::TempDir program;
  put(assets("videos") / "intro.mp4", "store");
  put(assets("videos") / "only.mp4", "store");
  put(program / "videos" / "intro.mp4", "beside");
  const fs::path previous = fs::current_path();
  // The lookup beside the program goes by the working folder. "intro.mp4" exists in both places
  // and shows the precedence, "only.mp4" shows the fallback to the store.
  fs::current_path(program.path());
  const std::string intro = LocalStorage::resolveLocalMediaPath("videos", "intro.mp4");
  const std::string only = LocalStorage::resolveLocalMediaPath("videos", "only.mp4");
  const std::string missing = LocalStorage::resolveLocalMediaPath("videos", "missing.mp4");
  fs::current_path(previous);
  // The result is a full path, so it stays usable after the working folder has changed back.
  EXPECT_EQ(intro, (program / "videos" / "intro.mp4").string());
  EXPECT_EQ(only, (assets("videos") / "only.mp4").string());
  EXPECT_EQ(missing, "");
}

TEST_F(LocalStorageAssets, absoluteOrEscapingTypesAndNamesAreRefused) {
  Bytes bytes;
  // Each pair has one bad half: absolute, climbing out, holding a colon, or empty. "/etc" with
  // "passwd" names a file that normally exists on Linux, so a false there means refusal and not a
  // missing file.
  for (const auto& [type, name] : std::vector<std::pair<std::string, std::string>>{
           {"/etc", "passwd"}, {"textures", "/etc/passwd"}, {"..", "x.png"}, {"textures", "../../x.png"},
           {"C:", "x.png"}, {"", "x.png"}, {"textures", ""}}) {
    SCOPED_TRACE(type + " " + name);
    EXPECT_EQ(LocalStorage::getAssetFilePath(type, name), "");
    EXPECT_EQ(LocalStorage::getAssetThumbnailFilePath(type, name), "");
    EXPECT_FALSE(LocalStorage::readLocalAsset(type, name, bytes));
    EXPECT_FALSE(LocalStorage::readLocalAssetThumbnail(type, name, bytes));
    EXPECT_EQ(LocalStorage::resolveLocalMediaPath(type, name), "");
  }
  EXPECT_EQ(LocalStorage::getAssetsPath("/etc"), "");
  EXPECT_EQ(LocalStorage::getAssetThumbsPath("../x"), "");
  EXPECT_TRUE(LocalStorage::listLocalAssets("/etc").empty());
}

// An import may link the user's file; nothing else but a regular file is
// read, and nothing is waited on.
TEST_F(LocalStorageAssets, anAssetIsReadThroughItsImportLinkButNeverFromAFifoOrALinkedFolder) {
  const fs::path photo = userFile("photo.png", "photo");
  ASSERT_EQ(LocalStorage::importAsset("textures", photo.string(), "", nullptr, true), "photo.png");
  ASSERT_TRUE(fs::is_symlink(assets("textures") / "photo.png"));
  // A plain open of a FIFO for reading blocks until a writer appears, and none ever does here. The
  // time check below guards against such a wait.
  ASSERT_EQ(::mkfifo((assets("textures") / "pipe.png").c_str(), 0600), 0);
  // "pictures/photo.png" does lead to a regular file, but through a linked folder. Only a link at
  // the file itself is followed.
  fs::create_directory_symlink(photo.parent_path(), assets("textures") / "pictures");
  const std::pair<const char*, bool> cases[] = {
      {"photo.png", true}, {"pipe.png", false}, {"pictures/photo.png", false}};
  for (const auto& [name, read] : cases) {
    Bytes bytes;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LocalStorage::readLocalAsset("textures", name, bytes), read) << name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << name;
    if (read) EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "photo") << name;
  }
}

TEST_F(LocalStorageAssets, assetBytesAreReadWhole) {
  // The explicit length keeps the two zero bytes, so a read that stopped at a NUL would give 4
  // bytes instead of 6.
  put(assets("sounds") / "beep.wav", std::string("RIFF\0\0", 6));
  Bytes bytes;
  ASSERT_TRUE(LocalStorage::readLocalAsset("sounds", "beep.wav", bytes));
  EXPECT_EQ(bytes.size(), 6u);
  EXPECT_EQ(LocalStorage::getAssetFilePath("sounds", "beep.wav"), (assets("sounds") / "beep.wav").string());
}

TEST_F(LocalStorageAssets, writingAnAssetReplacesTheFileOfThatNameAndLeavesNoOther) {
  const std::string first = LocalStorage::writeLocalAsset("shaders", "water.xml", Bytes{'o', 'n', 'e'});
  EXPECT_EQ(first, (assets("shaders") / "water.xml").string());
  // A link standing at the name is replaced, its target left alone.
  const fs::path outside = userFile("mine.xml", "mine");
  fs::create_symlink(outside, assets("shaders") / "lake.xml");
  EXPECT_FALSE(LocalStorage::writeLocalAsset("shaders", "lake.xml", Bytes{'l'}).empty());
  // Unlike an import, a write to a taken name does not number it: the same path comes back with
  // the new content.
  EXPECT_EQ(LocalStorage::writeLocalAsset("shaders", "water.xml", Bytes{'t', 'w', 'o'}), first);
  EXPECT_EQ(slurp(first), "two");
  EXPECT_EQ(slurp(outside), "mine");
  EXPECT_FALSE(fs::is_symlink(assets("shaders") / "lake.xml"));
  // Just water.xml and lake.xml may remain, so a temporary file left by one of the writes would
  // make the count 3.
  EXPECT_EQ(std::distance(fs::directory_iterator(assets("shaders")), fs::directory_iterator()), 2);
}

TEST_F(LocalStorageAssets, namesThatAreNoPlainAssetFileNamesAreNotWritten) {
  // Besides separators and colons, a '|' and a missing extension are enough to refuse a name.
  for (const char* name : {"", "a/b.xml", "..\\b.xml", "c:d.xml", "what|.xml", "noextension", "../up.xml"}) {
    EXPECT_EQ(LocalStorage::writeLocalAsset("shaders", name, Bytes{'x'}), "") << name;
  }
  EXPECT_EQ(LocalStorage::writeLocalAsset("../up", "fine.xml", Bytes{'x'}), "");
  // This is where "../up" leads from the Assets folder. Not even the folder may have been created.
  EXPECT_FALSE(fs::exists(home / "Documents/Zorvane3D/up"));
}

TEST_F(LocalStorageAssets, aFailedWriteOfAnAssetKeepsTheOldFile) {
  ASSERT_FALSE(LocalStorage::writeLocalAsset("shaders", "water.xml", Bytes{'o', 'l', 'd'}).empty());
  // A file-size limit makes the write fail once the new file is open.
  const std::optional<bool> written = Testing::runUnderFileSizeLimit(
      4096, [] { return !LocalStorage::writeLocalAsset("shaders", "water.xml", Bytes(1 << 20, 'x')).empty(); });
  // Has to be an ASSERT, since reading an empty optional on the next line would be undefined.
  ASSERT_TRUE(written.has_value());
  EXPECT_FALSE(*written) << "the failed write was reported as success";
  EXPECT_EQ(slurp(assets("shaders") / "water.xml"), "old");
}
