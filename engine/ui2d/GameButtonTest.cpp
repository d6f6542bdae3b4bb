/*
 * Drives a GameButton through ImGui frames with a made-up mouse and checks which key or mouse
 * button the game then sees as held. The fixture gives each test a button bound to Space. The
 * button acts on what its sprite saw in the frame before, so a press or release needs two frames
 * to reach the game, and frames are mostly run in pairs. Some tests also move the key by hand, to
 * tell a state sent once from one sent again.
 */
#include "engine/ui2d/GameButton.h"

#include "engine/core/TimedEngineFixture.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/input/ZrvMouseManager.h"
#include "engine/ui2d/ZrvSprite.h"
#include "engine/ui2d/ImGuiFrames.h"

#include <OgreImGuiOverlay.h>
#include <OgreRenderTargetListener.h>

#include <functional>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A button at (100, 100), 120 x 120, driven by the left mouse button.
class GameButtonTest : public TimedEngineTest {
 protected:
  void SetUp() override {
    TimedEngineTest::SetUp();
    prepareImGuiFrames(ImVec2(1280, 720));
    gameButton = std::make_shared<GameButton>();
    gameButton->setPos(100, 100);
    gameButton->setSize(120, 120);
    gameButton->setKey("Space");
  }
  // The button goes before the base teardown, because its destructor may still send a release. The
  // right mouse button is lifted by hand, so a test that fails halfway does not leave it down in
  // the shared mouse manager.
  void TearDown() override {
    gameButton.reset();
    ZrvMouseManager::getInstance()->setMouseButtonDown(OgreBites::BUTTON_RIGHT, false);
    TimedEngineTest::TearDown();
  }
  // The default mouse place is the middle of the button: 100 + 120 / 2 = 160 on both axes. The
  // null check lets a frame run after a test has dropped the button.
  void frame(bool leftDown, ImVec2 mouse = ImVec2(160, 160)) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = mouse;
    io.MouseDown[0] = leftDown;
    ImGui::NewFrame();
    if (gameButton) gameButton->draw(event);
    ImGui::EndFrame();
  }
  ZrvKeyboard& keyboard() { return *engine->getKeyboard(); }
  bool spaceDown() { return keyboard().isKeyDown("Space"); }
  void setSpace(bool down) { keyboard().setKeyDown(keyboard().getKeyCode("Space"), down); }

  Ogre::ImGuiOverlay overlay;
  Ogre::RenderTargetViewportEvent event{nullptr};
  std::shared_ptr<GameButton> gameButton;
};

}  // namespace

TEST_F(GameButtonTest, aNewButtonIsHalfTransparentAndNamedApartFromOthers) {
  GameButton fresh;
  EXPECT_FLOAT_EQ(fresh.getSize().x, 80);
  EXPECT_FLOAT_EQ(fresh.getPos().x, 0);
  EXPECT_FLOAT_EQ(fresh.getSprite()->color.w, 0.5f);
  EXPECT_EQ(fresh.getSprite()->flags, 143);
  EXPECT_EQ(fresh.getSprite()->name.rfind("GameButton_", 0), 0u);
  EXPECT_NE(fresh.getSprite()->name, gameButton->getSprite()->name);
  EXPECT_FLOAT_EQ(gameButton->getSprite()->position.x, 100) << "the setters move the sprite";
  EXPECT_FLOAT_EQ(gameButton->getSprite()->size.y, 120);
}

TEST_F(GameButtonTest, holdingSendsDownOnceAndLettingGoSendsUpOnce) {
  play();
  frame(true);
  EXPECT_FALSE(gameButton->isPressed()) << "the sprite saw the press only while drawing";
  frame(true);
  EXPECT_TRUE(gameButton->isPressed());
  EXPECT_TRUE(spaceDown());
  EXPECT_FLOAT_EQ(gameButton->getSprite()->color.w, 1.0f);
  // Lifting Space behind the button's back would show a repeated send: draw sends only when the
  // pressed state changes, so two more held frames must leave the key up.
  setSpace(false);
  frame(true);
  frame(true);
  EXPECT_FALSE(spaceDown()) << "held on: nothing sent again";
  // Space goes down again so that the release has something to lift. The first frame with the
  // mouse up still reads the old press; the second sees the change and sends up.
  setSpace(true);
  frame(false);
  frame(false);
  EXPECT_FALSE(spaceDown());
  setSpace(true);
  frame(false);
  EXPECT_TRUE(spaceDown()) << "let go: nothing sent again";
  setSpace(false);
}

TEST_F(GameButtonTest, theMouseButtonKindDrivesTheMouseManagerAndIgnoresItsKey) {
  gameButton->setMouseButton(OgreBites::BUTTON_RIGHT);
  play();
  frame(true);
  frame(true);
  EXPECT_TRUE(ZrvMouseManager::getInstance()->isMouseButtonDown(OgreBites::BUTTON_RIGHT));
  EXPECT_FALSE(spaceDown());
  frame(false);
  frame(false);
  EXPECT_FALSE(ZrvMouseManager::getInstance()->isMouseButtonDown(OgreBites::BUTTON_RIGHT));
}

TEST_F(GameButtonTest, nothingIsSentInEditModeOrWithoutAKey) {
  frame(true);
  frame(true);
  EXPECT_TRUE(gameButton->isPressed());
  EXPECT_FALSE(spaceDown());
  frame(false);
  // An empty key stops updateKeyboardState before send although the game now runs, while the
  // colour still follows the press.
  gameButton->setKey("");
  play();
  frame(true);
  frame(true);
  EXPECT_FLOAT_EQ(gameButton->getSprite()->color.w, 1.0f);
  EXPECT_FALSE(spaceDown());
}

TEST_F(GameButtonTest, aHeldButtonLetsGoWhenHiddenOrDropped) {
  struct Case {
    const char* what;
    std::function<void()> act;
  };
  for (const Case& c : {Case{"hidden", [this] { gameButton->setVisible(0); }},
                        Case{"dropped", [this] { gameButton.reset(); }}}) {
    // A fresh button for each case, as the hidden case leaves one that no longer draws.
    gameButton = std::make_shared<GameButton>();
    gameButton->setPos(100, 100);
    gameButton->setSize(120, 120);
    gameButton->setKey("Space");
    play();
    frame(true);
    frame(true);
    ASSERT_TRUE(spaceDown()) << c.what;
    // As a stop leaves it: the game no longer runs when the controls go.
    engine->setGameState(false, false, Stopped);
    // No frame runs between this and the check, so the release cannot come from draw. It must go
    // out even though the game has stopped.
    c.act();
    EXPECT_FALSE(spaceDown()) << c.what;
    frame(false);
  }
}
