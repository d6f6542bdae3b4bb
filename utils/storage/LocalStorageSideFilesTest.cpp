// A model's side files in the local store: brought beside it (linked or
// copied), shared with the same file, never replacing another, recorded so
// that the listing hides them and the model's delete takes only its own.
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
  // What the store holds under `name`: the link's target, or the bytes.
  std::string stored(const std::string& name) const {
    const fs::path path = models() / name;
    if (fs::is_symlink(path)) return "-> " + fs::read_symlink(path).string();
    return fs::exists(path) ? readFileText(path) : "(none)";
  }
};

}  // namespace

TEST_F(LocalStorageSideFiles, eachFileIsPlacedSharedKeptMissingOrRefusedAndOnlyWhatWasBroughtIsRecorded) {
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "link" : "copy");
    fs::remove_all(home / "Documents");
    const fs::path source = home / (link ? "linked" : "copied");
    writeFileText(source / "crate.mtl", "newmtl wood");
    writeFileText(source / "crate.png", "red and green");
    writeFileText(source / "same.png", "as in the store");
    writeFileText(source / "clash.png", "the user's new one");
    writeFileText(source / "revived.png", "back again");
    fs::create_directories(source / "folder.png");
    ASSERT_EQ(::mkfifo((source / "pipe.png").c_str(), 0600), 0);
    writeFileText(models() / "crate.obj", "the model");
    writeFileText(models() / "same.png", "as in the store");
    writeFileText(models() / "clash.png", "already there");
    fs::create_symlink(home / "gone.png", models() / "revived.png");
    const auto userFiles = folderSnapshot(source);

    const auto outcomes = LocalStorage::importSideFiles(
        "models", "crate.obj", source.string(),
        {"crate.mtl", "crate.png", "crate.mtl", "same.png", "clash.png", "gone.bin", "folder.png", "pipe.png",
         "a/b.png", "line\n.png", "revived.png"},
        link);

    EXPECT_EQ(outcomes.size(), 10u) << "each name once";
    EXPECT_EQ(placements(outcomes), (std::map<std::string, Placement>{
                                        {"crate.mtl", Placement::Placed},
                                        {"crate.png", Placement::Placed},
                                        {"same.png", Placement::Shared},
                                        {"clash.png", Placement::Kept},
                                        {"gone.bin", Placement::Missing},
                                        {"folder.png", Placement::Refused},
                                        {"pipe.png", Placement::Refused},
                                        {"a/b.png", Placement::Refused},
                                        {"line\n.png", Placement::Refused},
                                        {"revived.png", Placement::Placed},
                                    }));
    for (const char* name : {"crate.mtl", "crate.png", "revived.png"}) {
      EXPECT_EQ(stored(name), link ? "-> " + (source / name).string() : readFileText(source / name)) << name;
    }
    EXPECT_EQ(stored("clash.png"), "already there") << "nothing of the user's is replaced";
    EXPECT_EQ(stored("same.png"), "as in the store");
    // The shared file stands on its own: it is not this model's to delete.
    EXPECT_EQ(LocalStorage::recordedSideFiles("models", "crate.obj"),
              (std::vector<std::string>{"crate.mtl", "crate.png", "revived.png"}));
    EXPECT_EQ(LocalStorage::listLocalAssets("models"), (std::vector<std::string>{"clash.png", "crate.obj", "same.png"}));
    EXPECT_EQ(folderSnapshot(source), userFiles) << "the user's folder is unchanged";
  }
}

TEST_F(LocalStorageSideFiles, aDeleteTakesTheSideFilesOnlyItsModelBroughtAndNeverWhatALinkPointsTo) {
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "link" : "copy");
    fs::remove_all(home / "Documents");
    const fs::path first = home / (link ? "first-linked" : "first");
    const fs::path second = home / (link ? "second-linked" : "second");
    writeFileText(first / "crate.mtl", "newmtl wood");
    writeFileText(first / "crate.png", "red and green");
    writeFileText(second / "crate.mtl", "newmtl stone");
    writeFileText(second / "crate.png", "red and green");
    const auto userFiles = folderSnapshot(home / (link ? "first-linked" : "first"));
    for (const char* model : {"crate.obj", "crate (2).obj", "crate (3).obj"}) writeFileText(models() / model, "model");

    LocalStorage::importSideFiles("models", "crate.obj", first.string(), {"crate.mtl", "crate.png"}, link);
    // The same picture from elsewhere, and the same folder again: shared;
    // another library under the same name: kept.
    EXPECT_EQ(placements(LocalStorage::importSideFiles("models", "crate (2).obj", second.string(),
                                                       {"crate.mtl", "crate.png"}, false)),
              (std::map<std::string, Placement>{{"crate.mtl", Placement::Kept}, {"crate.png", Placement::Shared}}));
    EXPECT_EQ(placements(LocalStorage::importSideFiles("models", "crate (3).obj", first.string(), {"crate.png"}, link)),
              (std::map<std::string, Placement>{{"crate.png", Placement::Shared}}));
    EXPECT_EQ(LocalStorage::recordedSideFiles("models", "crate (2).obj"), std::vector<std::string>{"crate.png"});

    ASSERT_TRUE(LocalStorage::deleteLocalAsset("models", "crate.obj"));
    EXPECT_EQ(stored("crate.mtl"), "(none)") << "only the first model used it";
    EXPECT_NE(stored("crate.png"), "(none)") << "the others' records name it";
    ASSERT_TRUE(LocalStorage::deleteLocalAsset("models", "crate (2).obj"));
    EXPECT_NE(stored("crate.png"), "(none)");
    ASSERT_TRUE(LocalStorage::deleteLocalAsset("models", "crate (3).obj"));
    EXPECT_EQ(stored("crate.png"), "(none)") << "its last user is gone";
    EXPECT_EQ(LocalStorage::listLocalAssets("models"), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(models() / "sidefiles/crate.obj"));
    EXPECT_EQ(folderSnapshot(first), userFiles) << "a link's target stays";
  }
}

TEST_F(LocalStorageSideFiles, aModelWithoutARecordDeletesOnlyItselfAndARecordNeverLeadsOutside) {
  writeFileText(models() / "old.obj", "imported before side files came along");
  writeFileText(models() / "old.mtl", "its library, put there by hand");
  writeFileText(models() / "tampered.obj", "model");
  writeFileText(home / "Documents/Zorvane3D/Assets/victim.png", "outside the folder");
  writeFileText(home / "victim.png", "the user's");
  writeFileText(models() / "sidefiles/tampered.obj", "../victim.png\n" + (home / "victim.png").string() + "\nold.mtl\n");
  // Only names an asset may have count; a file of the same name elsewhere is no record.
  EXPECT_EQ(LocalStorage::recordedSideFiles("models", "tampered.obj"), std::vector<std::string>{"old.mtl"});

  ASSERT_TRUE(LocalStorage::deleteLocalAsset("models", "old.obj"));
  EXPECT_TRUE(fs::exists(models() / "old.mtl"));
  ASSERT_TRUE(LocalStorage::deleteLocalAsset("models", "tampered.obj"));
  EXPECT_FALSE(fs::exists(models() / "old.mtl"));
  EXPECT_EQ(readFileText(home / "Documents/Zorvane3D/Assets/victim.png"), "outside the folder");
  EXPECT_EQ(readFileText(home / "victim.png"), "the user's");
}

TEST_F(LocalStorageSideFiles, aRecordThatCannotBeWrittenPlacesNothingAndSaysWhy) {
  const fs::path source = home / "dl";
  writeFileText(source / "crate.mtl", "newmtl wood");
  writeFileText(source / "same.png", "same");
  writeFileText(models() / "crate.obj", "model");
  writeFileText(models() / "same.png", "same");
  // A file where the records' folder would be.
  writeFileText(models() / "sidefiles", "in the way");

  const auto outcomes =
      LocalStorage::importSideFiles("models", "crate.obj", source.string(), {"crate.mtl", "same.png", "gone.bin"}, false);
  EXPECT_EQ(placements(outcomes), (std::map<std::string, Placement>{{"crate.mtl", Placement::Failed},
                                                                    {"same.png", Placement::Shared},
                                                                    {"gone.bin", Placement::Missing}}));
  EXPECT_EQ(outcomes[0].reason.rfind("the store cannot record it (cannot create ", 0), 0u) << outcomes[0].reason;
  EXPECT_FALSE(fs::exists(models() / "crate.mtl")) << "nothing placed without its record";
  EXPECT_TRUE(ogre.log().contains("LocalStorage::importSideFiles: cannot record the side files of crate.obj: cannot create "));

  // Without a store nothing is placed either.
  EXPECT_EQ(placements(LocalStorage::importSideFiles("models", "../crate.obj", source.string(), {"crate.mtl"}, false)),
            (std::map<std::string, Placement>{{"crate.mtl", Placement::Failed}}));
}
