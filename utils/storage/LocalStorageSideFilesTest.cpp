// A model's side files in the local store: brought into the model's own
// folder under the paths the model gives them (linked or copied), never
// another model's; the model's delete takes its folder. Models imported
// before kept theirs flat, recorded: their deletes still take only those.
#include "utils/storage/LocalStorage.h"

#include "testing/FileText.h"
#include "testing/HeadlessOgre.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <sys/stat.h>

using namespace Zorvane3D;
namespace fs = std::filesystem;
using namespace Zorvane3D::Testing;
using Placement = LocalStorage::SideFilePlacement;

namespace {

class LocalStorageSideFiles : public ::testing::Test {
 protected:
  Testing::TempDir home;
  Testing::ScopedEnv homeEnv{"HOME", home.path().string()};
  Testing::ScopedEnv configEnv{"XDG_CONFIG_HOME", std::nullopt};
  Testing::ScopedEnv documentsEnv{"XDG_DOCUMENTS_DIR", std::nullopt};
  Testing::HeadlessOgre ogre;

  fs::path models() const { return home / "Documents/Zorvane3D/Assets/models"; }

  static std::map<std::string, Placement> placements(const std::vector<LocalStorage::SideFileOutcome>& outcomes) {
    std::map<std::string, Placement> found;
    for (const auto& outcome : outcomes) found[outcome.name] = outcome.placement;
    return found;
  }
  // What the store holds at `path` below the models: the link's target, or
  // the bytes.
  std::string stored(const std::string& path) const {
    const fs::path file = models() / path;
    if (fs::is_symlink(file)) return "-> " + fs::read_symlink(file).string();
    return fs::exists(file) ? readFileText(file) : "(none)";
  }
};

}  // namespace

TEST_F(LocalStorageSideFiles, eachFileIsPlacedInTheModelsOwnFolderUnderItsPathOrSaidMissingOrRefused) {
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "link" : "copy");
    fs::remove_all(home / "Documents");
    const fs::path source = home / (link ? "linked" : "copied");
    writeFileText(source / "crate.mtl", "newmtl wood");
    writeFileText(source / "textures/base.png", "red and green");
    writeFileText(source / "texture.png", "the user's new one");
    fs::create_directories(source / "folder.png");
    ASSERT_EQ(::mkfifo((source / "pipe.png").c_str(), 0600), 0);
    writeFileText(home / "outside.png", "beside the user's folder");
    writeFileText(models() / "crate.obj", "the model");
    // Another model's file of the same name stays its own.
    writeFileText(models() / "texture.png", "already there");
    // What an earlier model of this name left is not this one's.
    writeFileText(models() / "crate.obj.files/old.png", "left behind");
    const auto userFiles = folderSnapshot(source);

    const auto outcomes = LocalStorage::importSideFiles(
        "models", "crate.obj", source.string(),
        {"crate.mtl", "textures/base.png", "crate.mtl", "texture.png", "gone.bin", "folder.png", "pipe.png",
         "line\n.png", "../outside.png", "maps/"},
        link);

    EXPECT_EQ(outcomes.size(), 9u) << "each path once";
    EXPECT_EQ(placements(outcomes), (std::map<std::string, Placement>{
                                        {"crate.mtl", Placement::Placed},
                                        {"textures/base.png", Placement::Placed},
                                        {"texture.png", Placement::Placed},
                                        {"gone.bin", Placement::Missing},
                                        {"folder.png", Placement::Refused},
                                        {"pipe.png", Placement::Refused},
                                        {"line\n.png", Placement::Refused},
                                        {"../outside.png", Placement::Refused},
                                        {"maps/", Placement::Refused},
                                    }));
    for (const char* path : {"crate.mtl", "textures/base.png", "texture.png"}) {
      EXPECT_EQ(stored(std::string("crate.obj.files/") + path),
                link ? "-> " + (source / path).string() : readFileText(source / path))
          << path;
    }
    EXPECT_EQ(stored("texture.png"), "already there") << "nothing of another model's is replaced";
    EXPECT_EQ(stored("crate.obj.files/old.png"), "(none)");
    EXPECT_EQ(LocalStorage::getSideFilesPath("models", "crate.obj"), (models() / "crate.obj.files").string());
    EXPECT_EQ(LocalStorage::listLocalAssets("models"), (std::vector<std::string>{"crate.obj", "texture.png"}));
    EXPECT_EQ(folderSnapshot(source), userFiles) << "the user's folder is unchanged";
    for (const auto& entry : fs::directory_iterator(models())) {
      EXPECT_NE(entry.path().filename().string().front(), '.') << "a folder filled aside is left: " << entry.path();
    }
  }
}

TEST_F(LocalStorageSideFiles, twoModelsFilesOfOneNameAreTwoFilesAndEachGoesWithItsOwnModelsDelete) {
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "link" : "copy");
    fs::remove_all(home / "Documents");
    const fs::path first = home / (link ? "first-linked" : "first");
    const fs::path second = home / (link ? "second-linked" : "second");
    writeFileText(first / "materials.mtl", "newmtl wood");
    writeFileText(first / "texture.png", "red and green");
    writeFileText(second / "materials.mtl", "newmtl stone");
    writeFileText(second / "texture.png", "blue and yellow");
    const auto userFiles = folderSnapshot(first);
    for (const char* model : {"chair.obj", "table.obj"}) writeFileText(models() / model, "model");

    for (const auto& [model, folder] : {std::pair{"chair.obj", first}, std::pair{"table.obj", second}}) {
      EXPECT_EQ(placements(LocalStorage::importSideFiles("models", model, folder.string(),
                                                         {"materials.mtl", "texture.png"}, link)),
                (std::map<std::string, Placement>{{"materials.mtl", Placement::Placed},
                                                  {"texture.png", Placement::Placed}}))
          << model;
    }
    EXPECT_EQ(stored("table.obj.files/texture.png"), link ? "-> " + (second / "texture.png").string() : "blue and yellow");

    ASSERT_TRUE(LocalStorage::deleteLocalAsset("models", "chair.obj"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(models() / "chair.obj.files")));
    EXPECT_EQ(stored("table.obj.files/texture.png"), link ? "-> " + (second / "texture.png").string() : "blue and yellow");
    EXPECT_EQ(LocalStorage::listLocalAssets("models"), std::vector<std::string>{"table.obj"});
    EXPECT_EQ(folderSnapshot(first), userFiles) << "a link's target stays";
  }
}

TEST_F(LocalStorageSideFiles, aModelsOwnFolderIsMadeEvenWhenNothingComesAndNeverWithoutAStore) {
  writeFileText(models() / "crate.obj", "model");
  EXPECT_EQ(placements(LocalStorage::importSideFiles("models", "crate.obj", (home / "nowhere").string(),
                                                     {"crate.mtl"}, false)),
            (std::map<std::string, Placement>{{"crate.mtl", Placement::Missing}}));
  EXPECT_TRUE(fs::is_directory(models() / "crate.obj.files"));
  EXPECT_TRUE(fs::is_empty(models() / "crate.obj.files"));

  EXPECT_EQ(placements(LocalStorage::importSideFiles("models", "../crate.obj", (home / "nowhere").string(),
                                                     {"crate.mtl"}, false)),
            (std::map<std::string, Placement>{{"crate.mtl", Placement::Failed}}));
  EXPECT_EQ(LocalStorage::getSideFilesPath("models", "../crate.obj"), "");
}

TEST_F(LocalStorageSideFiles, aModelWithoutARecordDeletesOnlyItselfAndARecordNeverLeadsOutside) {
  writeFileText(models() / "old.obj", "imported before side files came along");
  writeFileText(models() / "old.mtl", "its library, put there by hand");
  writeFileText(models() / "tampered.obj", "model");
  writeFileText(home / "Documents/Zorvane3D/Assets/victim.png", "outside the folder");
  writeFileText(home / "victim.png", "the user's");
  writeFileText(models() / "sidefiles/tampered.obj", "../victim.png\n" + (home / "victim.png").string() + "\nold.mtl\n");
  EXPECT_EQ(LocalStorage::listLocalAssets("models"), (std::vector<std::string>{"old.obj", "tampered.obj"}))
      << "a recorded side file is no asset of its own";
  ASSERT_TRUE(LocalStorage::deleteLocalAsset("models", "old.obj"));
  EXPECT_TRUE(fs::exists(models() / "old.mtl"));
  ASSERT_TRUE(LocalStorage::deleteLocalAsset("models", "tampered.obj"));
  EXPECT_FALSE(fs::exists(models() / "old.mtl"));
  EXPECT_EQ(readFileText(home / "Documents/Zorvane3D/Assets/victim.png"), "outside the folder");
  EXPECT_EQ(readFileText(home / "victim.png"), "the user's");
}
