/*
 * Drives the joystick through simulated touches and mouse state, without a window, and checks its
 * directions, the keys it holds and the editor camera's flags. Input is only evaluated when the
 * joystick is drawn, so a test changes the input first and then runs a frame before it looks at
 * the result. Key state, touch reservations and camera flags live outside the joystick, which is
 * why many tests check that they are let go as well as taken.
 */
#include "engine/ui2d/ZrvJoystick.h"

#include "engine/core/TimedEngineFixture.h"
#include "engine/input/InputEvents.h"
#include "engine/input/TouchTracker.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/ui2d/ZrvSprite.h"
#include "engine/ui2d/ImGuiFrames.h"

#include <OgreImGuiOverlay.h>
#include <OgreRenderTargetListener.h>

#include <functional>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Display pixels over a power-of-two display are exact touch fractions.
constexpr float kPadDisplay = 1024.0f;
// The joystick's canvas is the default 1280 x 720 one (no window), so s = 1:
// base (100, 300) to (300, 500), centre (200, 400).
constexpr float kCenterX = 200.0f;
constexpr float kCenterY = 400.0f;

class JoystickTest : public TimedEngineTest {
 protected:
  void SetUp() override {
    TimedEngineTest::SetUp();
    prepareImGuiFrames(ImVec2(kPadDisplay, kPadDisplay));
    joystick = std::make_shared<ZrvJoystick>();
    joystick->setX(100);
    joystick->setY(300);
  }
  // The joystick goes first, while the engine whose keys and touches it may hold still exists.
  // Both finger ids used here are then lifted, so a test that ends with a finger down leaves none
  // behind in the shared touch tracker.
  void TearDown() override {
    joystick.reset();
    for (int id : {1, 2}) engine->touchReleased(finger(id, 0, 0));
    TimedEngineTest::TearDown();
  }

  // Draws this joystick alone, not the engine's whole frame. Mouse values written to ImGuiIO
  // beforehand take effect in NewFrame.
  void frame() {
    ImGui::NewFrame();
    joystick->draw(event);
    ImGui::EndFrame();
  }
  void touchAt(int id, float x, float y) { engine->touchPressed(finger(id, x / kPadDisplay, y / kPadDisplay)); }
  void moveTo(int id, float x, float y) { engine->touchMoved(finger(id, x / kPadDisplay, y / kPadDisplay)); }
  void lift(int id) { engine->touchReleased(finger(id, 0, 0)); }
  // A touch taken at the centre, then moved by the offset.
  void holdAt(float dx, float dy) {
    touchAt(1, kCenterX, kCenterY);
    frame();
    // The frame before this move lets the joystick take the touch while it is inside the base. An
    // offset of 200 ends at x = 400, beyond the base's right edge at 300.
    moveTo(1, kCenterX + dx, kCenterY + dy);
    frame();
  }
  bool keyDown(const std::string& name) { return engine->getKeyboard()->isKeyDown(name); }
  std::string directions() {
    std::string text;
    if (joystick->getUp()) text += "U";
    if (joystick->getDown()) text += "D";
    if (joystick->getLeft()) text += "L";
    if (joystick->getRight()) text += "R";
    return text;
  }

  Ogre::ImGuiOverlay overlay;
  Ogre::RenderTargetViewportEvent event{nullptr};
  std::shared_ptr<ZrvJoystick> joystick;
};

}  // namespace

TEST_F(JoystickTest, idleTheKnobSitsCentredInTheBase) {
  const ZrvJoystick::DrawDimensions d = joystick->computeDimensions(joystick->getViewport());
  EXPECT_FLOAT_EQ(d.baseSize, 200);
  EXPECT_FLOAT_EQ(d.knobSize, 80);
  EXPECT_FLOAT_EQ(d.knobTravel, 100);
  EXPECT_FLOAT_EQ(d.deadZone, 50);
  frame();
  // Sprite positions are top-left corners: the centre (200, 400) less half the knob size of 80
  // gives (160, 360).
  EXPECT_FLOAT_EQ(joystick->getKnobSprite()->position.x, 160);
  EXPECT_FLOAT_EQ(joystick->getKnobSprite()->position.y, 360);
  EXPECT_TRUE(joystick->getNone());
  EXPECT_EQ(directions(), "");
}

TEST_F(JoystickTest, directionsFollowTheKnobOffset) {
  play();
  struct Case {
    float dx;
    float dy;
    const char* expected;
    float knobDx;
  };
  // The travel limit of 100 turns an offset of 200 into 100. It applies to each axis: 60, 100 is
  // about 117 long, yet x stays 60. Down alone is expected there, although 60 is also over the
  // dead zone of 50. An offset of exactly 50 gives no direction, but the joystick still counts as
  // held.
  for (const Case& c : {Case{60, 0, "R", 60}, Case{200, 0, "R", 100}, Case{60, 60, "DR", 60}, Case{60, 100, "D", 60},
                        Case{50, 0, "", 50}, Case{-60, -60, "UL", -60}}) {
    holdAt(c.dx, c.dy);
    EXPECT_EQ(directions(), c.expected) << c.dx << "," << c.dy;
    EXPECT_FALSE(joystick->getNone());
    // Adding half the knob size, 40, turns the sprite's left edge into the knob's centre.
    EXPECT_FLOAT_EQ(joystick->getKnobSprite()->position.x + 40, kCenterX + c.knobDx) << c.dx << "," << c.dy;
    lift(1);
    frame();
    EXPECT_TRUE(joystick->getNone());
  }
}

TEST_F(JoystickTest, onlyTheChangedDirectionsSendTheirKeys) {
  play();
  holdAt(60, 0);
  EXPECT_TRUE(keyDown("Right"));
  // Taken up behind the joystick's back: a repeated send would press it.
  engine->getKeyboard()->setKeyDown(engine->getKeyboard()->getKeyCode("Right"), false);
  moveTo(1, kCenterX + 60, kCenterY - 60);
  frame();
  EXPECT_EQ(directions(), "UR");
  EXPECT_TRUE(keyDown("Up"));
  EXPECT_FALSE(keyDown("Right")) << "right did not change, so nothing was sent";
  // Pressed again by hand, so that the last check sees the joystick's own release and not the key
  // state forced above.
  engine->getKeyboard()->setKeyDown(engine->getKeyboard()->getKeyCode("Right"), true);
  lift(1);
  frame();
  EXPECT_FALSE(keyDown("Up"));
  EXPECT_FALSE(keyDown("Right"));
}

TEST_F(JoystickTest, aSecondTouchIsNotTakenWhileOneHolds) {
  play();
  holdAt(60, 0);
  // This touch lands inside the base, at (140, 400), so only the first touch's hold keeps it from
  // being taken.
  touchAt(2, kCenterX - 60, kCenterY);
  frame();
  EXPECT_EQ(directions(), "R");
  EXPECT_FALSE(TouchTracker::getInstance()->isTouchReserved(2));
  // One frame both drops the lifted touch and takes the waiting one, so the direction goes from
  // right to left without an idle frame between.
  lift(1);
  frame();
  EXPECT_TRUE(TouchTracker::getInstance()->isTouchReserved(2)) << "the same frame takes the touch still inside";
  EXPECT_EQ(directions(), "L");
}

TEST_F(JoystickTest, aLeftDragOntoTheBaseIsCapturedOneFrameLaterAndFollowedOutside) {
  play();
  ImGuiIO& io = ImGui::GetIO();
  // The button goes down at (20, 20), off the base, so the drag has to reach the joystick from
  // outside.
  io.MouseDown[0] = true;
  io.MousePos = ImVec2(20, 20);
  frame();
  io.MousePos = ImVec2(kCenterX + 60, kCenterY);
  frame();
  EXPECT_TRUE(joystick->getNone()) << "the sprites saw the button off the base last frame";
  frame();
  EXPECT_TRUE(joystick->isMouseCaptured());
  EXPECT_EQ(directions(), "R");
  // At y = 800 the pointer is far below the base, which ends at 500. The capture keeps the
  // joystick held until the button is released.
  io.MousePos = ImVec2(kCenterX, kCenterY + 400);
  frame();
  EXPECT_EQ(directions(), "D");
  io.MouseDown[0] = false;
  frame();
  EXPECT_TRUE(joystick->getNone());
  EXPECT_FALSE(keyDown("Down"));
}

TEST_F(JoystickTest, heldInputIsLetGoWhenTheJoystickStopsTakingItOrGoes) {
  struct Case {
    const char* what;
    std::function<void()> act;
  };
  // Stopping the game needs a frame, because the joystick notices it while drawing. The other four
  // cases run no frame, so the call itself has to let go of the key and the touch.
  for (const Case& c : {Case{"game stops",
                             [this] {
                               engine->setGameState(false, false, Stopped);
                               frame();
                             }},
                        Case{"hidden", [this] { joystick->setVisible(0); }},
                        Case{"removed", [this] { joystick->remove(); }},
                        Case{"cleared", [this] { joystick->clear(); }},
                        Case{"destroyed", [this] { joystick.reset(); }}}) {
    // Each case starts with a new joystick in a running game, since the case before may have
    // stopped the game or hidden, removed or destroyed the joystick.
    joystick = std::make_shared<ZrvJoystick>();
    joystick->setX(100);
    joystick->setY(300);
    play();
    holdAt(60, 0);
    ASSERT_TRUE(keyDown("Right")) << c.what;
    ASSERT_TRUE(TouchTracker::getInstance()->isTouchReserved(1));
    c.act();
    EXPECT_FALSE(keyDown("Right")) << c.what;
    EXPECT_FALSE(TouchTracker::getInstance()->isTouchReserved(1)) << c.what;
    lift(1);
  }
}

TEST_F(JoystickTest, aNewKeyNameWhileHeldLetsGoOfTheOldKey) {
  play();
  holdAt(60, 0);
  // No frame runs before the next two checks: the setter itself swaps the held key. The later
  // release must then reach D, not the old name.
  joystick->setRightKey("D");
  EXPECT_FALSE(keyDown("Right"));
  EXPECT_TRUE(keyDown("D"));
  lift(1);
  frame();
  EXPECT_FALSE(keyDown("D"));
}

TEST_F(JoystickTest, onlyTheEngineJoystickSteersTheEditorCameraAndOnlyOnChanges) {
  setupScene();
  engine->setupEditorCamera();
  auto camera = engine->getCameraController();
  // A game's joystick in edit mode takes no input and leaves held W alone.
  camera->keyPressed(key('w', true));
  // Forward is already set by W, so the telling check comes after the lift: a joystick that never
  // drove the camera must not clear the flags.
  holdAt(0, -60);
  EXPECT_TRUE(joystick->getNone());
  EXPECT_TRUE(camera->isGoingForward());
  lift(1);
  frame();
  EXPECT_TRUE(camera->isGoingForward());
  camera->keyPressed(key('w', false));

  joystick->setEngineJoystick(true);
  // The engine joystick sits in the top-right corner: base (1056, 24).
  const float cx = 1156;
  // The centre is the corner plus half the base size of 200: 1056 + 100 = 1156 and 24 + 100 = 124.
  const float cy = 124;
  touchAt(1, cx, cy);
  frame();
  moveTo(1, cx, cy - 60);
  frame();
  EXPECT_TRUE(camera->isGoingForward());
  EXPECT_FALSE(keyDown("Up")) << "no key in edit mode";
  // Held still: the flags are not written again, so a key's change stays.
  camera->setMovementFlags(true, false, true, false);
  frame();
  EXPECT_TRUE(camera->isGoingLeft());
  lift(1);
  frame();
  // Letting go clears the left flag too, although the joystick never set it: the release covers
  // the movement flags as a group, not just the direction that was held.
  EXPECT_FALSE(camera->isGoingForward());
  EXPECT_FALSE(camera->isGoingLeft());
  // While a game runs the engine joystick is never held.
  play();
  touchAt(1, cx, cy);
  frame();
  EXPECT_TRUE(joystick->getNone());
  EXPECT_FALSE(TouchTracker::getInstance()->isTouchReserved(1));
}

TEST_F(JoystickTest, scriptsSeeTheDirectionsAndFindTheJoystickByName) {
  run("j = ZrvJoystick.new(); j.name = 'pad'; j.x = 100; j.y = 300; j.upKey = 'W'; j:init(); j:addToScene(nil)");
  EXPECT_EQ(eval("engine.getJoystickByName('pad') == j"), "true");
  EXPECT_EQ(eval("engine.getJoystickByName('other')"), "nil");
  EXPECT_EQ(eval("j.upKey .. j.downKey .. j.leftKey .. j.rightKey"), "WDownLeftRight");
  EXPECT_EQ(eval("j.None"), "true");
  // The directions are read-only for scripts, and pivotX cannot be set on a joystick, so both
  // assignments must raise an error.
  EXPECT_NE(eval("(function() j.Up = true end)()").find("error"), std::string::npos);
  EXPECT_NE(eval("(function() j.pivotX = 1 end)()").find("error"), std::string::npos);
  EXPECT_EQ(eval("j.onMousePressed"), "nil");
  play();
  // From here the fixture's helpers drive the script's joystick instead of the one from SetUp. It
  // has the same position, so the touch centre still fits.
  joystick = engine->getJoystickByName("pad");
  ASSERT_TRUE(joystick);
  holdAt(0, -60);
  EXPECT_EQ(eval("tostring(j.Up) .. tostring(j.None)"), "truefalse");
  EXPECT_TRUE(keyDown("W"));
  // A lookup by name must also check the type: a label with a matching name is no joystick.
  run("label = ZrvLabel.new(); label.name = 'text'; label:addToScene(nil)");
  EXPECT_EQ(eval("engine.getJoystickByName('text')"), "nil");
}

TEST_F(JoystickTest, aGameJoystickOnScreenLeavesTheEditorCameraFlyingAsFar) {
  setupScene();
  engine->setupEditorCamera();
  auto camera = engine->getCameraController();
  // Flies with W held for 60 steps and returns the distance from the origin. If drawing the
  // joystick wrote idle directions to the camera in each frame, it would cancel W and shorten the
  // flight.
  const auto flyOneSecond = [&](bool withJoystick) {
    engine->getCameraController()->getNode()->setPosition(0, 0, 0);
    camera->keyPressed(key('w', true));
    for (int step = 0; step < 60; ++step) {
      if (withJoystick) frame();
      engine->wholeFrame();
    }
    camera->keyPressed(key('w', false));
    // These steps without a key let the camera come to rest, so the second flight does not start
    // with speed left from the first.
    for (int step = 0; step < 120; ++step) engine->wholeFrame();
    return camera->getNode()->getPosition().length();
  };
  const float alone = flyOneSecond(false);
  engine->add2DObject(joystick.get(), nullptr);
  const float beside = flyOneSecond(true);
  // Without this, two flights that barely move could agree and prove nothing.
  ASSERT_GT(alone, 10.0f);
  EXPECT_NEAR(beside, alone, alone * 0.05f);
}

TEST_F(JoystickTest, theEngineDrawsItsOwnJoystickOnMobileInEditModeWhileShown) {
  setupScene();
  engine->setupEditorCamera();
  engine->setupJoystick();
  const auto own = engine->getJoystick();
  ASSERT_TRUE(own);
  EXPECT_TRUE(own->getEngineJoystick());
  EXPECT_TRUE(engine->getObjectList2D().empty()) << "not in the 2D list";
  // Goes through the engine's updateJoystick instead of calling draw, because the engine's
  // decision whether to draw is what is tested. The one touch stays down throughout, so each check
  // depends on that decision alone.
  const auto engineFrame = [&] {
    ImGui::NewFrame();
    engine->updateJoystick(event);
    ImGui::EndFrame();
  };
  touchAt(1, 1156, 124);
  engineFrame();
  EXPECT_FALSE(own->isTouchHeld()) << "the desktop build draws it not";
  engine->mobile = true;
  engineFrame();
  EXPECT_TRUE(own->isTouchHeld());
  engine->setJoystickVisible(false);
  EXPECT_FALSE(own->isTouchHeld()) << "hiding lets go of the touch";
  engineFrame();
  EXPECT_FALSE(own->isTouchHeld());
  engine->setJoystickVisible(true);
  play();
  engineFrame();
  EXPECT_FALSE(own->isTouchHeld()) << "not drawn while a game runs";
}
