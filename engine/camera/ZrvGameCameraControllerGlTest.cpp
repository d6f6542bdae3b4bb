// The play-mode mouse lock and its banner, in a window under Xvfb.
#include "engine/camera/ZrvGameCameraController.h"
#include "engine/core/WindowedEngineFixture.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/input/ZrvMouseManager.h"
#include "engine/ui2d/ZrvBase2D.h"

#include <OgreRenderWindow.h>
#include <OgreViewport.h>
#include <imgui.h>

#include <optional>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Writes the running and paused flags straight into the engine, so a test can pause or resume
// between two frames without going through a full change of game state.
class PausableEngine : public FullHdEngine {
 public:
  void setGame(bool isRunning, bool isPaused) {
    running = isRunning;
    paused = isPaused;
  }
};

// An ImGui panel over the window's top-left corner.
class Panel2D : public ZrvBase2D {
 public:
  // The position and size are set again before each Begin, so the panel covers 0 to 400 on both
  // axes in each frame it is drawn. The Esc test relies on this: (100, 100) lies on the panel and
  // (1500, 800) lies off it.
  void draw(const Ogre::RenderTargetViewportEvent&) override {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 400));
    ImGui::Begin("panel");
    ImGui::End();
  }
};

class MouseLockTest : public WindowedEngineTestOf<PausableEngine> {
 protected:
  void SetUp() override {
    WindowedEngineTestOf::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so this check is what stops
    // the lines below from using an engine or window that was not made.
    if (HasFatalFailure()) return;
    // White shows up the banner's translucent black: a pixel under black of opacity a reads 1 - a.
    engine->getWindow()->getViewport(0)->setBackgroundColour(Ogre::ColourValue::White);
    engine->initGameMode();
    controller = engine->getGameCameraController();
    engine->setGame(true, false);
  }
  // The mouse manager comes from getInstance and outlives a single test, so the button is let go
  // here even when a test failed while holding it. The engine may be null after a failed SetUp,
  // and the controller reference is dropped before the base takes the engine down.
  void TearDown() override {
    mouse->setMouseButtonDown(OgreBites::BUTTON_LEFT, false);
    if (engine) engine->getKeyboard()->clearKeys();
    controller.reset();
    WindowedEngineTestOf::TearDown();
  }
  void press(const char* key, bool down) {
    ZrvKeyboard& keyboard = *engine->getKeyboard();
    keyboard.setKeyDown(keyboard.getKeyCode(key), down);
  }
  // The banner's background and text colours in this frame's foreground list.
  struct Banner {
    ImVec2 corner;
    unsigned backgroundAlpha;
    unsigned textAlpha;
  };
  // Reads the vertices left by the last rendered frame. The first visible black vertex opens the
  // banner, later black ones can pull the corner up and left, and white ones raise the text
  // opacity to the highest seen. White vertices ahead of any black one are ignored, and no black
  // vertex means no banner.
  std::optional<Banner> banner() {
    const ImDrawList* list = ImGui::GetForegroundDrawList();
    std::optional<Banner> found;
    for (const ImDrawVert& vertex : list->VtxBuffer) {
      // The top byte is the opacity and the lower three are the colour: 0x5A000000 gives colour 0
      // and opacity 90.
      const unsigned rgb = vertex.col & 0x00FFFFFF;
      const unsigned alpha = vertex.col >> 24;
      if (rgb == 0 && alpha > 0 && !found) found = Banner{vertex.pos, alpha, 0};
      if (rgb == 0x00FFFFFF && found) found->textAlpha = std::max(found->textAlpha, alpha);
      if (rgb == 0 && found && vertex.pos.x <= found->corner.x && vertex.pos.y <= found->corner.y) {
        found->corner = vertex.pos;
      }
    }
    return found;
  }
  Ogre::ColourValue pixel(float x, float y) {
    return GlTestWindow::pixelOf(*engine->getWindow(), static_cast<unsigned>(x), static_cast<unsigned>(y));
  }
  // Frames until the mouse is locked, at most `limit`.
  bool framesUntilLocked(int limit) {
    // The lock is tested before each frame, so an already locked mouse renders none, and the
    // return value reports the state after the last frame.
    for (int frame = 0; frame < limit && !mouse->isMouseLocked(); ++frame) renderFrame();
    return mouse->isMouseLocked();
  }

  std::shared_ptr<ZrvMouseManager> mouse = ZrvMouseManager::getInstance();
  std::shared_ptr<ZrvGameCameraController> controller;
};

}  // namespace

TEST_F(MouseLockTest, theFirstRunningFrameLocksAndTheBannerFadesInItsLastSecond) {
  controller->setControllerType("hover");
  controller->setMouseLock(1);
  renderFrame();
  ASSERT_TRUE(mouse->isMouseLocked());
  EXPECT_FLOAT_EQ(controller->getLockMessageTime(), 3.0f);

  // Paused, the banner stays drawn and its time stands still.
  engine->setGame(true, true);
  // The direct call still counts down while paused, taking 3.0 to 0.5. The two paused frames after
  // it must not take any more.
  controller->update(2.5f);
  renderFrame();
  renderFrame();
  EXPECT_FLOAT_EQ(controller->getLockMessageTime(), 0.5f);
  const auto shown = banner();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->backgroundAlpha, 90u);
  // Half a second is left of the fading second: 255 * 0.5 = 127.5, cut to 127.
  EXPECT_EQ(shown->textAlpha, 127u);
  // Black at 90/255 over the white background, left of the text.
  const Ogre::ColourValue behind = pixel(shown->corner.x + 10, shown->corner.y + 12);
  EXPECT_NEAR(behind.r, 1.0f - 90.0f / 255.0f, 0.02f) << behind;
  EXPECT_GT(pixel(20, 1000).r, 0.98f) << "nothing elsewhere";

  engine->setGame(true, false);
  // 0.6 s is more than the 0.5 s left, so the banner ends while the lock itself stays.
  controller->update(0.6f);
  renderFrame();
  EXPECT_FALSE(banner()) << "gone after 3 s";
  EXPECT_TRUE(mouse->isMouseLocked());
}

TEST_F(MouseLockTest, escReleasesAndOnlyAClickIntoTheViewLocksAgain) {
  const auto panel = std::make_shared<Panel2D>();
  engine->add2DObject(panel.get(), nullptr);
  controller->setControllerType("hover");
  controller->setMouseLock(1);
  ASSERT_TRUE(framesUntilLocked(1));

  // The key is down for exactly one rendered frame, which must be enough to release the lock.
  press("Esc", true);
  renderFrame();
  press("Esc", false);
  EXPECT_FALSE(mouse->isMouseLocked());
  renderFrame();
  EXPECT_FALSE(banner()) << "no banner without the lock";

  ImGui::GetIO().MousePos = ImVec2(100, 100);
  mouse->setMouseButtonDown(OgreBites::BUTTON_LEFT, true);
  EXPECT_FALSE(framesUntilLocked(4)) << "a click on a panel";

  // The button has been down since the click on the panel, so the pointer's position is the one
  // thing that changes between the refused and the accepted lock.
  ImGui::GetIO().MousePos = ImVec2(1500, 800);
  EXPECT_TRUE(framesUntilLocked(4)) << "a click into the view";
  EXPECT_GT(controller->getLockMessageTime(), 2.9f);
  mouse->setMouseButtonDown(OgreBites::BUTTON_LEFT, false);
  renderFrame();
  EXPECT_TRUE(banner());
  // The engine was handed a raw pointer, so the panel is taken out before its shared_ptr ends with
  // the test.
  engine->remove2DObject(panel.get());
}

TEST_F(MouseLockTest, turningMouseLockOffWhileLockedReleasesTheMouse) {
  controller->setControllerType("hover");
  controller->setMouseLock(1);
  ASSERT_TRUE(framesUntilLocked(1));
  EXPECT_TRUE(mouse->isRelativeMode());
  // The release happens inside the setter, before any frame. The frame rendered afterwards shows
  // that the update does not take the lock again.
  controller->setMouseLock(0);
  EXPECT_FALSE(mouse->isMouseLocked());
  EXPECT_FALSE(mouse->isRelativeMode());
  renderFrame();
  EXPECT_FALSE(mouse->isMouseLocked());
  EXPECT_FALSE(banner());
}

TEST_F(MouseLockTest, aSwitchAwayFromFirstPersonLocksAgainWithAFreshBanner) {
  controller->setControllerType("firstPerson");
  controller->setMouseLock(1);
  ASSERT_TRUE(framesUntilLocked(1));
  // Spends one of the banner's three seconds, so a time above 2.9 at the end can come only from a
  // new lock and not from the old one carried on.
  controller->update(1.0f);
  controller->setControllerType("hover");
  // The first-person controller's clear releases the lock; the next frame
  // takes it again.
  renderFrame();
  EXPECT_EQ(controller->getFirstPersonController(), nullptr);
  EXPECT_TRUE(framesUntilLocked(2));
  EXPECT_GT(controller->getLockMessageTime(), 2.9f);
}

TEST_F(MouseLockTest, stopUnlocksTheMouse) {
  controller->setControllerType("hover");
  controller->setMouseLock(1);
  ASSERT_TRUE(framesUntilLocked(1));
  engine->resetGameCameraState();
  EXPECT_FALSE(mouse->isMouseLocked());
  // The setting must go off along with the lock, or the next running frame could lock the mouse
  // again.
  EXPECT_FALSE(controller->getMouseLock());
}
