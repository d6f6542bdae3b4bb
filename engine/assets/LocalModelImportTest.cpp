// A model imported into the local store with the real model importer: the
// files it names come from its folder, what cannot be a model is refused
// before anything is written, and the user's folder is never changed.
#include "engine/assets/LocalModelImport.h"

#include "testing/FileText.h"
#include "testing/HeadlessOgre.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "testing/TexturedModels.h"
#include "utils/storage/LocalStorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

class LocalModelImportTest : public ::testing::Test {
 protected:
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv configEnv{"XDG_CONFIG_HOME", std::nullopt};
  ScopedEnv documentsEnv{"XDG_DOCUMENTS_DIR", std::nullopt};
  HeadlessOgre ogre;

  fs::path models() const { return home / "Documents/Zorvane3D/Assets/models"; }
  // The fixture's files in a folder of their own.
  fs::path folderOf(const std::string& name, const TexturedModels::Files& files) const {
    const fs::path folder = home / "downloads" / name;
    TexturedModels::write(folder, files);
    return folder;
  }
  // The files of the store's models folder, side-file records included.
  std::vector<std::string> storeFiles() const {
    std::vector<std::string> names;
    if (!fs::exists(models())) return names;
    for (const auto& entry : fs::recursive_directory_iterator(models())) {
      if (!entry.is_directory()) names.push_back(fs::relative(entry.path(), models()).string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(LocalModelImportTest, aModelComesWithTheFilesItNamesFromItsFolderAndNothingElse) {
  TexturedModels::Files figure = TexturedModels::gltfWithDataUris();
  // A buffer named as the extension would guess: never taken.
  figure["figure.bin"] = "not the figure's";
  const struct {
    const char* label;
    TexturedModels::Files files;
    std::string model;
    Names brought;
  } cases[] = {
      {"an OBJ: its library and the library's picture", TexturedModels::objWithLibrary(), "crate.obj",
       {"crate.mtl", "crate.png"}},
      {"a glTF: its buffer and its picture", TexturedModels::gltfWithBuffer(), "spin.gltf", {"spin.bin", "spin.png"}},
      {"a binary glTF whose picture is inside it", TexturedModels::glbWithPicture(), "box.glb", {}},
      {"a glTF whose buffer and picture are data URIs", figure, "figure.gltf", {}},
  };
  for (const bool link : {false, true}) {
    fs::remove_all(home / "Documents");
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (link ? ", linked" : ", copied"));
      const fs::path folder = folderOf(c.model + (link ? "-linked" : ""), c.files);
      const auto before = folderSnapshot(folder);
      const LocalImportOutcome outcome = LocalModelImport::import((folder / c.model).string(), "", nullptr, link);
      EXPECT_EQ(outcome.stored, c.model);
      EXPECT_EQ(outcome.refusal, "");
      EXPECT_EQ(outcome.brought, c.brought);
      EXPECT_EQ(outcome.notes, Names{});
      Names placed = c.brought;
      placed.push_back(c.model);
      for (const std::string& name : placed) {
        const fs::path stored = models() / name;
        EXPECT_EQ(fs::is_symlink(stored), link) << name;
        if (link) EXPECT_EQ(fs::read_symlink(stored), folder / name) << name;
        EXPECT_EQ(readFileText(stored), c.files.at(name)) << name;
      }
      EXPECT_FALSE(fs::exists(models() / "figure.bin"));
      EXPECT_EQ(folderSnapshot(folder), before) << "the user's folder is unchanged";
    }
    // The library lists the models, not what came with them.
    EXPECT_EQ(LocalStorage::listLocalAssets("models"), (Names{"box.glb", "crate.obj", "figure.gltf", "spin.gltf"}));
  }
}

TEST_F(LocalModelImportTest, whatCannotBeTheModelItClaimsIsRefusedWithItsLineAndNothingIsWritten) {
  const std::string glb = TexturedModels::glbWithPicture().at("box.glb");
  const std::string header = std::string("\x00\x10", 2) + "[MeshSerializer_v1.100]\n";
  const struct {
    std::string name;
    std::string bytes;
    std::string refusal;  // "" when it is taken
  } cases[] = {
      {"empty.obj", "", "Empty file"},
      {"half.glb", glb.substr(0, glb.size() / 2), "Not a model that can be read: "},
      {"notes.obj", "# a comment\n# and another\n", "No mesh with a face to draw"},
      {"points.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n", "No mesh with a face to draw"},
      {"empty.md5anim", "", "Empty file"},
      // An animation draws nothing and is fine.
      {"walk.md5anim", "MD5Version 10\n", ""},
      {"empty.mesh", "", "Empty file"},
      {"text.mesh", "mesh\n", "Not an OGRE mesh file"},
      {"ogre.mesh", header, ""},
  };
  const fs::path folder = home / "downloads/bad";
  for (const auto& c : cases) TexturedModels::write(folder, {{c.name, c.bytes}});
  const auto before = folderSnapshot(folder);
  Names taken;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LocalImportOutcome outcome = LocalModelImport::import((folder / c.name).string(), "", nullptr, false);
    if (c.refusal.empty()) {
      EXPECT_EQ(outcome.stored, c.name);
      EXPECT_EQ(outcome.refusal, "");
      taken.push_back(c.name);
    } else {
      EXPECT_EQ(outcome.stored, "");
      EXPECT_EQ(outcome.refusal.rfind(c.refusal, 0), 0u) << outcome.refusal;
      EXPECT_EQ(LocalModelImport::inspect((folder / c.name).string()).refusal, outcome.refusal);
    }
  }
  std::sort(taken.begin(), taken.end());
  EXPECT_EQ(storeFiles(), taken) << "nothing of a refused file is written";
  EXPECT_EQ(folderSnapshot(folder), before);
  // Assimp's own reason says why the half file cannot be read.
  const LocalImportOutcome half = LocalModelImport::import((folder / "half.glb").string(), "", nullptr, false);
  EXPECT_NE(half.refusal.find("file \"half.glb\""), std::string::npos) << half.refusal;
  EXPECT_TRUE(ogre.log().contains("LocalModelImport: Not taking empty.obj as a model: Empty file"));
}

TEST_F(LocalModelImportTest, aModelWhoseFilesAreNotBesideItImportsAndSaysWhatIsMissing) {
  TexturedModels::Files crate = TexturedModels::objWithLibrary();
  crate.erase("crate.mtl");
  const fs::path folder = folderOf("crate", crate);
  const LocalImportOutcome outcome = LocalModelImport::import((folder / "crate.obj").string(), "", nullptr, false);
  EXPECT_EQ(outcome.stored, "crate.obj");
  EXPECT_EQ(outcome.brought, Names{});
  EXPECT_EQ(outcome.notes, Names{"crate.obj names crate.mtl, which is not beside it: the model shows without it"});
  EXPECT_EQ(LocalModelImport::inspect((folder / "crate.obj").string()).note,
            "crate.obj names crate.mtl, which is not beside it: the model shows without it");

  // The library there, its picture not: the library names it.
  TexturedModels::Files withoutPicture = TexturedModels::objWithLibrary("barrel");
  withoutPicture.erase("barrel.png");
  const fs::path barrel = folderOf("barrel", withoutPicture);
  const LocalModelImport::Inspection inspection = LocalModelImport::inspect((barrel / "barrel.obj").string());
  EXPECT_EQ(inspection.refusal, "");
  EXPECT_EQ(inspection.note,
            "Comes with barrel.mtl.\nbarrel.mtl names barrel.png, which is not beside it: the model shows without it");
  const LocalImportOutcome imported = LocalModelImport::import((barrel / "barrel.obj").string(), "", nullptr, true);
  EXPECT_EQ(imported.brought, Names{"barrel.mtl"});
  EXPECT_EQ(imported.withBrought(), " with barrel.mtl");
  EXPECT_EQ(imported.notes,
            Names{"barrel.mtl names barrel.png, which is not beside it: the model shows without it"});
}

TEST_F(LocalModelImportTest, aSecondModelSharesTheSameFilesAndKeepsWhatIsThereUnderItsNames) {
  const fs::path first = folderOf("first", TexturedModels::objWithLibrary());
  TexturedModels::Files other = TexturedModels::objWithLibrary();
  other["crate.mtl"] += "# another library of the same name\n";
  const fs::path second = folderOf("second", other);
  ASSERT_EQ(LocalModelImport::import((first / "crate.obj").string(), "", nullptr, false).stored, "crate.obj");
  const LocalImportOutcome outcome = LocalModelImport::import((second / "crate.obj").string(), "", nullptr, false);
  EXPECT_EQ(outcome.stored, "crate (2).obj");
  EXPECT_EQ(outcome.brought, Names{"crate.png"});
  EXPECT_EQ(outcome.notes, Names{"crate.mtl does not come with crate.obj: a different file of that name is in your "
                                 "models, and the one there is kept"});
  EXPECT_EQ(readFileText(models() / "crate.mtl"), TexturedModels::objWithLibrary().at("crate.mtl"));

  // Bytes alone have no folder: what they name is missing.
  const std::string obj = TexturedModels::objWithLibrary("loose").at("loose.obj");
  const std::vector<std::uint8_t> bytes(obj.begin(), obj.end());
  const LocalImportOutcome loose = LocalModelImport::import("", "loose.obj", &bytes, true);
  EXPECT_EQ(loose.stored, "loose.obj");
  EXPECT_EQ(loose.notes, Names{"loose.obj names loose.mtl, which is not beside it: the model shows without it"});
  EXPECT_FALSE(fs::is_symlink(models() / "loose.obj"));
}

TEST_F(LocalModelImportTest, namesThatLeadOutsideAndFilesThatAreNoRegularOnesDoNotComeAndNothingWaits) {
  TexturedModels::Files files = TexturedModels::objWithLibrary("hut");
  files["hut.obj"] = "mtllib ../up.mtl\nmtllib /etc/other.mtl\nmtllib notes.txt\n" + files["hut.obj"];
  files.erase("hut.png");
  const fs::path folder = folderOf("hut", files);
  // A pipe where the library's picture should be: never opened.
  ASSERT_EQ(::mkfifo((folder / "hut.png").c_str(), 0600), 0);
  const Names named = {"hut.obj names ../up.mtl, which does not come with it: it leads outside the asset folders",
                       "hut.obj names /etc/other.mtl, which does not come with it: it leads outside the asset folders",
                       "hut.obj names notes.txt, which does not come with it: its extension is not an asset file's"};
  const LocalModelImport::Inspection inspection = LocalModelImport::inspect((folder / "hut.obj").string());
  EXPECT_EQ(inspection.note, "Comes with hut.mtl.\n" + named[0] + "\n" + named[1] + "\n" + named[2] +
                                 "\nhut.png does not come with hut.obj: it is no regular file");
  const LocalImportOutcome outcome = LocalModelImport::import((folder / "hut.obj").string(), "", nullptr, false);
  EXPECT_EQ(outcome.brought, Names{"hut.mtl"});
  Names notes = named;
  notes.push_back("hut.png does not come with hut.obj: it is no regular file within the 100 MB import limit");
  EXPECT_EQ(outcome.notes, notes);
  EXPECT_EQ(storeFiles(), (Names{"hut.mtl", "hut.obj", "sidefiles/hut.obj"}));
}
