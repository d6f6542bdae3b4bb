/*
 * Drives a tracker of its own, not the process-wide one, with synthetic finger events and a clock
 * the test sets by hand. The display is 256 by 256, so the helpers take pixels, turn them into
 * fractions, and expect the tracker to give the same pixels back. Between them the cases cover
 * tracking, the primary finger, reservations, rectangle borders and the limits of the two-finger
 * tap, and the last one checks the accelerometer's Lua values.
 */
#include "engine/input/TouchTracker.h"

#include "engine/input/ZrvAccelerometer.h"
#include "engine/script/binding/LuaBinding.h"
#include "testing/HeadlessOgre.h"

#include <OgreImGuiOverlay.h>
#include <OgreInput.h>
#include <gtest/gtest.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

constexpr std::int64_t kMs = 1'000'000;
// Positions in 256ths of the display land on whole display pixels.
constexpr float kDisplay = 256.0f;

OgreBites::TouchFingerEvent finger(int id, float pixelX, float pixelY) {
  OgreBites::TouchFingerEvent event{};
  event.fingerId = id;
  event.x = pixelX / kDisplay;
  event.y = pixelY / kDisplay;
  return event;
}

// Touches map onto ImGui's display, so an ImGui context is needed: OGRE's
// overlay makes (and owns) it.
class TouchTrackerTest : public ::testing::Test {
 protected:
  // The body runs after the members are built, so the overlay's ImGui context already exists here.
  // The clock reads the member at each call, so changing it moves the tracker's time.
  TouchTrackerTest() {
    ImGui::GetIO().DisplaySize = ImVec2(kDisplay, kDisplay);
    tracker.setClock(ZrvInputClock([this] { return now; }));
  }

  void press(int id, float x, float y) { tracker.handleTouchPressed(finger(id, x, y)); }
  void move(int id, float x, float y) { tracker.handleTouchMoved(finger(id, x, y)); }
  // The (0, 0) is a dummy, since the tracker judges a release by the finger's last stored
  // position.
  void release(int id) { tracker.handleTouchReleased(finger(id, 0, 0)); }

  // Declaration order matters: OGRE is up before the overlay is built and goes down after it.
  HeadlessOgre ogre;
  Ogre::ImGuiOverlay overlay;
  std::int64_t now = 1000 * kMs;
  TouchTracker tracker;
};

}  // namespace

TEST_F(TouchTrackerTest, touchesAreTrackedInDisplayPixels) {
  press(1, 64, 32);
  ImVec2 position;
  ASSERT_TRUE(tracker.getTouchById(1, position));
  EXPECT_FLOAT_EQ(position.x, 64.0f);
  EXPECT_FLOAT_EQ(position.y, 32.0f);
  move(1, 70, 40);
  ASSERT_TRUE(tracker.getTouchById(1, position));
  EXPECT_FLOAT_EQ(position.x, 70.0f);
  release(1);
  EXPECT_FALSE(tracker.getTouchById(1, position));
}

TEST_F(TouchTrackerTest, theFirstFingerDownIsPrimaryUntilLifted) {
  press(1, 10, 10);
  press(2, 20, 20);
  tracker.reserveTouch(1);
  EXPECT_TRUE(tracker.isPrimaryTouchReserved());
  release(1);
  EXPECT_FALSE(tracker.isTouchReserved(1)) << "lifting ends the reservation";
  tracker.reserveTouch(2);
  EXPECT_FALSE(tracker.isPrimaryTouchReserved()) << "no primary while another finger is still down";
  // Finger 2 is still down, so finger 3 joins a non-empty map and doesn't become primary.
  press(3, 30, 30);
  tracker.reserveTouch(3);
  EXPECT_FALSE(tracker.isPrimaryTouchReserved());
  release(2);
  release(3);
  press(4, 40, 40);
  tracker.reserveTouch(4);
  EXPECT_TRUE(tracker.isPrimaryTouchReserved()) << "the next press with no finger down";
  release(4);
}

TEST_F(TouchTrackerTest, aFingerFirstSeenMovingJoinsWithoutAStart) {
  // A move with no finger down also makes its finger primary, which the reservation below relies
  // on.
  move(5, 100, 100);
  ImVec2 position;
  ASSERT_TRUE(tracker.getTouchById(5, position));
  tracker.reserveTouch(5);
  EXPECT_TRUE(tracker.isPrimaryTouchReserved());
  release(5);
}

TEST_F(TouchTrackerTest, rectanglesIncludeTheirRightAndBottomBorders) {
  press(1, 100, 50);
  ImVec2 position;
  int id = 0;
  // The right border is 60 + 40 = 100 and the bottom one 30 + 20 = 50, so the touch sits exactly
  // on the corner. A width of 39 ends at 99 and misses it.
  EXPECT_TRUE(tracker.isTouchInRect(ImVec2(60, 30), ImVec2(40, 20)));
  EXPECT_FALSE(tracker.isTouchInRect(ImVec2(60, 30), ImVec2(39, 20)));
  EXPECT_FALSE(tracker.isTouchInRect(ImVec2(101, 30), ImVec2(40, 40)));
  // A rectangle of no size still contains its own corner, because both borders are inclusive.
  ASSERT_TRUE(tracker.getTouchInRect(ImVec2(100, 50), ImVec2(0, 0), position, id));
  EXPECT_EQ(id, 1);
  EXPECT_FLOAT_EQ(position.x, 100.0f);
  release(1);
}

TEST_F(TouchTrackerTest, theFirstUnreservedTouchSkipsReservedOnes) {
  press(1, 10, 10);
  press(2, 20, 20);
  tracker.reserveTouch(1);
  // Reserving twice is the same as once: the single release below must free the finger.
  tracker.reserveTouch(1);
  int id = 0;
  ImVec2 position;
  ASSERT_TRUE(tracker.getFirstUnreservedTouch(id, position));
  EXPECT_EQ(id, 2);
  tracker.releaseReservedTouch(1);
  // Releasing a finger that was never reserved changes nothing.
  tracker.releaseReservedTouch(9);
  EXPECT_FALSE(tracker.isTouchReserved(1));
  tracker.reserveTouch(1);
  tracker.reserveTouch(2);
  EXPECT_FALSE(tracker.getFirstUnreservedTouch(id, position));
  release(1);
  release(2);
}

TEST_F(TouchTrackerTest, twoFingerTapsNeedAQuickStillPair) {
  struct Case {
    const char* name;
    std::int64_t held;
    float moved;
    bool tap;
  } cases[] = {
      {"held 500 ms, still", 500 * kMs, 0, true},
      {"held 501 ms", 501 * kMs, 0, false},
      {"both moved 30", 100 * kMs, 30, true},
      {"both moved 31", 100 * kMs, 31, false},
  };
  // The cases share one tracker, so each must lift both fingers and take its tap, or the next
  // would start with leftovers.
  for (const Case& c : cases) {
    press(1, 64, 64);
    press(2, 128, 64);
    // Time advances between the second press and the first release, the span the tracker measures;
    // 500 ms is the last value that still counts.
    now += c.held;
    move(1, 64 + c.moved, 64);
    move(2, 128 + c.moved, 64);
    // This release decides the tap while both fingers are down; the next one finds a single finger
    // and decides nothing.
    release(1);
    release(2);
    ImVec2 position(-1, -1);
    EXPECT_EQ(tracker.peekTwoFingerTap(position), c.tap) << c.name << ": a peek leaves the tap";
    EXPECT_EQ(tracker.wasTwoFingerTap(position), c.tap) << c.name;
    if (c.tap) {
      // With both fingers moved by 30 they end at 94 and 158, whose midpoint is 126, or 96 + 30.
      EXPECT_FLOAT_EQ(position.x, 96.0f + c.moved) << c.name;
      EXPECT_FLOAT_EQ(position.y, 64.0f) << c.name;
      EXPECT_FALSE(tracker.wasTwoFingerTap(position)) << c.name << ": read once";
    }
  }
}

TEST_F(TouchTrackerTest, theAccelerometerReadsZero) {
  LuaState lua;
  ZrvAccelerometer::initLua(lua.get());
  auto result = LuaState::run(lua.get(), "return accelerometer.x, accelerometer.y, accelerometer.z");
  ASSERT_TRUE(result) << result.error;
  for (const auto& value : result.values) EXPECT_EQ(value.as<double>(), 0.0);
  // Assigning to a field has to fail the script, not be silently dropped.
  EXPECT_FALSE(LuaState::run(lua.get(), "accelerometer.x = 1")) << "read-only";
}
