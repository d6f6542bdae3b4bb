// Models brought into the local store in the editor as a user brings them:
// through the asset library's import dialog and dropped on the window, the
// files they name coming along, what is no model refused with its line,
// and a delete taking a model, the files only it uses and its cached
// copies, with the scene rebuilt to show what the store holds.
#include "editor/assetlibrary/ModelImportGlFixture.h"

#include "editor/chrome/ToastNotification.h"
#include "engine/assets/LocalModelImport.h"
#include "testing/FakeFileDialogs.h"
#include "testing/FileText.h"
#include "utils/desktop/FileDialogUtils.h"

#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <SDL.h>
#include <gmock/gmock.h>

#include <filesystem>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::_;
using ::testing::Return;
namespace fs = std::filesystem;

namespace {

constexpr const char* kImportDialog = kModelImportDialog;

class EditorModelImportDialogGlTest : public EditorModelImportGlTest, public ::testing::WithParamInterface<WindowSize> {
 protected:
  int windowWidth() const override { return GetParam().width; }
  int windowHeight() const override { return GetParam().height; }
  // The dialog opened and `file` chosen in it.
  void choose(const fs::path& file) {
    ASSERT_NO_FATAL_FAILURE(realClickLabel("Import local Model..."));
    chooseNext(file);
    ASSERT_NO_FATAL_FAILURE(realClickIn(kImportDialog, "Choose Model"));
  }
};

// A file that is not the model it claims to be, or one whose files are not
// beside it, as the user chose it, and the line it gets.
struct BadModel {
  const char* file;
  std::string bytes;
  // Drawn under the file's row.
  std::string row;
  // Whether the row refuses it (Import stays disabled), or it imports with
  // the row's note said again in the error dialog.
  bool refused;
};

std::vector<BadModel> badModels() {
  const std::string glb = TexturedModels::glbWithPicture("half").at("half.glb");
  return {
      {"empty.obj", "", "Empty file", true},
      {"half.glb", glb.substr(0, glb.size() / 2), "Not a model that can be read: ", true},
      {"lonely.obj", TexturedModels::objWithLibrary("lonely").at("lonely.obj"),
       "lonely.obj names lonely.mtl, which is not beside it: the model shows without it", false},
  };
}

}  // namespace

TEST_P(EditorModelImportDialogGlTest, aModelComesWithItsFilesAndWhatIsNoModelIsRefusedWithItsLine) {
  const fs::path crate = downloaded("crate", TexturedModels::objWithLibrary());
  ASSERT_NO_FATAL_FAILURE(openLocalModels());

  ASSERT_NO_FATAL_FAILURE(choose(crate / "crate.obj"));
  EXPECT_TRUE(dialogShows(kImportDialog, "Comes with crate.mtl and crate.png.")) << windowText(kImportDialog);
  ASSERT_NO_FATAL_FAILURE(realClickIn(kImportDialog, "Import"));
  EXPECT_TRUE(toastShows("Imported with crate.mtl and crate.png!")) << toastText();
  EXPECT_EQ(errorShown(), "");
  EXPECT_TRUE(framesUntil([this] { return drawnThisFrame("crate.obj"); })) << "the model's cell";
  EXPECT_FALSE(drawnThisFrame("crate.mtl"));
  EXPECT_FALSE(drawnThisFrame("crate.png"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(models() / "crate.obj"))) << "the model is copied";
  for (const char* name : {"crate.mtl", "crate.png"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(models() / "crate.obj.files" / name))) << name << " is copied";
  }

  for (const BadModel& bad : badModels()) {
    SCOPED_TRACE(bad.file);
    const fs::path folder = downloaded(fs::path(bad.file).stem().string(), {{bad.file, bad.bytes}});
    const auto before = folderSnapshot(folder);
    ASSERT_NO_FATAL_FAILURE(choose(folder / bad.file));
    EXPECT_TRUE(dialogShows(kImportDialog, bad.row)) << windowText(kImportDialog);
    if (bad.refused) {
      ASSERT_NO_FATAL_FAILURE(expectRefusedThenCancel());
      EXPECT_TRUE(framesUntil([this] { return drawnThisFrame("crate.obj"); }));
      EXPECT_FALSE(drawnThisFrame(bad.file));
      EXPECT_FALSE(fs::exists(fs::symlink_status(models() / bad.file)));
      EXPECT_EQ(errorShown(), "");
    } else {
      EXPECT_EQ(refusalRedIn(kImportDialog), 0) << "a note is no refusal";
      ASSERT_NO_FATAL_FAILURE(realClickIn(kImportDialog, "Import"));
      EXPECT_TRUE(toastShows("Imported!")) << toastText();
      EXPECT_TRUE(framesUntil([this] { return editor->allUI->errorDialog->isShowing(); })) << "the note is not said";
      EXPECT_EQ(errorShown(), bad.row);
      EXPECT_TRUE(dialogShows("Error", bad.row)) << windowText("Error");
      ASSERT_NO_FATAL_FAILURE(realClickIn("Error", "Close"));
      EXPECT_TRUE(framesUntil([&] { return !editor->allUI->errorDialog->isShowing() && drawnThisFrame(bad.file); }))
          << "the model's cell";
    }
    EXPECT_EQ(folderSnapshot(folder), before) << "the user's folder changed";
  }

  // Dropped into the scene, the model whose library is missing shows
  // without its picture: drawn, not left out as a model that cannot be
  // read.
  const int lonely = dropFromTheLibrary("lonely.obj", Ogre::Vector3::ZERO);
  ASSERT_NE(lonely, -1);
  ASSERT_NO_FATAL_FAILURE(closeTheProperties());
  ASSERT_NO_FATAL_FAILURE(selectNothing());
  PictureColours seen;
  EXPECT_TRUE(framesUntil([&] {
    seen = coloursOf(editor->getObjByXmlId(lonely));
    return seen.grey > 200;
  })) << describe(seen);
  EXPECT_EQ(seen.red + seen.green, 0) << describe(seen);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EditorModelImportDialogGlTest,
                         ::testing::Values(WindowSize{1280, 720}, WindowSize{1920, 1080}),
                         [](const ::testing::TestParamInfo<WindowSize>& size) {
                           return std::to_string(size.param.width) + "x" + std::to_string(size.param.height);
                         });

TEST_F(EditorModelImportGlTest, aDroppedModelIsLinkedWithTheFilesItNames) {
  const fs::path spin = downloaded("spin", TexturedModels::gltfWithBuffer());
  ASSERT_NO_FATAL_FAILURE(openLocalModels());
  SDL_Event event{};
  event.type = SDL_DROPFILE;
  event.drop.file = SDL_strdup((spin / "spin.gltf").string().c_str());
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  clickIn("Add dropped file?##AssetLibrary", "Yes");
  EXPECT_TRUE(toastShows("Imported \"spin.gltf\" with spin.bin and spin.png!")) << toastText();
  EXPECT_EQ(errorShown(), "");
  EXPECT_EQ(fs::read_symlink(models() / "spin.gltf"), spin / "spin.gltf");
  for (const char* name : {"spin.bin", "spin.png"}) {
    EXPECT_EQ(fs::read_symlink(models() / "spin.gltf.files" / name), spin / name) << name;
  }
  EXPECT_TRUE(framesUntil([this] { return drawnThisFrame("spin.gltf"); }));
  EXPECT_FALSE(drawnThisFrame("spin.bin"));
  EXPECT_FALSE(drawnThisFrame("spin.png"));
}

namespace {

// Two textured boxes before the editor's camera, each imported with its
// files before the editor starts.
class EditorModelDeleteGlTest : public EditorModelImportGlTest {
 protected:
  std::string startupGame() const override {
    return R"(<Quillmoor3D name="boxes"><Level name="A"><Cube name="box" x="3000" y="0" z="-3000"/>
      <Model name="crate" fileName="local:crate.obj" x="-100" y="0" z="0" scaleX="50" scaleY="50" scaleZ="50"/>
      <Model name="barrel" fileName="local:barrel.obj" x="100" y="0" z="0" scaleX="50" scaleY="50" scaleZ="50"/>
      </Level></Quillmoor3D>)";
  }
  void beforeStart() override {
    for (const char* stem : {"crate", "barrel"}) {
      const fs::path folder = downloaded(stem, TexturedModels::objWithLibrary(stem));
      ASSERT_EQ(LocalModelImport::import((folder / (std::string(stem) + ".obj")).string(), "", nullptr, false).brought,
                (std::vector<std::string>{std::string(stem) + ".mtl", std::string(stem) + ".png"}));
    }
  }
  bool showsBothColours(const char* name) { return bothColours(coloursOf(editor->getModelByName(name))); }
};

}  // namespace

TEST_F(EditorModelDeleteGlTest, aDeleteTakesTheModelTheFilesOnlyItUsesAndItsCachedCopyAndTheSceneShowsIt) {
  ASSERT_TRUE(framesUntil([this] { return showsBothColours("crate") && showsBothColours("barrel"); }))
      << "crate: " << describe(coloursOf(editor->getModelByName("crate")));
  for (const char* name : {"local_crate.obj", "local_crate.obj.files/crate.mtl", "local_crate.obj.files/crate.png",
                           "local_barrel.obj", "local_barrel.obj.files/barrel.png"}) {
    ASSERT_TRUE(fs::exists(cache() / name)) << name << " is cached";
  }
  const std::uint64_t reloads = editor->reloadsAsked();
  ASSERT_NO_FATAL_FAILURE(openLocalModels());
  clickLabel("crate.obj");
  clickLabel("Delete", false);
  clickIn("Delete asset?##AssetLibrary", "Delete");

  EXPECT_TRUE(framesUntil([this] { return !fs::exists(models() / "crate.obj"); }));
  for (const char* gone : {"crate.obj", "crate.obj.files"}) EXPECT_FALSE(fs::exists(models() / gone)) << gone;
  for (const char* kept : {"barrel.obj", "barrel.obj.files/barrel.mtl", "barrel.obj.files/barrel.png"}) {
    EXPECT_TRUE(fs::exists(models() / kept)) << kept;
  }
  for (const char* gone : {"local_crate.obj", "local_crate.obj.files"}) EXPECT_FALSE(fs::exists(cache() / gone)) << gone;
  EXPECT_TRUE(fs::exists(cache() / "local_barrel.obj.files/barrel.png"));
  EXPECT_GT(editor->reloadsAsked(), reloads) << "the scene naming it is rebuilt";
  EXPECT_TRUE(framesUntil([this] {
    const PictureColours crate = coloursOf(editor->getModelByName("crate"));
    return crate.red == 0 && crate.green == 0 && editor->getPlayStatus() == Stopped && showsBothColours("barrel");
  })) << "the deleted model still shows: " << describe(coloursOf(editor->getModelByName("crate")));
  EXPECT_FALSE(drawnThisFrame("crate.obj"));
  EXPECT_TRUE(drawnThisFrame("barrel.obj"));
}
