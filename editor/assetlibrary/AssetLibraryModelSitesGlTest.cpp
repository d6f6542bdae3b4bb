// Seven models as model sites and modelling tools lay them out, each in a
// folder of its own (testing/ModelSites.h). Each comes in through the asset
// library's import dialog (the desktop's file dialog a stand-in zenity,
// every click the real mouse) or through the agent's import_asset, one
// after the other. Shown alone before the
// default camera, each shows both colours of its own picture and none of
// the other picture's, in the edit view, in Play and once the editor has
// started again, in windows of 1600 x 900 and 1280 x 720. Deleting one of
// the two OBJs leaves the other its own picture, after a restart too; and
// models a store kept before models had a folder of their own still show.
#include "editor/assetlibrary/ModelImportGlFixture.h"

#include "editor/shell/ScreenSizeParam.h"
#include "testing/FileText.h"
#include "testing/ModelSites.h"
#include "utils/storage/SideFileRecords.h"

#include <filesystem>
#include <tuple>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The game with the one model, 2 units wide at scale 50, before the camera.
std::string aloneInTheGame(const std::string& file) {
  return R"(<Quillmoor3D name="sites"><Level name="A"><Cube name="box" x="3000" y="0" z="-3000"/>
  <Model name="shown" fileName="local:)" +
         file + R"(" x="0" y="0" z="0" scaleX="50" scaleY="50" scaleZ="50"/></Level></Quillmoor3D>)";
}

using ModelSitesParam = std::tuple<ScreenSize, ImportRoad>;

class ModelSitesGlTest : public ModelImportGlTest {
 protected:
  static fs::path downloadedFile(const fs::path& home, const SiteModel& model) {
    return home / "downloads" / model.folder / model.file;
  }

  // What the last frame drew of the shown model.
  PictureSeen seenOf(const SiteModel& model) {
    PictureSeen seen;
    const ZrvBase3D* object = modelOf("local:" + model.file);
    const Ogre::Entity* entity = object ? object->getEntity() : nullptr;
    if (!entity || !entity->isVisible()) return seen;
    const Ogre::Image image = windowShot(*editor);
    pixelsIn(image, objectOnScreen(*editor, *object), panelsDrawn(), [&](const Ogre::ColourValue& c) {
      seen.count(model.palette, c.r, c.g, c.b);
      return false;
    });
    return seen;
  }
  // Both halves of its own picture over more pixels than a stray edge,
  // and not one pixel of the other picture.
  bool showsItsOwnPicture(const SiteModel& model) {
    last = seenOf(model);
    return last.onlyItsOwn(500);
  }

  // The model alone in the game, as the agent sets it; seen in the edit
  // view, then in Play when asked, and after Stop.
  void showAlone(const SiteModel& model, bool play) {
    SCOPED_TRACE(model.file);
    // One game load at a time: the last change's may still run.
    ASSERT_TRUE(framesUntil([this] { return !editor->reloading(); }));
    const json set = agentCall("set_game_xml", {{"xml", aloneInTheGame(model.file)}});
    ASSERT_FALSE(set.value("isError", false)) << textOf(set);
    ASSERT_EQ(editor->getGizmo()->getAttachedObj(), nullptr) << "the gizmo's arrows would count";
    EXPECT_TRUE(framesUntil([&] { return !editor->reloading() && showsItsOwnPicture(model); }))
        << "in the edit view: " << last.describe();
    if (!play) return;
    ASSERT_NO_FATAL_FAILURE(realClickLabel("Play", false));
    EXPECT_TRUE(framesUntil([&] { return editor->getPlayStatus() == Playing && showsItsOwnPicture(model); }))
        << "in Play: " << last.describe();
    ASSERT_NO_FATAL_FAILURE(realClickLabel("Stop", false));
    EXPECT_TRUE(framesUntil([&] {
      return editor->getPlayStatus() == Stopped && !editor->reloading() && showsItsOwnPicture(model);
    })) << "after Stop: " << last.describe();
  }

  // The editor ends and a new one starts on the same user folders, its
  // agent and the real mouse with it.
  void restart() {
    server.reset();
    editor->onClose();
    editor->closeApp();
    editor.reset();
    EditorSettings::getInstance().dropCache();
    editor = std::make_unique<TestEditor>(windowWidth(), windowHeight());
    editor->initApp();
    ASSERT_NE(editor->getWindow(), nullptr);
    tracker.arm();
    ASSERT_TRUE(framesUntil([this] { return editor->getModelByName("box") != nullptr; }));
    server = std::make_unique<ZrvMcpServer>(editor.get(), nullptr);
    ASSERT_TRUE(x.target(editor->getPrimaryNativeWindow())) << "no X window";
    x.moveTo(windowWidth() / 2, windowHeight() * 5 / 12);
    ASSERT_TRUE(framesUntil([this] { return inputTaken(); }));
  }

  PictureSeen last;
};

class ModelSitesRoadsGlTest : public ModelSitesGlTest, public ::testing::WithParamInterface<ModelSitesParam> {
 protected:
  int windowWidth() const override { return std::get<0>(GetParam()).width; }
  int windowHeight() const override { return std::get<0>(GetParam()).height; }
  std::string startupGame() const override {
    return R"(<Quillmoor3D name="sites"><Level name="A"><Cube name="box" x="3000" y="0" z="-3000"/></Level></Quillmoor3D>)";
  }
  void SetUp() override {
    ModelSitesGlTest::SetUp();
    if (HasFatalFailure()) return;
    for (const SiteModel& model : siteModels()) {
      const fs::path folder = downloaded(model.folder, model.files);
      snapshots[model.file] = folderSnapshot(folder);
    }
  }

  std::map<std::string, std::map<std::string, std::string>> snapshots;
};

}  // namespace

TEST_P(ModelSitesRoadsGlTest, eachModelShowsItsOwnPictureAndNoOtherModelsInTheViewInPlayAndAfterARestart) {
  const ImportRoad road = std::get<1>(GetParam());
  if (road == ImportRoad::importDialog) {
    ASSERT_NO_FATAL_FAILURE(openLocalModels());
  }
  for (const SiteModel& model : siteModels()) {
    ASSERT_NO_FATAL_FAILURE(importThrough(road, downloadedFile(home.path(), model), model.brought));
  }
  // Each model's files are its own, under the names it gives them.
  for (const SiteModel& model : siteModels()) {
    for (const std::string& side : model.brought) {
      const fs::path kept = fs::path(LocalStorage::getSideFilesPath("models", model.file)) / side;
      EXPECT_EQ(readFileText(kept), model.files.at(side)) << model.file << ": " << side;
    }
    EXPECT_EQ(folderSnapshot(home / "downloads" / model.folder), snapshots[model.file]) << "the user's folder changed";
  }
  EXPECT_EQ(LocalStorage::listLocalAssets("models"),
            (std::vector<std::string>{"BOX.GLB", "box.glb", "chair.obj", "floor.obj", "scene.gltf", "shelf.obj",
                                      "table.obj"}));

  for (const SiteModel& model : siteModels()) ASSERT_NO_FATAL_FAILURE(showAlone(model, true));
  EXPECT_EQ(logged("Failed to fetch data for url"), 0u);
  EXPECT_EQ(logged("Skipping"), 0u);

  ASSERT_NO_FATAL_FAILURE(restart());
  for (const SiteModel& model : siteModels()) ASSERT_NO_FATAL_FAILURE(showAlone(model, false));
}

// One of the two OBJs whose files share their names goes: the other keeps
// its own picture, in this editor and in the next.
TEST_P(ModelSitesRoadsGlTest, deletingOneOfTwoModelsWithFilesOfOneNameLeavesTheOtherItsOwnPicture) {
  for (const char* file : {"chair.obj", "table.obj"}) {
    ASSERT_NO_FATAL_FAILURE(importThroughTheAgent(downloadedFile(home.path(), siteModel(file)), siteModel(file).brought));
  }
  ASSERT_NO_FATAL_FAILURE(showAlone(siteModel("chair.obj"), false));
  ASSERT_NO_FATAL_FAILURE(openLocalModels());
  ASSERT_NO_FATAL_FAILURE(realClickLabel("chair.obj"));
  ASSERT_NO_FATAL_FAILURE(realClickLabel("Delete", false));
  ASSERT_NO_FATAL_FAILURE(realClickIn("Delete asset?##AssetLibrary", "Delete"));
  EXPECT_TRUE(framesUntil([this] { return !fs::exists(models() / "chair.obj"); }));
  EXPECT_FALSE(fs::exists(models() / "chair.obj.files"));
  EXPECT_FALSE(fs::exists(cache() / "local_chair.obj.files"));

  ASSERT_NO_FATAL_FAILURE(showAlone(siteModel("table.obj"), true));
  ASSERT_NO_FATAL_FAILURE(restart());
  ASSERT_NO_FATAL_FAILURE(showAlone(siteModel("table.obj"), true));
}

INSTANTIATE_TEST_SUITE_P(Roads, ModelSitesRoadsGlTest,
                         ::testing::Combine(::testing::Values(ScreenSize{1600, 900}, ScreenSize{1280, 720}),
                                            ::testing::Values(ImportRoad::importDialog, ImportRoad::agent)),
                         roadAndSizeName<ScreenSize>);

namespace {

// A store and a cache as an editor left them before models had a folder of
// their own: the models' files flat beside them, the store's recorded.
class EarlierStoreGlTest : public ModelSitesGlTest {
 protected:
  void beforeStart() override {
    const fs::path store = home / "Documents/Zorvane3D/Assets/models";
    TexturedModels::write(store, TexturedModels::objWithLibrary());
    TexturedModels::write(store, TexturedModels::gltfWithBuffer());
    writeFileText(store / SideFileRecords::kFolderName / "crate.obj", "crate.mtl\ncrate.png\n");
    writeFileText(store / SideFileRecords::kFolderName / "spin.gltf", "spin.bin\nspin.png\n");
    // The cache's flat copies, as the earlier loader wrote them.
    TexturedModels::write(cache(), TexturedModels::objWithLibrary());
  }
  std::string startupGame() const override {
    return R"(<Quillmoor3D name="earlier"><Level name="A"><Cube name="box" x="3000" y="0" z="-3000"/></Level></Quillmoor3D>)";
  }
};

}  // namespace

TEST_F(EarlierStoreGlTest, modelsImportedBeforeModelsHadAFolderOfTheirOwnStillShowTheirPictures) {
  for (const char* file : {"crate.obj", "spin.gltf"}) {
    SCOPED_TRACE(file);
    const SiteModel model{"", file, {}, TexturedModels::kRedGreen, {}};
    ASSERT_NO_FATAL_FAILURE(showAlone(model, true));
  }
  ASSERT_NO_FATAL_FAILURE(openLocalModels());
  EXPECT_TRUE(framesUntil([this] { return drawnThisFrame("crate.obj") && drawnThisFrame("spin.gltf"); }));
  for (const char* side : {"crate.mtl", "crate.png", "spin.bin", "spin.png"}) {
    EXPECT_FALSE(drawnThisFrame(side)) << side << " is listed";
  }
}
