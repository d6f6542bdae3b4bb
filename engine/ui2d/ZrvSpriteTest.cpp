/*
 * Checks the sprite's flag switches, its movement and its press state. The first two need no
 * graphics; the press tests run on a fixture that sets up headless OGRE with an ImGui overlay and
 * draws one frame per check through drawWithMouse.
 */
#include "engine/ui2d/ZrvSprite.h"

#include "engine/input/InputEvents.h"
#include "engine/input/TouchTracker.h"
#include "testing/HeadlessOgre.h"
#include "engine/ui2d/ImGuiFrames.h"

#include <OgreImGuiOverlay.h>
#include <gtest/gtest.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Positions in 256ths of the display land on whole display pixels.
constexpr float kDisplay = 256.0f;

ZrvSprite makeSprite(ImVec2 position, ImVec2 size) {
  return ZrvSprite("TestSprite", nullptr, 256, 256, position, size, ImVec2(0, 0), ImVec4(1, 1, 1, 1), ImVec2(0, 0),
                   ImVec2(1, 1));
}

// Drawing needs an ImGui frame: OGRE's overlay makes (and owns) the context.
class SpriteFrameTest : public ::testing::Test {
 protected:
  // The members ogre and overlay are built before this body runs, in that order, so the ImGui
  // context already exists when the frames are prepared.
  SpriteFrameTest() {
    prepareImGuiFrames(ImVec2(kDisplay, kDisplay));
  }
  // The touch tracker is shared by the whole process. Letting finger 41 go here keeps a failed
  // test from leaving it pressed for the next one.
  ~SpriteFrameTest() override { TouchTracker::getInstance()->handleTouchReleased(finger(41, 0, 0)); }

  // Draws the sprite in one ImGui frame with the mouse where the test says.
  void drawWithMouse(ZrvSprite& sprite, ImVec2 mouse, bool leftDown) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = mouse;
    io.MouseDown[0] = leftDown;
    ImGui::NewFrame();
    sprite.draw();
    ImGui::EndFrame();
  }

  HeadlessOgre ogre;
  Ogre::ImGuiOverlay overlay;
};

}  // namespace

TEST(Sprite, flagsStartWithoutMouseOrMoveAndEachSwitchEditsOneBit) {
  ZrvSprite sprite = makeSprite(ImVec2(0, 0), ImVec2(10, 10));
  // 655 is 1 + 2 + 4 + 8 + 128 + 512. Allowing the mouse takes off 512 and gives 143; allowing
  // moves takes off another 4 and gives 139.
  EXPECT_EQ(sprite.flags, 655);
  EXPECT_FALSE(sprite.pressed);
  sprite.enableMouse(true);
  EXPECT_EQ(sprite.flags, 143);
  sprite.enableMove(true);
  EXPECT_EQ(sprite.flags, 139);
  sprite.enableMouse(false);
  sprite.enableMove(false);
  EXPECT_EQ(sprite.flags, 655);
}

TEST(Sprite, updateAddsTheVelocityOnce) {
  ZrvSprite sprite = makeSprite(ImVec2(5, 7), ImVec2(10, 10));
  sprite.velocity = ImVec2(2, -3);
  sprite.update();
  EXPECT_FLOAT_EQ(sprite.position.x, 7);
  EXPECT_FLOAT_EQ(sprite.position.y, 4);
}

TEST_F(SpriteFrameTest, theLeftButtonPressesItUpToItsRightAndBottomEdges) {
  struct Case {
    ImVec2 mouse;
    bool down;
    bool pressed;
  };
  // The quad spans x 10 to 60 and y 20 to 70, so the cases are both corners, one pixel past the
  // right and left edges, and a hover with the button up.
  for (const Case& c : {Case{{10, 20}, true, true}, Case{{60, 70}, true, true}, Case{{61, 70}, true, false},
                        Case{{9, 20}, true, false}, Case{{30, 40}, false, false}}) {
    ZrvSprite sprite = makeSprite(ImVec2(10, 20), ImVec2(50, 50));
    drawWithMouse(sprite, c.mouse, c.down);
    EXPECT_EQ(sprite.pressed, c.pressed) << c.mouse.x << "," << c.mouse.y << " down " << c.down;
  }
}

TEST_F(SpriteFrameTest, aTouchInsidePressesItAndItsEndLetsGo) {
  ZrvSprite sprite = makeSprite(ImVec2(64, 64), ImVec2(64, 64));
  // The finger lands on pixel 96, 128, and the quad ends at y 64 + 64 = 128.
  TouchTracker::getInstance()->handleTouchPressed(finger(41, 96 / kDisplay, 128 / kDisplay));
  drawWithMouse(sprite, ImVec2(0, 0), false);
  EXPECT_TRUE(sprite.pressed) << "the bottom edge counts";
  TouchTracker::getInstance()->handleTouchReleased(finger(41, 0, 0));
  drawWithMouse(sprite, ImVec2(0, 0), false);
  EXPECT_FALSE(sprite.pressed);
}
