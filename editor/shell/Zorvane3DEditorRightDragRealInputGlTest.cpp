// The right button over the 3D view, in windows of 1280 x 720 and 1920 x
// 1080: dragged 60 pixels by real X input, in one burst or over many
// frames, it turns the view and opens no scene menu, nor does a drag that
// comes back or an agent's drag; a right click, still or with a tremble,
// and an agent's open the menu.
#include "editor/shell/SampleGameRealInputFixture.h"

#include "editor/blocks/ContextMenu.h"
#include "engine/input/ImGuiCapture.h"
#include "engine/input/ZrvInputStep.h"

#include <OgreCamera.h>
#include <OgreQuaternion.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

const char* const kSceneMenuItems[] = {"Add", "Add Child", "Copy", "Paste", "Paste Child", "Duplicate", "Delete"};

class RightDragGlTest : public RealInputEditorGlTest {
 protected:
  bool gameShown() override { return editor->getModelByName("box") != nullptr; }

  // Where the fixture rests the pointer: over the scene, under no panel.
  ImVec2 sceneView() const {
    return ImVec2(static_cast<float>(GetParam().width / 2), static_cast<float>(GetParam().height * 5 / 12));
  }
  ContextMenu& menu() { return *editor->allUI->contextMenu; }
  // How far the view has turned since `from`, in degrees.
  float turnedSince(const Ogre::Quaternion& from) {
    Ogre::Radian angle;
    Ogre::Vector3 axis;
    (from.Inverse() * editor->getCamera()->getDerivedOrientation()).ToAngleAxis(angle, axis);
    return angle.valueDegrees();
  }
  // The scene menu's items drawn in the last frame (in the menu's first
  // frame they are laid out unnamed).
  std::vector<std::string> menuItemsDrawn() {
    std::vector<std::string> found;
    const ImGuiWindow* window = ImGui::FindWindowByName("ContextMenu");
    for (const auto& record : tracker.getRecords()) {
      if (window && record.windowId == window->ID && record.lastSeenFrame == ImGui::GetFrameCount() &&
          !record.label.empty()) {
        found.push_back(record.label);
      }
    }
    return found;
  }
  // Until the editor has taken the input and drawn a whole frame since.
  void untilSettled() {
    ASSERT_TRUE(framesUntil([this] { return inputTaken() && !editor->isSyntheticInputActive(); }));
    const int taken = ImGui::GetFrameCount();
    ASSERT_TRUE(framesUntil([taken] { return ImGui::GetFrameCount() > taken; }));
  }
  bool drawsEveryMenuItem() {
    const std::vector<std::string> drawn = menuItemsDrawn();
    return std::all_of(std::begin(kSceneMenuItems), std::end(kSceneMenuItems), [&](const char* item) {
      return std::find(drawn.begin(), drawn.end(), item) != drawn.end();
    });
  }
  void agentPlays(const std::vector<ZrvInputStep>& steps) {
    std::string error;
    ASSERT_TRUE(editor->queueSyntheticSequence(steps, error)) << error;
  }
};

TEST_P(RightDragGlTest, aRightDragTurnsTheViewAndOpensNoMenuWhileARightClickOpensIt) {
  const ImVec2 start = sceneView();
  const int x0 = static_cast<int>(start.x);
  const int y0 = static_cast<int>(start.y);
  ASSERT_FALSE(ImGuiCapture::windowAt(start.x, start.y)) << "a panel covers the scene's point";
  const auto rightDown = [](int px, int py) { return ZrvInputStep{1, px, py, OgreBites::BUTTON_RIGHT}; };
  const auto rightUp = [](int px, int py) { return ZrvInputStep{2, px, py, OgreBites::BUTTON_RIGHT}; };
  struct Case {
    const char* way;
    std::function<void()> send;
    bool menu;
    // Degrees the view turns at least.
    float turn;
    // The pointer does not move between press and release.
    bool still;
  };
  const Case cases[] = {
      // Press, motion and release reach the editor together, as xdotool sends them.
      {"a 60-pixel drag in one burst",
       [&] {
         x.press(3);
         x.moveTo(x0 + 60, y0);
         x.release(3);
       },
       false, 4.0f, false},
      {"a 60-pixel drag over many frames",
       [&] {
         x.press(3);
         ASSERT_TRUE(framesUntil([this] { return inputTaken(); }));
         for (int step = 1; step <= 6; ++step) {
           x.moveTo(x0 + 10 * step, y0);
           ASSERT_TRUE(framesUntil([this] { return inputTaken(); }));
         }
         x.release(3);
       },
       false, 4.0f, false},
      {"a drag out and back to where it began",
       [&] {
         x.press(3);
         ASSERT_TRUE(framesUntil([this] { return inputTaken(); }));
         x.moveTo(x0 + 60, y0);
         ASSERT_TRUE(framesUntil([this] { return inputTaken(); }));
         x.moveTo(x0, y0);
         x.release(3);
       },
       false, 0.0f, false},
      {"an agent's 60-pixel drag",
       [&] {
         ZrvInputStep along{0, x0 + 60, y0};
         along.seconds = 0.1f;
         agentPlays({ZrvInputStep{0, x0, y0}, rightDown(x0, y0), along, rightUp(x0 + 60, y0)});
       },
       // An agent's input reaches the panels and the game, not the fly camera.
       false, 0.0f, false},
      {"a right click", [&] { x.clickAt(x0, y0, 3); }, true, 0.0f, true},
      {"a right click with a tremble",
       [&] {
         x.press(3);
         x.moveTo(x0 + 3, y0 - 2);
         x.release(3);
       },
       true, 0.0f, false},
      {"an agent's right click", [&] { agentPlays({ZrvInputStep{0, x0, y0}, rightDown(x0, y0), rightUp(x0, y0)}); },
       true, 0.0f, true},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.way);
    x.moveTo(x0, y0);
    ASSERT_TRUE(framesUntil([this] { return inputTaken(); }));
    const Ogre::Quaternion before = editor->getCamera()->getDerivedOrientation();
    ASSERT_NO_FATAL_FAILURE(each.send());
    if (each.menu) {
      EXPECT_TRUE(framesUntil([this] { return drawsEveryMenuItem(); })) << "no scene menu";
      EXPECT_NEAR(menu().getPosition().x, start.x, 6.0f) << "the menu opens where the click was";
      if (each.still) EXPECT_LT(turnedSince(before), 0.01f) << "a click turned the view";
      x.tap("Escape");
      ASSERT_TRUE(framesUntil([this] { return inputTaken() && !menu().getIsOpen() && menuItemsDrawn().empty(); }));
    } else {
      ASSERT_NO_FATAL_FAILURE(untilSettled());
      // 0.15 degrees a pixel: 9 for 60 pixels.
      EXPECT_GE(turnedSince(before), each.turn) << "the drag did not turn the view";
      EXPECT_FALSE(menu().getIsOpen());
      EXPECT_TRUE(menuItemsDrawn().empty()) << "the scene menu is drawn";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, RightDragGlTest, ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}),
                         screenSizeName);

}  // namespace
