/*
 * Checks the button's geometry, the key it holds on the engine keyboard and its Lua properties.
 * The layout tests use a bare button with a fixed viewport. The others send mouse events through
 * the engine and read the keyboard back, so they cover the path from click to key, including the
 * different ways a press can end.
 */
#include "engine/ui2d/ZrvRoundButton.h"

#include "engine/core/TimedEngineFixture.h"
#include "engine/input/InputEvents.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/ui2d/ImGuiFrames.h"

#include <OgreImGuiOverlay.h>
#include <OgreRenderTargetListener.h>

#include <functional>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Sets the viewport by hand, so the geometry can be tested without an engine or init.
class PlacedRoundButton : public ZrvRoundButton {
 public:
  explicit PlacedRoundButton(Viewport2D rect) { viewport = rect; }
};

// A button at (200, 200) of the default 1280 x 720 canvas, radius 40.
class RoundButtonTest : public TimedEngineTest {
 protected:
  void SetUp() override {
    TimedEngineTest::SetUp();
    prepareImGuiFrames(ImVec2(1280, 720));
    makeButton();
  }
  // Also replaces an earlier button, which lets a loop start each case with one that is unpressed
  // and registered. The button must be in a shared_ptr before init, whose release handler takes a
  // weak reference to it.
  void makeButton() {
    roundButton = std::make_shared<ZrvRoundButton>();
    roundButton->setKey("Space");
    roundButton->setX(200);
    roundButton->setY(200);
    roundButton->init();
  }
  void pressAt(int x, int y) { engine->mousePressed(button(x, y, true)); }
  void releaseAt(int x, int y) { engine->mouseReleased(button(x, y, false)); }
  // draw uses ImGui's mouse position and background draw list, so it runs between NewFrame and
  // EndFrame; nothing is rendered.
  void frame() {
    ImGui::NewFrame();
    roundButton->draw(event);
    ImGui::EndFrame();
  }
  bool keyDown(const std::string& name) { return engine->getKeyboard()->isKeyDown(name); }

  Ogre::ImGuiOverlay overlay;
  Ogre::RenderTargetViewportEvent event{nullptr};
  std::shared_ptr<ZrvRoundButton> roundButton;
};

}  // namespace

TEST(RoundButtonLayout, theLargerCanvasFactorSetsTheRadius) {
  struct Case {
    ZrvBase2D::Viewport2D viewport;
    float scaleX;
    float scaleY;
    float radius;
  };
  // 1280 x 1440 has factors 1 and 2, and the larger gives 80. Scales 2 and 0 average to 1, and -1
  // counts as 1, so both keep 40.
  for (const Case& c : {Case{{0, 0, 1280, 720}, 1, 1, 40}, Case{{0, 0, 1920, 1080}, 1, 1, 60},
                        Case{{0, 0, 1280, 1440}, 1, 1, 80}, Case{{0, 0, 1280, 720}, 2, 0, 40},
                        Case{{0, 0, 1280, 720}, -1, 1, 40}}) {
    PlacedRoundButton placed(c.viewport);
    placed.setScaleX(c.scaleX);
    placed.setScaleY(c.scaleY);
    EXPECT_FLOAT_EQ(placed.getRadius(), c.radius) << c.viewport.width << "x" << c.viewport.height;
  }
}

TEST(RoundButtonLayout, theRimIsInsideAndTheCornersOfItsSquareAreNot) {
  PlacedRoundButton placed({0, 0, 1280, 720});
  placed.setX(100);
  placed.setY(100);
  // These two points are exactly 40 from the centre, on the rim, while (139, 139) is about 55
  // away.
  EXPECT_TRUE(placed.isPointInside(140, 100));
  EXPECT_TRUE(placed.isPointInside(100, 60));
  EXPECT_FALSE(placed.isPointInside(139, 139)) << "inside the bounding square only";
  placed.setPivotX(10);
  EXPECT_FLOAT_EQ(placed.getCenter().x, 90) << "the pivot is in unscaled canvas pixels";
  placed.setVisible(0);
  EXPECT_FALSE(placed.isPointInside(100, 100));
}

TEST_F(RoundButtonTest, theKeyIsDownWhileHeldInARunningGameOnly) {
  pressAt(200, 200);
  EXPECT_FALSE(roundButton->getPressed()) << "edit mode";
  EXPECT_FALSE(keyDown("Space"));
  play();
  // 39 pixels below the centre, just inside the radius of 40.
  pressAt(200, 239);
  EXPECT_TRUE(roundButton->getPressed());
  EXPECT_TRUE(keyDown("Space"));
  releaseAt(200, 200);
  EXPECT_FALSE(roundButton->getPressed());
  EXPECT_FALSE(keyDown("Space"));
  pressAt(239, 239);
  EXPECT_FALSE(keyDown("Space")) << "a corner of the square is outside";
}

TEST_F(RoundButtonTest, aHeldKeyGoesUpHoweverThePressEnds) {
  struct Case {
    const char* what;
    std::function<void()> act;
  };
  for (const Case& c : {Case{"released outside", [this] { releaseAt(600, 600); }},
                        Case{"game stops",
                             [this] {
                               // Stopping the game does not lift the key by itself; the next draw
                               // notices it, so this case needs a frame.
                               engine->setGameState(false, false, Stopped);
                               frame();
                             }},
                        Case{"hidden", [this] { roundButton->setVisible(0); }},
                        Case{"removed", [this] { roundButton->remove(); }},
                        Case{"cleared", [this] { roundButton->clear(); }},
                        Case{"destroyed", [this] { roundButton.reset(); }}}) {
    // Earlier cases hide, remove or stop things, so the button and the running state are set up
    // anew. The lambdas capture the fixture and therefore act on this new button.
    makeButton();
    play();
    pressAt(200, 200);
    ASSERT_TRUE(keyDown("Space")) << c.what;
    c.act();
    EXPECT_FALSE(keyDown("Space")) << c.what;
  }
}

TEST_F(RoundButtonTest, aNewKeyWhilePressedLetsGoOfTheOldOne) {
  play();
  pressAt(200, 200);
  roundButton->setKey("E");
  EXPECT_FALSE(keyDown("Space"));
  EXPECT_TRUE(keyDown("E"));
  // The release has to lift "E", the key held now, not the "Space" that the press began with.
  releaseAt(200, 200);
  EXPECT_FALSE(keyDown("E"));
}

TEST_F(RoundButtonTest, twoButtonsOnOneKeyShareIt) {
  auto other = std::make_shared<ZrvRoundButton>();
  other->setKey("Space");
  other->setX(400);
  other->setY(200);
  other->init();
  play();
  pressAt(200, 200);
  pressAt(400, 200);
  // Hiding the second button sends "Space" up although the first is still pressed; presses on a
  // key are not counted.
  other->setVisible(0);
  EXPECT_FALSE(keyDown("Space")) << "the keyboard holds one state per key";
  EXPECT_TRUE(roundButton->getPressed());
}

TEST_F(RoundButtonTest, scriptsSetTheKeyAndReadPressed) {
  run("b = ZrvRoundButton.new(); b.key = 'E'; b.x = 300; b.y = 300; b:init(); b:addToScene(nil)");
  EXPECT_EQ(eval("b.Pressed"), "false");
  // Pressed is read-only for scripts. The assignment is a statement, so it is wrapped in a
  // function to be evaluated as an expression.
  EXPECT_NE(eval("(function() b.Pressed = true end)()").find("error"), std::string::npos);
  play();
  pressAt(300, 300);
  EXPECT_EQ(eval("b.Pressed"), "true");
  EXPECT_TRUE(keyDown("E"));
  releaseAt(300, 300);
}
