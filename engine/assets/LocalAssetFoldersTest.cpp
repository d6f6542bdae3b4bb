/*
 * Checks, against real files and links in temporary directories, which names the two kinds of
 * LocalAssetFolders find and which they turn down. Each test first lays out the folders, then
 * builds the object with exportedMedia or userStore and compares bytes, paths or side-file
 * folders. Several turned-down names point at files that do exist, so a plain "not found" cannot
 * pass for the rule under test. The store tests redirect the environment before they ask
 * LocalStorage for a path.
 */
#include "engine/assets/LocalAssetFolders.h"

#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "utils/storage/LocalStorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

// The parent folders come first because an ofstream creates none. The stream is a temporary,
// closed at the end of its statement, so the text is on disk when this returns.
void putFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Folds the result and the bytes into one value, so that an empty file ("") and a file that was
// not read (nullopt) compare as different.
std::optional<std::string> readAsset(const LocalAssetFolders& folders, const std::string& type, const std::string& name) {
  std::vector<std::uint8_t> bytes;
  if (!folders.read(type, name, bytes)) return std::nullopt;
  return std::string(bytes.begin(), bytes.end());
}

TEST(LocalAssetFolders, anExportedGameReadsItsLocalFilesAndNothingBesideThem) {
  TempDir media;
  putFile(media / "models/local_hut.obj", "hut");
  putFile(media / "textures/local_wood.png", "wood");
  // Bait for "../hut.obj": a read that climbed out of "models" would return "above" instead of
  // nothing.
  putFile(media / "hut.obj", "above");
  // The link's name has the right prefix and its target is a readable file, so "linked.obj" can
  // only fail because it is a link.
  fs::create_symlink(media / "models/local_hut.obj", media / "models/local_linked.obj");
  const LocalAssetFolders folders = LocalAssetFolders::exportedMedia(media.path().string());
  struct Case {
    std::string type, name;
    std::optional<std::string> content;
  };
  // The prefix is added to the name asked for: "hut.obj" reads local_hut.obj, while
  // "local_hut.obj" would need local_local_hut.obj and finds nothing.
  const Case cases[] = {
      {"models", "hut.obj", "hut"},
      // The export keeps the file name of a name with folders.
      {"models", "trees/hut.obj", "hut"},
      {"textures", "wood.png", "wood"},
      {"models", "wood.png", std::nullopt},
      {"models", "local_hut.obj", std::nullopt},
      {"models", "../hut.obj", std::nullopt},
      {"models", "/etc/passwd", std::nullopt},
      {"../media", "hut.obj", std::nullopt},
      {"", "hut.obj", std::nullopt},
      {"models", "linked.obj", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(readAsset(folders, c.type, c.name), c.content) << c.type << "/" << c.name;

  // An export made before models had their own folder put their files flat.
  const std::vector<SideFileFolder> flat = folders.sideFileFolders("hut.obj");
  ASSERT_EQ(flat.size(), 2u);
  EXPECT_EQ(flat[0].path, (media / "models").string());
  EXPECT_EQ(flat[1].path, (media / "textures").string());
  for (const SideFileFolder& folder : flat) {
    EXPECT_EQ(folder.links, AssetFolderFile::Links::Refuse);
    EXPECT_EQ(folder.layout, SideFileFolder::Layout::ByFileName);
  }
  // The folder's existence is enough, with no file in it: the same object now answers with one
  // folder where it gave two before.
  fs::create_directories(media / "models/local_hut.obj.files/maps");
  const std::vector<SideFileFolder> own = folders.sideFileFolders("hut.obj");
  ASSERT_EQ(own.size(), 1u) << "a model with a folder of its own has no other files";
  EXPECT_EQ(own[0].path, (media / "models/local_hut.obj.files").string());
  EXPECT_EQ(own[0].layout, SideFileFolder::Layout::ByPath);
  EXPECT_EQ(folders.sideFileFolders("HUT.OBJ").size(), 2u) << "another model's folder, by letter case";
}

TEST(LocalAssetFolders, theUsersStoreFollowsTheLinksItsImportsMake) {
  TempDir home;
  // Declared after `home`, the variables are put back before the directory they point into goes
  // away.
  const ScopedEnv homeEnv("HOME", home.path().string());
  const ScopedEnv dataEnv("XDG_DATA_HOME", (home / "data").string());
  const ScopedEnv documentsEnv("XDG_DOCUMENTS_DIR", std::nullopt);
  putFile(home / "Downloads/hut.obj", "hut");
  // Target first, link second. Nothing here makes the store's folder, so it has to exist once
  // getAssetsPath has returned.
  fs::create_symlink(home / "Downloads/hut.obj", fs::path(LocalStorage::getAssetsPath("models")) / "hut.obj");
  const LocalAssetFolders store = LocalAssetFolders::userStore();
  EXPECT_EQ(readAsset(store, "models", "hut.obj"), "hut");
  // The path leads back to the file just read, so it is the name that is turned down, not a
  // missing file.
  EXPECT_EQ(readAsset(store, "models", "../models/hut.obj"), std::nullopt);
  const std::vector<SideFileFolder> sideFiles = store.sideFileFolders("hut.obj");
  ASSERT_EQ(sideFiles.size(), 2u);
  EXPECT_EQ(sideFiles[0].path, LocalStorage::getAssetsPath("models"));
  EXPECT_EQ(sideFiles[1].path, LocalStorage::getAssetsPath("textures"));
  for (const SideFileFolder& folder : sideFiles) EXPECT_EQ(folder.links, AssetFolderFile::Links::FollowLast);
  fs::create_directories(LocalStorage::getSideFilesPath("models", "hut.obj"));
  const std::vector<SideFileFolder> own = store.sideFileFolders("hut.obj");
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0].path, LocalStorage::getSideFilesPath("models", "hut.obj"));
  EXPECT_EQ(own[0].links, AssetFolderFile::Links::FollowLast);
}

// The video player opens its file itself: it is handed the file's path.
TEST(LocalAssetFolders, aVideoIsFoundByPathInTheStoreAndInAnExportedGame) {
  TempDir home;
  const ScopedEnv homeEnv("HOME", home.path().string());
  const ScopedEnv dataEnv("XDG_DATA_HOME", (home / "data").string());
  const ScopedEnv documentsEnv("XDG_DOCUMENTS_DIR", std::nullopt);
  const fs::path stored = fs::path(LocalStorage::getAssetsPath("videos")) / "clip.avi";
  // Four bytes are enough, as only the path is looked up and nothing plays the file.
  putFile(stored, "RIFF");
  TempDir media;
  putFile(media / "videos/local_clip.avi", "RIFF");
  fs::create_symlink(media / "videos/local_clip.avi", media / "videos/local_linked.avi");
  const LocalAssetFolders store = LocalAssetFolders::userStore();
  const LocalAssetFolders exported = LocalAssetFolders::exportedMedia(media.path().string());
  // An empty path stands for "not found". The rows point at the two objects above, which have to
  // outlive the table.
  const struct {
    const LocalAssetFolders* folders;
    const char* name;
    std::string path;
  } cases[] = {
      {&store, "clip.avi", stored.string()},
      {&store, "gone.avi", ""},
      {&store, "../videos/clip.avi", ""},
      {&exported, "clip.avi", (media / "videos/local_clip.avi").string()},
      {&exported, "gone.avi", ""},
      {&exported, "local_clip.avi", ""},
      {&exported, "linked.avi", ""},
      {&exported, "../videos/clip.avi", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.folders->filePath("videos", c.name), c.path) << (c.folders == &store ? "store " : "export ") << c.name;
  }
}

}  // namespace
