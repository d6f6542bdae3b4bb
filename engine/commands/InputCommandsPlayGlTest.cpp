// Played games that answer clicks on their objects and presses of their
// on-screen controls, in the engine's window under Xvfb, with input handed
// to the engine as the application shell hands it.
#include "engine/core/SuiteEngineWindow.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/input/InputEvents.h"
#include "engine/scene/ZrvBase3D.h"
#include "engine/script/binding/LuaBinding.h"
#include "engine/ui2d/ZrvButton.h"
#include "engine/ui2d/ZrvJoystick.h"
#include "engine/ui2d/ZrvSprite.h"

#include <OgreCamera.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Each test calls play with the body of a game, hands input to the engine, steps frames by hand
// and reads the outcome from Lua globals through eval. Nothing advances between those frames, so
// counts per frame can be compared.
class InputCommandsPlayGlTest : public SuiteEngineTest {
 protected:
  // The store comes from getInstance and outlives the test, so it is emptied here; five frames run
  // after the stop and before that, while the sources are still in place.
  void TearDown() override {
    if (!engine) return;
    engine->stop(nullptr);
    for (int index = 0; index < 5; ++index) frame();
    store->clear();
  }
  void frame() { engine->getRoot()->renderOneFrame(); }
  // A failed ASSERT returns from play only, not from the test that called it.
  void play(const std::string& body) {
    store->clear();
    ASSERT_TRUE(store->addSourceFile("<Quillmoor3D>" + body + "</Quillmoor3D>"));
    engine->play();
    ASSERT_TRUE(framesUntilPlaying());
    frame();
    frame();
  }
  // tostring makes each result a string: an unset variable reads as "nil", a count as "1". A Lua
  // failure comes back as text starting with "error: ", which matches no expected value.
  std::string eval(const std::string& code) {
    auto result = LuaState::run(engine->getLua(), "return tostring(" + code + ")");
    if (!result) return "error: " + result.error;
    return result.values.front().as<std::string>();
  }
  // The window pixel where a scene point is drawn.
  std::pair<int, int> pixelOf(const Ogre::Vector3& point) {
    // Ogre divides by w when a matrix multiplies a vector, so projected runs from -1 to 1 across
    // the view. Window rows count downwards, hence the flipped y: in an 800 by 600 window the
    // point (0.5, 0.5) lands on pixel (600, 150).
    Ogre::Camera* camera = engine->getCamera();
    const Ogre::Vector3 projected = camera->getProjectionMatrix() * (camera->getViewMatrix() * point);
    const Ogre::RenderWindow& target = *engine->getWindow();
    return {static_cast<int>(std::lround((projected.x * 0.5f + 0.5f) * target.getWidth())),
            static_cast<int>(std::lround((0.5f - projected.y * 0.5f) * target.getHeight()))};
  }
  // The frame after the event lets the game run with the button down before a release can follow.
  void press(int x, int y) {
    engine->mousePressed(button(x, y, true));
    frame();
  }
  void release(int x, int y) {
    engine->mouseReleased(button(x, y, false));
    frame();
  }
  // A finger at a window pixel.
  OgreBites::TouchFingerEvent fingerAt(int id, float x, float y) {
    // Touch positions are handed over as fractions of the window: x 200 in a window 800 wide
    // becomes 0.25.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    return finger(id, x / display.x, y / display.y);
  }
  void click(const ZrvBase3D& object) {
    // The derived position is the node's place in the world, parents included, so a child object
    // is hit as well as a top-level one.
    const auto [x, y] = pixelOf(object.getNode()->_getDerivedPosition());
    press(x, y);
    release(x, y);
  }

  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
};

}  // namespace

TEST_F(InputCommandsPlayGlTest, aClickOnACubeRunsItsMouseBlockOnce) {
  play(R"(<Cube name="Box" z="-200"><IfMouse eventType="Click"><Increment var="clicks"/></IfMouse></Cube>)");
  ZrvBase3D* box = engine->getModelByName("Box");
  ASSERT_NE(box, nullptr);
  // A click in the window's corner misses the box, so the counter must still be unset.
  press(5, 5);
  release(5, 5);
  EXPECT_EQ(eval("clicks"), "nil");
  click(*box);
  // Further frames would reveal a block that goes on running after its one click.
  for (int index = 0; index < 10; ++index) frame();
  EXPECT_EQ(eval("clicks"), "1");
}

// The loop passes over IfMouse in each frame, ten times and more before the first click. Were a
// listener added per pass, one click would raise y by 10 for each of them, not by 10 in all. The
// clones share one element, so the guard must also tell objects apart, or the second would get no
// listener.
TEST_F(InputCommandsPlayGlTest, clonesOfOneElementEachAnswerTheirOwnClickOnce) {
  play(R"(<For var="i" from="0" to="1"><Cube name="Clone" x="i * 300 - 150" z="-300">
      <Loop maxFps="0"><IfMouse eventType="Click"><Increment var="y" value="10"/></IfMouse></Loop>
    </Cube></For>)");
  std::vector<ZrvBase3D*> clones = engine->getModelsByName("Clone");
  ASSERT_EQ(clones.size(), 2u);
  // The order of the returned clones is not relied on: after the swap index 0 is the left one, at
  // x -150.
  if (clones[0]->getX() > clones[1]->getX()) std::swap(clones[0], clones[1]);
  for (int index = 0; index < 10; ++index) frame();
  click(*clones[0]);
  for (int index = 0; index < 10; ++index) frame();
  EXPECT_FLOAT_EQ(clones[0]->getY(), 10.0f);
  EXPECT_FLOAT_EQ(clones[1]->getY(), 0.0f);
  click(*clones[1]);
  for (int index = 0; index < 10; ++index) frame();
  EXPECT_FLOAT_EQ(clones[0]->getY(), 10.0f);
  EXPECT_FLOAT_EQ(clones[1]->getY(), 10.0f);
}

TEST_F(InputCommandsPlayGlTest, aButtonConditionHoldsFromThePressToTheRelease) {
  play(R"(<Label name="caption" text="Hello" x="600" y="100"/><Button name="fire" x="200" y="200"/>
    <Loop maxFps="0"><IfButtonPressed buttonName="fire"><Increment var="held"/></IfButtonPressed></Loop>)");
  // The lookup finds buttons only: a label's name gives nil just like an unknown one, and an
  // argument that is no string raises a Lua error, which pcall reports as false.
  EXPECT_EQ(eval("engine.getButtonByName('caption')"), "nil");
  EXPECT_EQ(eval("engine.getButtonByName('missing')"), "nil");
  EXPECT_EQ(eval("engine.getButtonByName('fire').name"), "fire");
  EXPECT_EQ(eval("pcall(engine.getButtonByName, 5)"), "false");
  const auto* fire = dynamic_cast<ZrvButton*>(engine->get2DObjectByName("fire"));
  ASSERT_NE(fire, nullptr);
  const ZrvButton::Rect& rect = fire->getRect();
  ASSERT_GT(rect.width, 0.0f);
  const int x = static_cast<int>(rect.left + rect.width / 2);
  const int y = static_cast<int>(rect.top + rect.height / 2);
  for (int index = 0; index < 5; ++index) frame();
  EXPECT_EQ(eval("held"), "nil");
  press(x, y);
  for (int index = 0; index < 5; ++index) frame();
  release(x, y);
  const std::string held = eval("held");
  ASSERT_NE(held, "nil");
  // Five frames run between the press and the release; the frames inside press and release may add
  // to the count, so only the lower bound is fixed.
  EXPECT_GE(std::stoi(held), 5);
  for (int index = 0; index < 5; ++index) frame();
  EXPECT_EQ(eval("held"), held);
}

// A title screen's "Go" and the next level's "Back" at one place: a click
// reaches the button on screen only, also once its function has entered
// the other button's level.
TEST_F(InputCommandsPlayGlTest, aClickReachesOnlyTheButtonOfTheLevelOnScreen) {
  play(R"(<Level name="Start"><Function name="goSecond"><Increment var="goes"/><SetLevel name="Second"/></Function>
      <Button name="Go" label="Go" x="600" y="300" onClick="goSecond"/></Level>
    <Level name="Second"><Function name="goStart"><Increment var="backs"/><SetLevel name="Start"/></Function>
      <Button name="Back" label="Back" x="600" y="300" onClick="goStart"/></Level>)");
  ASSERT_EQ(engine->getCurLevel(), "Start");
  const auto* go = dynamic_cast<ZrvButton*>(engine->get2DObjectByName("Go"));
  const auto* back = dynamic_cast<ZrvButton*>(engine->get2DObjectByName("Back"));
  ASSERT_NE(go, nullptr);
  ASSERT_NE(back, nullptr);
  const ZrvButton::Rect& rect = go->getRect();
  ASSERT_GT(rect.width, 0.0f);
  const int x = static_cast<int>(rect.left + rect.width / 3);
  const int y = static_cast<int>(rect.top + rect.height / 2);
  // The same pixel is clicked three times: Go enters Second, Back returns to Start, Go enters
  // Second again. If one click also reached the button of the level it had just entered, the level
  // would flip back and the other counter would be one too high.
  for (const auto& [level, goes, backs] : {std::tuple{"Second", "1", "nil"}, std::tuple{"Start", "1", "1"},
                                           std::tuple{"Second", "2", "1"}}) {
    press(x, y);
    release(x, y);
    EXPECT_EQ(engine->getCurLevel(), level);
    EXPECT_EQ(eval("goes"), goes);
    EXPECT_EQ(eval("backs"), backs);
  }
}

TEST_F(InputCommandsPlayGlTest, joystickConditionsFollowAPushedKnobAndItsRelease) {
  play(R"(<Joystick name="stick" x="100" y="300"/>
    <Loop maxFps="0">
      <IfJoyPressed joyName="stick" joyKey="Left"><Increment var="left"/></IfJoyPressed>
      <IfJoyPressed joyName="stick" joyKey="Up"><Increment var="up"/></IfJoyPressed>
      <IfJoyPressed joyName="stick" joyKey="None"><Increment var="idle"/></IfJoyPressed>
    </Loop>)");
  const std::shared_ptr<ZrvJoystick> stick = engine->getJoystickByName("stick");
  ASSERT_TRUE(stick);
  const ImVec2 base = stick->getBasePos();
  const ImVec2 size = stick->getBaseSprite()->size;
  ASSERT_GT(size.x, 0.0f);
  const float cx = base.x + size.x / 2;
  const float cy = base.y + size.y / 2;
  EXPECT_EQ(eval("left"), "nil");
  // The None condition holds while the knob is untouched, so idle has been counting since the game
  // began.
  ASSERT_NE(eval("idle"), "nil");

  engine->touchPressed(fingerAt(1, cx, cy));
  frame();
  // The finger goes down at the centre of the base and then slides left by 40% of its width; y
  // stays the same, so Up must never hold.
  engine->touchMoved(fingerAt(1, cx - size.x * 0.4f, cy));
  frame();
  ASSERT_TRUE(stick->getLeft());
  const std::string idle = eval("idle");
  const std::string left = eval("left");
  for (int index = 0; index < 5; ++index) frame();
  // left may still be unset after the frame of the move, which counts as 0; from there each of the
  // five frames adds exactly one.
  EXPECT_EQ(std::stoi(eval("left")) - (left == "nil" ? 0 : std::stoi(left)), 5);
  EXPECT_EQ(eval("idle"), idle);
  EXPECT_EQ(eval("up"), "nil");

  engine->touchReleased(fingerAt(1, cx - size.x * 0.4f, cy));
  // Two frames let the release take effect before the baselines are read; afterwards left stands
  // still and idle gains one per frame again.
  for (int index = 0; index < 2; ++index) frame();
  const std::string leftAfter = eval("left");
  const int idleAfter = std::stoi(eval("idle"));
  for (int index = 0; index < 5; ++index) frame();
  EXPECT_EQ(eval("left"), leftAfter);
  EXPECT_EQ(std::stoi(eval("idle")) - idleAfter, 5);
}
