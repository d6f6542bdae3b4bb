// Three textured models as a new user brings them into the editor: a .glb
// with its picture inside, an .obj with its .mtl and picture beside it and a
// .gltf with its .bin and picture beside it, each in a folder of its own.
// Each comes in through the asset library's import dialog (the desktop's
// file dialog a stand-in zenity, every click the real mouse) or through the
// agent's import_asset, is placed 2 units wide at scale 50 before the
// default camera, and shows both colours of its picture in the 3D view, in
// Play and after Stop, in windows of 1600 x 900 and 1280 x 720.
#include "editor/assetlibrary/ModelImportGlFixture.h"

#include "editor/shell/ScreenSizeParam.h"
#include "testing/FileText.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <tuple>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Off the camera's view: the fixture waits for its box as the editor starts.
constexpr const char* kEmptyLevel = R"(<Quillmoor3D name="three"><Level name="A">
  <Cube name="box" x="3000" y="0" z="-3000"/>
</Level></Quillmoor3D>)";

// The three models of the game, as the agent places them and as the user's
// placing leaves them.
constexpr const char* kThreeModels = R"(<Quillmoor3D name="three"><Level name="A">
  <Cube name="box" x="3000" y="0" z="-3000"/>
  <Model name="packed" fileName="local:box.glb" x="-250" y="0" z="0" scaleX="50" scaleY="50" scaleZ="50"/>
  <Model name="crate" fileName="local:crate.obj" x="0" y="0" z="0" scaleX="50" scaleY="50" scaleZ="50"/>
  <Model name="spin" fileName="local:spin.gltf" x="250" y="0" z="0" scaleX="50" scaleY="50" scaleZ="50"/>
</Level></Quillmoor3D>)";

// One model of the three: its file, the files it brings and what the
// import dialog's toast says of it.
struct TexturedModel {
  const char* file;
  TexturedModels::Files files;
  std::vector<std::string> brought;
  const char* toast;
};

std::vector<TexturedModel> threeModels() {
  return {{"box.glb", TexturedModels::glbWithPicture(), {}, "Imported!"},
          {"crate.obj", TexturedModels::objWithLibrary(), {"crate.mtl", "crate.png"},
           "Imported with crate.mtl and crate.png!"},
          {"spin.gltf", TexturedModels::gltfWithBuffer(), {"spin.bin", "spin.png"},
           "Imported with spin.bin and spin.png!"}};
}

using TexturedModelsParam = std::tuple<ScreenSize, ImportRoad>;

class TexturedModelsGlTest : public ModelImportGlTest, public ::testing::WithParamInterface<TexturedModelsParam> {
 protected:
  int windowWidth() const override { return std::get<0>(GetParam()).width; }
  int windowHeight() const override { return std::get<0>(GetParam()).height; }
  std::string startupGame() const override { return kEmptyLevel; }
  void SetUp() override {
    ModelImportGlTest::SetUp();
    if (HasFatalFailure()) return;
    for (const TexturedModel& model : threeModels()) {
      const fs::path folder = downloaded(fs::path(model.file).stem().string(), model.files);
      folders[model.file] = folder;
      snapshots[model.file] = folderSnapshot(folder);
    }
  }

  fs::path fileOf(const TexturedModel& model) { return folders[model.file] / model.file; }

  // What the properties panel writes when the user types `value`.
  void typedAttribute(int id, const char* name, const std::string& value) {
    pugi::xml_node element = editor->getXmlNodeById(id);
    ASSERT_TRUE(element);
    editor->store().setAttribute(element, name, value);
    editor->updateLuaAttribute(id, name, value, "number");
  }

  // Whether each of the three shows both colours of its picture, and never
  // white, in the window's last frame.
  bool threeShowTheirPictures() {
    seen.clear();
    bool all = true;
    for (const TexturedModel& model : threeModels()) {
      const PictureColours colours = coloursOf(modelOf(std::string("local:") + model.file));
      seen += std::string(model.file) + ": " + describe(colours) + "; ";
      all = all && bothColours(colours) && colours.white == 0;
    }
    return all;
  }

  std::map<std::string, fs::path> folders;
  std::map<std::string, std::map<std::string, std::string>> snapshots;
  // What threeShowTheirPictures saw.
  std::string seen;
};

}  // namespace

TEST_P(TexturedModelsGlTest, eachModelComesWithItsFilesAndShowsBothColoursOfItsPictureInTheViewAndInPlay) {
  const ImportRoad road = std::get<1>(GetParam());
  if (road == ImportRoad::importDialog) {
    ASSERT_NO_FATAL_FAILURE(openLocalModels());
    for (const TexturedModel& model : threeModels()) {
      ASSERT_NO_FATAL_FAILURE(importThroughTheDialog(fileOf(model), model.brought));
    }
  } else {
    for (const TexturedModel& model : threeModels()) {
      ASSERT_NO_FATAL_FAILURE(importThroughTheAgent(fileOf(model), model.brought));
    }
    const json listed = json::parse(textOf(agentCall("list_local_assets", {{"assetType", "models"}})));
    EXPECT_EQ(listed["models"], json({"box.glb", "crate.obj", "spin.gltf"}));
    ASSERT_NO_FATAL_FAILURE(openLocalModels());
  }
  // The library lists the models, not the files they brought.
  EXPECT_TRUE(framesUntil([this] {
    return drawnThisFrame("box.glb") && drawnThisFrame("crate.obj") && drawnThisFrame("spin.gltf");
  })) << "the models' cells";
  for (const TexturedModel& model : threeModels()) {
    for (const std::string& side : model.brought) {
      EXPECT_FALSE(drawnThisFrame(side)) << side << " is listed";
      EXPECT_TRUE(fs::is_regular_file(models() / (std::string(model.file) + ".files") / side)) << side << " did not come";
    }
  }
  for (const TexturedModel& model : threeModels()) {
    EXPECT_EQ(folderSnapshot(folders[model.file]), snapshots[model.file]) << model.file << "'s folder changed";
  }

  if (road == ImportRoad::importDialog) {
    // The user drops each into the scene where it belongs and gives it
    // the scale of the game.
    for (const auto& [file, at] : {std::pair{"box.glb", -250.0f}, std::pair{"crate.obj", 0.0f},
                                   std::pair{"spin.gltf", 250.0f}}) {
      SCOPED_TRACE(file);
      const int id = dropFromTheLibrary(file, Ogre::Vector3(at, 0, 0));
      ASSERT_NE(id, -1);
      ASSERT_NO_FATAL_FAILURE(closeTheProperties());
      ASSERT_NO_FATAL_FAILURE(selectNothing());
      EXPECT_TRUE(framesUntil([&] { return bothColours(coloursOf(editor->getObjByXmlId(id))); }))
          << "as dropped: " << describe(coloursOf(editor->getObjByXmlId(id)));
      ASSERT_NO_FATAL_FAILURE(typedAttribute(id, "x", std::to_string(static_cast<int>(at))));
      for (const char* axis : {"y", "z"}) ASSERT_NO_FATAL_FAILURE(typedAttribute(id, axis, "0"));
      for (const char* axis : {"scaleX", "scaleY", "scaleZ"}) ASSERT_NO_FATAL_FAILURE(typedAttribute(id, axis, "50"));
    }
  } else {
    const json set = agentCall("set_game_xml", {{"xml", kThreeModels}});
    ASSERT_FALSE(set.value("isError", false)) << textOf(set);
  }

  EXPECT_TRUE(framesUntil([this] { return !editor->reloading() && threeShowTheirPictures(); })) << seen;
  ASSERT_NO_FATAL_FAILURE(realClickLabel("Play", false));
  EXPECT_TRUE(framesUntil([this] { return editor->getPlayStatus() == Playing && threeShowTheirPictures(); }))
      << "in Play: " << seen;
  ASSERT_NO_FATAL_FAILURE(realClickLabel("Stop", false));
  EXPECT_TRUE(framesUntil([this] {
    return editor->getPlayStatus() == Stopped && !editor->reloading() && threeShowTheirPictures();
  })) << "after Stop: " << seen;
  EXPECT_EQ(logged("Failed to fetch data for url"), 0u);
  EXPECT_EQ(logged("Skipping"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Roads, TexturedModelsGlTest,
                         ::testing::Combine(::testing::Values(ScreenSize{1600, 900}, ScreenSize{1280, 720}),
                                            ::testing::Values(ImportRoad::importDialog, ImportRoad::agent)),
                         roadAndSizeName<ScreenSize>);
