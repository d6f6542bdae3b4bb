// A model imported into the local store with the real model importer: the
// files it names come from its folder, under the paths it gives them, into
// a folder of the model's own; what cannot be a model is refused before
// anything is written, and the user's folder is never changed.
#include "engine/assets/LocalModelImport.h"

#include "engine/models/ModelPictureFixtures.h"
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

// Runs the importer against a store inside a temporary home, with source folders under "downloads"
// beside it, so a test can compare both sides after an import.
class LocalModelImportTest : public ::testing::Test {
 protected:
  // The order of these members matters: homeEnv's initializer uses `home`, and the later ones are
  // constructed once HOME is redirected. They are destroyed in reverse, so the directory goes
  // last.
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv configEnv{"XDG_CONFIG_HOME", std::nullopt};
  ScopedEnv documentsEnv{"XDG_DOCUMENTS_DIR", std::nullopt};
  HeadlessOgre ogre;

  // Spelled out rather than asked of LocalStorage, so the tests also pin where the store lies
  // under HOME.
  fs::path models() const { return home / "Documents/Zorvane3D/Assets/models"; }
  // The fixture's files in a folder of their own.
  fs::path folderOf(const std::string& name, const TexturedModels::Files& files) const {
    // Outside the store, so what an import writes and what it was given never share a folder.
    const fs::path folder = home / "downloads" / name;
    TexturedModels::write(folder, files);
    return folder;
  }
  // Where the store keeps what came with `model`.
  fs::path ownFolder(const std::string& model) const { return LocalStorage::getSideFilesPath("models", model); }
  // The files of the store's models folder, side-file records included.
  std::vector<std::string> storeFiles() const {
    // Paths are relative to the models folder, as in "hut.obj.files/hut.mtl". A store not made yet
    // gives an empty list, since the iterator would throw on a missing folder. The sort is needed
    // because directory order is unspecified.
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

// Runs each kind of model through a copying and a linking import, then compares the store with the
// source folder file by file.
TEST_F(LocalModelImportTest, aModelComesWithTheFilesItNamesFromItsFolderAndNothingElse) {
  TexturedModels::Files figure = TexturedModels::gltfWithDataUris();
  // A buffer named as the extension would guess: never taken.
  figure["figure.bin"] = "not the figure's";
  // `brought` holds the paths under which the files are looked for and stored, in the order the
  // import reports them. For the shelf, "C:\Users\me\wood.png" becomes "wood.png".
  const struct {
    const char* label;
    TexturedModels::Files files;
    std::string model;
    Names brought;
  } cases[] = {
      {"an OBJ: its library and the library's picture", TexturedModels::objWithLibrary(), "crate.obj",
       {"crate.mtl", "crate.png"}},
      {"a glTF: its buffer and its picture", TexturedModels::gltfWithBuffer(), "spin.gltf", {"spin.bin", "spin.png"}},
      {"a glTF as model sites lay it out", TexturedModels::gltfInFolders(), "scene.gltf",
       {"buffers/scene.bin", "textures/base.png"}},
      {"an OBJ whose library names a picture in a folder",
       TexturedModels::objNamingPicture("floor", "floor.mtl", "maps/wood.png", "maps/wood.png"), "floor.obj",
       {"floor.mtl", "maps/wood.png"}},
      {"an OBJ whose library names another machine's path",
       TexturedModels::objNamingPicture("shelf", "shelf.mtl", "C:\\Users\\me\\wood.png", "wood.png"), "shelf.obj",
       {"shelf.mtl", "wood.png"}},
      {"a binary glTF whose picture is inside it", TexturedModels::glbWithPicture(), "box.glb", {}},
      {"a glTF whose buffer and picture are data URIs", figure, "figure.gltf", {}},
  };
  for (const bool link : {false, true}) {
    // Empties the store between the passes. With the copied models still there, their names would
    // be taken and `stored` could not equal c.model again.
    fs::remove_all(home / "Documents");
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (link ? ", linked" : ", copied"));
      // The linked pass gets folders of its own, such as "crate.obj-linked", apart from those of
      // the copied pass.
      const fs::path folder = folderOf(c.model + (link ? "-linked" : ""), c.files);
      const auto before = folderSnapshot(folder);
      const LocalImportOutcome outcome = LocalModelImport::import((folder / c.model).string(), "", nullptr, link);
      EXPECT_EQ(outcome.stored, c.model);
      EXPECT_EQ(outcome.refusal, "");
      EXPECT_EQ(outcome.brought, c.brought);
      EXPECT_EQ(outcome.notes, Names{});
      // Pairs each file's path in the source folder with its place in the store: the model
      // directly in the models folder, the rest under its own folder. The first half serves both
      // as link target and as key into c.files.
      std::vector<std::pair<std::string, fs::path>> placed = {{c.model, models() / c.model}};
      for (const std::string& path : c.brought) placed.emplace_back(path, ownFolder(c.model) / path);
      for (const auto& [name, stored] : placed) {
        EXPECT_EQ(fs::is_symlink(stored), link) << name;
        if (link) {
          // read_symlink gives the target as written in the link, so this also requires an
          // absolute path to the user's file.
          EXPECT_EQ(fs::read_symlink(stored), folder / name) << name;
        }
        // Reading follows a link, so one check covers both passes.
        EXPECT_EQ(readFileText(stored), c.files.at(name)) << name;
      }
      // With no named paths the import does not call importSideFiles at all, which is why box.glb
      // and figure.gltf leave no folder behind.
      EXPECT_EQ(fs::exists(ownFolder(c.model)), !c.brought.empty()) << "a model naming nothing needs no folder";
      EXPECT_FALSE(fs::exists(ownFolder("figure.gltf") / "figure.bin"));
      EXPECT_EQ(folderSnapshot(folder), before) << "the user's folder is unchanged";
    }
    // The library lists the models, not what came with them.
    EXPECT_EQ(LocalStorage::listLocalAssets("models"), (Names{"box.glb", "crate.obj", "figure.gltf", "floor.obj",
                                                              "scene.gltf", "shelf.obj", "spin.gltf"}));
  }
}

// Puts good and bad files through the same import, so that the store's final content shows both
// that the bad ones left nothing and that the good ones arrived.
TEST_F(LocalModelImportTest, whatCannotBeTheModelItClaimsIsRefusedWithItsLineAndNothingIsWritten) {
  const std::string glb = TexturedModels::glbWithPicture().at("box.glb");
  // The length is given because the first byte is zero, where a plain literal would end. Two id
  // bytes and the version line make 26 bytes, above the 18 that isOgreMesh has to exceed.
  const std::string header = std::string("\x00\x10", 2) + "[MeshSerializer_v1.100]\n";
  // Emptiness is judged before the extension, so even an empty .md5anim is refused. points.obj has
  // three vertices but no face. For half.glb only the start of the sentence is listed, as the
  // importer's reason follows it.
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
  // All files are written before the snapshot, which then has to hold for every import and
  // inspection below.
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
      // rfind from position 0 can match only at the start, so this is a "begins with" test.
      EXPECT_EQ(outcome.refusal.rfind(c.refusal, 0), 0u) << outcome.refusal;
      // Both calls judge the file through chosenModel, so the dialog and the import give the same
      // sentence.
      EXPECT_EQ(LocalModelImport::inspect((folder / c.name).string()).refusal, outcome.refusal);
    }
  }
  // The table takes walk.md5anim before ogre.mesh, while storeFiles returns sorted names.
  std::sort(taken.begin(), taken.end());
  EXPECT_EQ(storeFiles(), taken) << "nothing of a refused file is written";
  EXPECT_EQ(folderSnapshot(folder), before);
  // Assimp's own reason says why the half file cannot be read.
  const LocalImportOutcome half = LocalModelImport::import((folder / "half.glb").string(), "", nullptr, false);
  EXPECT_NE(half.refusal.find("file \"half.glb\""), std::string::npos) << half.refusal;
  // chosenModel logs each refusal with the model's name, in addition to returning it.
  EXPECT_TRUE(ogre.log().contains("LocalModelImport: Not taking empty.obj as a model: Empty file"));
}

TEST_F(LocalModelImportTest, aModelWhoseFilesAreNotBesideItImportsAndSaysWhatIsMissing) {
  TexturedModels::Files crate = TexturedModels::objWithLibrary();
  // crate.png stays in the folder, yet it is not brought: only the library names it, and without
  // the library nothing leads to it.
  crate.erase("crate.mtl");
  const fs::path folder = folderOf("crate", crate);
  const LocalImportOutcome outcome = LocalModelImport::import((folder / "crate.obj").string(), "", nullptr, false);
  EXPECT_EQ(outcome.stored, "crate.obj");
  EXPECT_EQ(outcome.brought, Names{});
  EXPECT_EQ(outcome.notes, Names{"crate.obj names crate.mtl, which is not beside it: the model shows without it"});
  // With nothing found beside the model there is no "Comes with" line, and the note is the bare
  // sentence.
  EXPECT_EQ(LocalModelImport::inspect((folder / "crate.obj").string()).note,
            "crate.obj names crate.mtl, which is not beside it: the model shows without it");

  // The library there, its picture not: the library names it.
  TexturedModels::Files withoutPicture = TexturedModels::objWithLibrary("barrel");
  withoutPicture.erase("barrel.png");
  const fs::path barrel = folderOf("barrel", withoutPicture);
  const LocalModelImport::Inspection inspection = LocalModelImport::inspect((barrel / "barrel.obj").string());
  EXPECT_EQ(inspection.refusal, "");
  // The second sentence begins with barrel.mtl because a note names the file that holds the
  // reference, not the model. The lines are joined by a newline, with none at the end.
  EXPECT_EQ(inspection.note,
            "Comes with barrel.mtl.\nbarrel.mtl names barrel.png, which is not beside it: the model shows without it");
  const LocalImportOutcome imported = LocalModelImport::import((barrel / "barrel.obj").string(), "", nullptr, true);
  EXPECT_EQ(imported.brought, Names{"barrel.mtl"});
  EXPECT_EQ(imported.withBrought(), " with barrel.mtl");
  // One sentence, although the picture is both a file that did not come and a picture that cannot
  // be shown: notePictures passes over those marked as not beside the model.
  EXPECT_EQ(imported.notes,
            Names{"barrel.mtl names barrel.png, which is not beside it: the model shows without it"});
}

// The models share side-file names but not picture colours, so the stored bytes tell whose picture
// each folder holds.
TEST_F(LocalModelImportTest, twoModelsFilesOfOneNameAreEachTheirOwnWhateverTheirNamesCase) {
  const fs::path first = folderOf("first", TexturedModels::objNamingPicture("chair", "materials.mtl", "texture.png",
                                                                            "texture.png", TexturedModels::kRedGreen));
  const fs::path second = folderOf("second", TexturedModels::objNamingPicture("table", "materials.mtl", "texture.png",
                                                                              "texture.png", TexturedModels::kBlueMagenta));
  TexturedModels::Files shouted =
      TexturedModels::objNamingPicture("CHAIR", "MATERIALS.MTL", "TEXTURE.PNG", "TEXTURE.PNG", TexturedModels::kBlueMagenta);
  // The fixture writes the extension in lower case. The entry is copied under the new key before
  // the old one is erased, leaving a model whose name differs from chair.obj by letter case alone.
  shouted["CHAIR.OBJ"] = shouted.at("CHAIR.obj");
  shouted.erase("CHAIR.obj");
  const fs::path upper = folderOf("upper", shouted);
  for (const auto& [folder, model] : {std::pair{first, "chair.obj"}, std::pair{second, "table.obj"},
                                      std::pair{upper, "CHAIR.OBJ"}}) {
    const LocalImportOutcome outcome = LocalModelImport::import((folder / model).string(), "", nullptr, false);
    EXPECT_EQ(outcome.stored, model);
    EXPECT_EQ(outcome.notes, Names{}) << model;
    // The library and its picture.
    EXPECT_EQ(outcome.brought.size(), 2u) << model;
  }
  // If the models shared one folder, a later texture.png could stand in for this one and the
  // colours would differ.
  EXPECT_EQ(readFileText(ownFolder("chair.obj") / "texture.png"), TexturedModels::picturePng(TexturedModels::kRedGreen));
  EXPECT_EQ(readFileText(ownFolder("table.obj") / "texture.png"),
            TexturedModels::picturePng(TexturedModels::kBlueMagenta));
  EXPECT_EQ(readFileText(ownFolder("CHAIR.OBJ") / "TEXTURE.PNG"),
            TexturedModels::picturePng(TexturedModels::kBlueMagenta));
  // Capitals sort before small letters here, so CHAIR.OBJ leads.
  EXPECT_EQ(LocalStorage::listLocalAssets("models"), (Names{"CHAIR.OBJ", "chair.obj", "table.obj"}));

  // Bytes alone have no folder: what they name is missing.
  const std::string obj = TexturedModels::objWithLibrary("loose").at("loose.obj");
  const std::vector<std::uint8_t> bytes(obj.begin(), obj.end());
  // Linking is asked for, but without a source path there is nothing to link to, so the import
  // stores a copy. Only the library is noted: it cannot be read, so the picture it names stays
  // unknown.
  const LocalImportOutcome loose = LocalModelImport::import("", "loose.obj", &bytes, true);
  EXPECT_EQ(loose.stored, "loose.obj");
  EXPECT_EQ(loose.notes, Names{"loose.obj names loose.mtl, which is not beside it: the model shows without it"});
  EXPECT_FALSE(fs::is_symlink(models() / "loose.obj"));
}

// Covers the ways a named file is kept out: by its name, by its absence and by what it is on disk.
TEST_F(LocalModelImportTest, namesThatLeadOutsideAndFilesThatAreNoRegularOnesDoNotComeAndNothingWaits) {
  TexturedModels::Files files = TexturedModels::objWithLibrary("hut");
  // The added lines come first, so they are judged before the model's own library. "../up.mtl" and
  // "notes.txt" are refused by name, while "/etc/other.mtl" is reduced to "other.mtl" and looked
  // for.
  files["hut.obj"] = "mtllib ../up.mtl\nmtllib /etc/other.mtl\nmtllib notes.txt\n" + files["hut.obj"];
  // mkfifo fails on a name that exists, so the real picture makes way. Opening a pipe that has no
  // writer would block, and the test would hang rather than fail.
  files.erase("hut.png");
  const fs::path folder = folderOf("hut", files);
  // A pipe where the library's picture should be: never opened.
  ASSERT_EQ(::mkfifo((folder / "hut.png").c_str(), 0600), 0);
  // Another machine's path is looked for beside the model by its file name.
  const Names named = {"hut.obj names ../up.mtl, which does not come with it: it leads outside the asset folders",
                       "hut.obj names notes.txt, which does not come with it: its extension is not an asset file's"};
  // The sentence shows the name as the model gives it, although the lookup was for "other.mtl".
  const std::string missing = "hut.obj names /etc/other.mtl, which is not beside it: the model shows without it";
  const LocalModelImport::Inspection inspection = LocalModelImport::inspect((folder / "hut.obj").string());
  // Names refused outright come before the files looked for, because NamedByPath notes them while
  // it is being built. The "Comes with" line is put in front last.
  EXPECT_EQ(inspection.note, "Comes with hut.mtl.\n" + named[0] + "\n" + named[1] + "\n" + missing +
                                 "\nhut.png does not come with hut.obj: it is no regular file");
  const LocalImportOutcome outcome = LocalModelImport::import((folder / "hut.obj").string(), "", nullptr, false);
  EXPECT_EQ(outcome.brought, Names{"hut.mtl"});
  Names notes = named;
  notes.push_back(missing);
  // The import passes on the reason importSideFiles gives, which is worded differently from
  // inspect's own "it is no regular file".
  notes.push_back("hut.png does not come with hut.obj: it is no regular file within the 100 MB import limit");
  EXPECT_EQ(outcome.notes, notes);
  // The pipe leaves no entry in the model's folder.
  EXPECT_EQ(storeFiles(), (Names{"hut.obj", "hut.obj.files/hut.mtl"}));
}

// These pictures are found, unlike those in the tests above, and fail only when the stored model
// is read again to see what it would show.
TEST_F(LocalModelImportTest, aPictureThatCannotBeDecodedIsSaidByNameAndWhy) {
  const std::string glb = TexturedModels::glbWithPicture().at("box.glb");
  TexturedModels::Files crate = TexturedModels::objWithLibrary();
  // A regular file with a picture's extension, so it is brought into the store like a good one.
  // The content comes to light only in notePictures.
  crate["crate.png"] = "not a picture";
  // Each note ends at the opening bracket, as the decoder's reason comes after it. A reference
  // that starts with '*', such as "*0", is worded as a picture inside the file, and others by
  // their path.
  const struct {
    const char* label;
    TexturedModels::Files files;
    std::string model;
    std::string note;
  } cases[] = {
      {"a picture inside the file", {{"box.glb", ModelPictureFixtures::withGarbledPicture(glb)}},
       "box.glb", "box.glb shows without its picture inside it (*0): it is not a picture that can be decoded ("},
      {"a picture beside it", crate, "crate.obj", "crate.obj shows without crate.png: it is not a picture that can be decoded ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path folder = folderOf(c.model, c.files);
    const LocalImportOutcome outcome = LocalModelImport::import((folder / c.model).string(), "", nullptr, false);
    EXPECT_EQ(outcome.stored, c.model);
    // Stops here on any other count, since the next line reads the first note.
    ASSERT_EQ(outcome.notes.size(), 1u) << ::testing::PrintToString(outcome.notes);
    EXPECT_EQ(outcome.notes[0].rfind(c.note, 0), 0u) << outcome.notes[0];
  }
}
