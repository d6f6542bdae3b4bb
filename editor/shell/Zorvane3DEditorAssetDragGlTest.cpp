// The editor with an asset dragged out of its library: the right click that
// cancels the drag opens no scene menu, and neither does one during it.
#include "editor/assetlibrary/AssetLibraryPanel.h"
#include "editor/blocks/ContextMenu.h"
#include "editor/shell/EditorGlTestFixture.h"
#include "engine/input/ZrvInputStep.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/ImageResampler.h"

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Drives the editor through queued synthetic input to check who owns a right click while an asset
// is being dragged. Setup puts a small picture into the local asset library and opens its listing;
// the test then drags that picture's cell over the scene, right-clicks, and right-clicks again
// once no drag runs. Each batch of steps is played to its end before the panel and the menu are
// read.
class EditorAssetDragGlTest : public EditorChromeGlTest {
 protected:
  void SetUp() override {
    EditorChromeGlTest::SetUp();
    // A failed ASSERT in the base setup returns only from that function, so without this check the
    // code below would run on a half-started editor.
    if (HasFatalFailure()) return;
    std::vector<std::uint8_t> rgba(16 * 16 * 4, 200);
    std::vector<std::uint8_t> picture;
    ASSERT_TRUE(ImageResampler::encodePng(rgba, 16, 16, picture));
    // Written before the library is opened, so that the picture exists by the time the Local
    // listing is waited on.
    ASSERT_TRUE(FileManager::writeBinaryFile(LocalStorage::getAssetFilePath("textures", "grid.png"), picture));
    clickLabel("Asset Library");
    clickLabel("Local");
    ASSERT_TRUE(framesUntil([this] { return tracker.findTarget("grid.png", 0, false, false).found; }));
  }
  void play(const std::vector<ZrvInputStep>& steps) {
    std::string error;
    ASSERT_TRUE(editor->queueSyntheticSequence(steps, error)) << error;
    ASSERT_TRUE(framesUntil([this] { return !editor->isSyntheticInputActive(); }));
    frames(2);
  }
  static ZrvInputStep step(int op, ImVec2 at, OgreBites::ButtonType button = OgreBites::BUTTON_LEFT) {
    ZrvInputStep made{op, static_cast<int>(at.x), static_cast<int>(at.y), button};
    if (op == 0) made.seconds = 0.2f;
    if (op == 6) made.seconds = 0.1f;
    return made;
  }
  AssetLibraryPanel& panel() { return *editor->allUI->assetLibraryPanel; }
  ContextMenu& menu() { return *editor->allUI->contextMenu; }

  // Right of every panel, over the scene.
  const ImVec2 scene{1000, 400};
};

TEST_F(EditorAssetDragGlTest, aRightClickEndsTheDragWithoutAMenuAndOpensOneOnceNoDragRuns) {
  const ImVec2 cell = tracker.findTarget("grid.png", 0, false, false).center;
  // No step 2 for the left button is queued here, so the drag is still running when the right
  // click comes.
  play({step(0, cell), step(1, cell), step(0, scene), step(6, scene)});
  ASSERT_TRUE(framesUntil([this] { return panel().dragActive; })) << "the drag did not start";
  play({step(1, scene, OgreBites::BUTTON_RIGHT), step(6, scene), step(2, scene, OgreBites::BUTTON_RIGHT),
        step(6, scene)});
  EXPECT_TRUE(framesUntil([this] { return !panel().dragActive; })) << "the right click did not end the drag";
  EXPECT_FALSE(menu().getIsOpen()) << "the cancelling click is the drag's";
  play({step(2, scene), step(6, scene)});
  EXPECT_FALSE(menu().getIsOpen());
  EXPECT_EQ(editor->getSourceXml()->select_nodes("//Material").size(), 0u) << "nothing was dropped";

  // The same right click at the same spot as before: the menu opening now shows that the drag
  // alone had held it back.
  play({step(1, scene, OgreBites::BUTTON_RIGHT), step(6, scene), step(2, scene, OgreBites::BUTTON_RIGHT),
        step(6, scene)});
  EXPECT_TRUE(framesUntil([this] { return menu().getIsOpen(); })) << "without a drag the scene menu opens";
}

}  // namespace
