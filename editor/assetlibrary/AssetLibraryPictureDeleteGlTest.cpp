// A picture deleted from the asset library as a user deletes it: selected
// in Local textures, Delete clicked and the question answered, with the
// real mouse or an agent's clicks. The question says that the open game
// uses it (a picture nothing names gets the plain one); then its copies in
// the store and the asset cache are gone, the edit view, rebuilt, and Play
// draw nothing of it where its cube stands, and its Material says that it
// cannot read the picture. The game shows the picture on an Image too,
// which loads it by its cached copy's name: the texture that leaves behind
// is what the Material used to take up again.
#include "editor/assetlibrary/ModelImportGlFixture.h"

#include "editor/shell/ScreenSizeParam.h"
#include "engine/assets/UnreadableFiles.h"
#include "testing/FileText.h"

#include <filesystem>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

constexpr const char* kDeleteQuestion = "Delete asset?##AssetLibrary";

// The crate shows wood.png, the rock stone.png, each red on its left half
// and green on its right; the sign shows wood.png on the game's screen.
constexpr const char* kWoodsGame = R"(<Quillmoor3D name="woods">
  <Material name="wood" picture="local:wood.png"/><Material name="stone" picture="local:stone.png"/>
  <Level name="A"><Cube name="box" x="3000" y="0" z="-3000"/>
    <Image name="sign" picture="local:wood.png" x="1200" y="680"/>
    <Cube name="crate" texture="wood" x="-100" y="0" z="0"/><Cube name="rock" texture="stone" x="100" y="0" z="0"/>
  </Level></Quillmoor3D>)";

// OGRE's checkerboard for a texture that cannot be loaded.
bool checkerboardYellow(const Ogre::ColourValue& c) { return c.r > 0.5f && c.g > 0.5f && c.b < 0.2f; }

struct DeleteRoad {
  ScreenSize size;
  // The real mouse, pressed and released in one burst, or the user's clicks
  // handed to the editor's input handlers frame by frame.
  bool realMouse;
};

class PictureDeleteGlTest : public ModelImportGlTest, public ::testing::WithParamInterface<DeleteRoad> {
 protected:
  int windowWidth() const override { return GetParam().size.width; }
  int windowHeight() const override { return GetParam().size.height; }
  std::string startupGame() const override { return kWoodsGame; }
  void beforeStart() override {
    for (const char* name : {"wood.png", "stone.png", "unused.png"}) {
      writeFileText(home / "downloads" / name, TexturedModels::redGreenPng());
      ASSERT_EQ(LocalStorage::importAsset("textures", (home / "downloads" / name).string(), name, nullptr, false),
                name);
    }
  }

  void click(const std::string& label, bool nearestTop = true) {
    if (GetParam().realMouse) {
      realClickLabel(label, nearestTop);
    } else {
      userClickLabel(label, nearestTop);
    }
  }
  void clickInQuestion(const std::string& label) {
    ImVec2 centre;
    ASSERT_TRUE(restingIn(kDeleteQuestion, label, centre)) << label;
    if (GetParam().realMouse) {
      realClickAt(centre);
    } else {
      userClickAt(centre);
    }
  }
  // The cell selected, Delete clicked: the question, once it is drawn whole.
  std::string askToDelete(const std::string& name) {
    click(name);
    click("Delete", false);
    std::string asked;
    EXPECT_TRUE(framesUntil([&] {
      asked = windowText(kDeleteQuestion);
      return asked.find(squeezed("Permanently delete \"" + name + "\"?")) != std::string::npos &&
             asked.find(squeezed("This cannot be undone.")) != std::string::npos;
    })) << "no question for " << name << ": " << asked;
    return asked;
  }
  static fs::path stored(const std::string& name) { return fs::path(LocalStorage::getAssetsPath("textures")) / name; }

  bool shows(const char* cube) { return bothColours(coloursOf(editor->getModelByName(cube))); }
  // Nothing of wood.png where the crate stands, neither the picture nor a
  // stand-in, while the rock shows its own.
  bool crateShowsNothingOfItsPicture() {
    ZrvBase3D* crate = editor->getModelByName("crate");
    seen = coloursOf(crate);
    checkerboard = crate ? pixelsIn(windowShot(*editor), objectOnScreen(*editor, *crate), panelsDrawn(),
                                    checkerboardYellow)
                         : 0;
    return seen.red == 0 && seen.green == 0 && checkerboard == 0 && shows("rock");
  }
  std::string described() const { return describe(seen) + ", " + std::to_string(checkerboard) + " checkerboard"; }
  // The Material's own line, on the block road of its failures.
  bool materialSaysItCannotRead() {
    const std::string line = "(Material 'wood' #" + std::string(element("wood").attribute("id").value()) +
                             "): " + UnreadableFiles::describe("local:wood.png", UnreadableFiles::kNotFound);
    return logged(line) > 0;
  }

  // What crateShowsNothingOfItsPicture saw.
  PictureColours seen;
  int checkerboard = 0;
};

}  // namespace

TEST_P(PictureDeleteGlTest, theQuestionNamesTheGameThatUsesThePictureAndNeitherTheViewNorPlayDrawsItAfter) {
  ASSERT_TRUE(framesUntil([this] { return !editor->reloading() && shows("crate") && shows("rock"); }))
      << "crate: " << describe(coloursOf(editor->getModelByName("crate")));
  ASSERT_TRUE(fs::exists(cache() / "local_wood.png"));
  for (const char* label : {"Asset Library", "Textures", "Local"}) ASSERT_NO_FATAL_FAILURE(click(label));

  // Nothing names it: the plain question, and the scene stays as it is.
  const std::uint64_t reloads = editor->reloadsAsked();
  const std::string plain = askToDelete("unused.png");
  EXPECT_EQ(plain.find("\"woods\""), std::string::npos) << plain;
  ASSERT_NO_FATAL_FAILURE(clickInQuestion("Delete"));
  EXPECT_TRUE(framesUntil([] { return !fs::exists(stored("unused.png")); })) << "unused.png is not deleted";
  EXPECT_EQ(editor->reloadsAsked(), reloads) << "a scene that does not name it is not rebuilt";

  const std::string asked = askToDelete("wood.png");
  EXPECT_NE(asked.find(squeezed("\"woods\" uses wood.png: its blocks that name it will show nothing of it.")),
            std::string::npos)
      << asked;
  ASSERT_NO_FATAL_FAILURE(clickInQuestion("Delete"));
  EXPECT_TRUE(framesUntil([] { return !fs::exists(stored("wood.png")); })) << "wood.png is not deleted";
  EXPECT_FALSE(fs::exists(cache() / "local_wood.png")) << "its cached copy stays";
  EXPECT_TRUE(fs::exists(cache() / "local_stone.png"));
  EXPECT_GT(editor->reloadsAsked(), reloads) << "the scene naming it is rebuilt";
  EXPECT_TRUE(framesUntil([this] {
    return !editor->reloading() && editor->getPlayStatus() == Stopped && crateShowsNothingOfItsPicture();
  })) << "in the edit view: " << described();
  EXPECT_TRUE(framesUntil([this] { return materialSaysItCannotRead(); })) << "the Material says nothing";
  EXPECT_FALSE(drawnThisFrame("wood.png"));
  EXPECT_TRUE(drawnThisFrame("stone.png"));

  ASSERT_NO_FATAL_FAILURE(click("Play", false));
  EXPECT_TRUE(framesUntil([this] {
    return !editor->reloading() && editor->getPlayStatus() == Playing && crateShowsNothingOfItsPicture();
  })) << "in Play: " << described();
  ASSERT_NO_FATAL_FAILURE(click("Stop", false));
  EXPECT_TRUE(framesUntil([this] {
    return !editor->reloading() && editor->getPlayStatus() == Stopped && crateShowsNothingOfItsPicture();
  })) << "after Stop: " << described();
}

INSTANTIATE_TEST_SUITE_P(Roads, PictureDeleteGlTest,
                         ::testing::Values(DeleteRoad{{1280, 720}, true}, DeleteRoad{{1920, 1080}, false}),
                         [](const ::testing::TestParamInfo<DeleteRoad>& info) {
                           return std::string(info.param.realMouse ? "realMouse" : "syntheticInput") + "At" +
                                  std::to_string(info.param.size.width) + "x" +
                                  std::to_string(info.param.size.height);
                         });
