/*
 * Checks the button's layout arithmetic without an engine, and its press and release handling with
 * one. The input fixture defines a script block "go" that counts clicks and places a button at
 * (100, 100). The button is not listed with the engine for most tests, since the handlers that
 * init registers are enough to receive mouse events.
 */
#include "engine/ui2d/ZrvButton.h"

#include "engine/core/TimedEngineFixture.h"
#include "engine/input/InputEvents.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class SizedButton : public ZrvButton {
 public:
  explicit SizedButton(Viewport2D rect) { viewport = rect; }
};

class ButtonInputTest : public TimedEngineTest {
 protected:
  // The base SetUp comes first, because the script needs the engine's Lua state.
  void SetUp() override {
    TimedEngineTest::SetUp();
    run(R"(
      clicks = 0
      main = {globalVars = {functions = {go = {{event = function() clicks = clicks + 1 end}}}}}
    )");
    button = std::make_shared<ZrvButton>();
    button->setOnClick("go");
    button->setX(100);
    button->setY(100);
    button->init();
  }
  std::shared_ptr<ZrvButton> button;
};

}  // namespace

TEST(ButtonLayout, theLabelIsPaddedAndThePivotIsInCanvasUnits) {
  SizedButton button({0, 0, 1280, 720});
  button.setX(100);
  button.setY(50);
  const ZrvButton::Rect& r = button.getRect();
  EXPECT_FLOAT_EQ(r.left, 100);
  EXPECT_FLOAT_EQ(r.top, 50);
  // The label is empty, so the width is padding alone, 2 * 12 = 24, and the height is 12 + 2 * 8 =
  // 28.
  EXPECT_FLOAT_EQ(r.width, 24);
  EXPECT_FLOAT_EQ(r.height, 28);
  // A pivot of half the size, 12 and 14, centres the box on its position.
  button.setPivotX(12);
  button.setPivotY(14);
  EXPECT_FLOAT_EQ(r.left + r.width / 2, 100);
  EXPECT_FLOAT_EQ(r.top + r.height / 2, 50);

  SizedButton half({0, 0, 640, 360});
  half.updateRect();
  EXPECT_FLOAT_EQ(half.getRect().width, 12);
  EXPECT_FLOAT_EQ(half.getRect().height, 6 + 8);

  SizedButton flipped({0, 0, 1280, 720});
  flipped.setScaleY(-1);
  // The text height stays at 12 while the padding turns negative: 12 - 16 = -4. No point lies
  // inside such a box.
  EXPECT_FLOAT_EQ(flipped.getRect().height, -4);
  EXPECT_FALSE(flipped.isPointInside(5, -2));
}

TEST_F(ButtonInputTest, anyMouseButtonClicksWhileAGameRuns) {
  engine->setGameState(true, false, PlayStatus::Playing);
  // The helper needs its full name, because the fixture's own button member hides it.
  engine->mousePressed(Zorvane3D::Testing::button(110, 110, true, OgreBites::BUTTON_RIGHT));
  EXPECT_EQ(eval("clicks"), "1");
  EXPECT_TRUE(button->isPressed());
  engine->mouseReleased(Zorvane3D::Testing::button(110, 110, false, OgreBites::BUTTON_RIGHT));
  EXPECT_FALSE(button->isPressed());
  engine->mousePressed(Zorvane3D::Testing::button(300, 300, true));
  EXPECT_EQ(eval("clicks"), "1");
}

// The handler sets the flag before it asks whether a game runs, so the flag changes and the script
// is not called.
TEST_F(ButtonInputTest, inEditModeAPressOnlySetsPressed) {
  engine->setGameState(false, false, PlayStatus::Stopped);
  engine->mousePressed(Zorvane3D::Testing::button(110, 110, true));
  EXPECT_TRUE(button->isPressed());
  EXPECT_EQ(eval("clicks"), "0");
}

// The release handler is registered without a hit test of its own, so the position does not
// matter.
TEST_F(ButtonInputTest, aReleaseOutsideTheButtonClearsPressed) {
  engine->mousePressed(Zorvane3D::Testing::button(110, 110, true));
  ASSERT_TRUE(button->isPressed());
  engine->mouseReleased(Zorvane3D::Testing::button(600, 600, false));
  EXPECT_FALSE(button->isPressed());
}

TEST_F(ButtonInputTest, scriptsReadPressedButCannotWriteIt) {
  engine->add2DObject(button.get(), nullptr);
  run("b = ZrvButton.new() b.label = 'Go' b.onClick = 'go'");
  EXPECT_EQ(eval("b.label .. b.onClick"), "Gogo");
  EXPECT_EQ(eval("b.pressed"), "false");
  // Assigning to the read-only property makes the whole chunk fail.
  EXPECT_FALSE(LuaState::run(engine->getLua(), "b.pressed = true"));
}
