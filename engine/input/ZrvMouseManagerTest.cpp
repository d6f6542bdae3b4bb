/*
 * Feeds hand-made OGRE events to a manager that belongs to the test and checks both its stored
 * state and what reaches the bus. The bus and the touch tracker are shared by the whole process,
 * so recorders live in narrow scopes and reserved fingers are given back. Time comes from a
 * counter the test moves, which makes the double-click limits exact. Expected positions equal the
 * input pixels, so the tests count on an input scale of 1.
 */
#include "engine/input/ZrvMouseManager.h"

#include "engine/input/BusRecorder.h"
#include "engine/input/TouchTracker.h"

#include <OgreInput.h>
#include <gtest/gtest.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

constexpr std::int64_t kMillisecond = 1'000'000;

// The event type stays MOUSEBUTTONDOWN even when a test uses it for a release: the handler goes by
// its own type and down arguments and does not read this field.
OgreBites::MouseButtonEvent buttonEvent(int x, int y, int which = OgreBites::BUTTON_LEFT) {
  OgreBites::MouseButtonEvent event{};
  event.type = OgreBites::MOUSEBUTTONDOWN;
  event.x = x;
  event.y = y;
  event.button = static_cast<unsigned char>(which);
  event.clicks = 1;
  return event;
}

OgreBites::MouseMotionEvent motionEvent(int x, int y, int xrel, int yrel) {
  OgreBites::MouseMotionEvent event{};
  event.type = OgreBites::MOUSEMOTION;
  event.x = x;
  event.y = y;
  event.xrel = xrel;
  event.yrel = yrel;
  return event;
}

// A manager of its own with a clock the test moves; the clock starts far
// from 0 so the first press is never taken for the second of a pair.
class MouseManagerTest : public ::testing::Test {
 protected:
  // The lambda reads the counter at each call, so raising `now` moves the manager's time at once.
  MouseManagerTest() { mouse.setClock(ZrvInputClock([this] { return now; })); }

  // Sends no release, since a double click is made of presses alone.
  void press(int x, int y, int which = OgreBites::BUTTON_LEFT) {
    mouse.HandleMousePressEvent(buttonEvent(x, y, which), ZrvEventEnum::MousePressed, true);
  }

  std::int64_t now = 1'000'000 * kMillisecond;
  ZrvMouseManager mouse;
};

}  // namespace

TEST_F(MouseManagerTest, doubleClickNeedsTwoLeftPressesUnderTenPixelsAndHalfASecond) {
  struct Case {
    const char* name;
    int dx;
    int dy;
    std::int64_t gap;
    bool doubleClick;
  } cases[] = {
      {"9 px apart in x and y within 499 ms", 9, 9, 499 * kMillisecond, true},
      {"at the last nanosecond under 500 ms", -9, 0, 500 * kMillisecond - 1, true},
      {"10 px apart in x", 10, 0, 100 * kMillisecond, false},
      {"10 px apart in y", 0, -10, 100 * kMillisecond, false},
      {"500 ms apart", 0, 0, 500 * kMillisecond, false},
  };
  for (const Case& c : cases) {
    BusRecorder bus{ZrvEventEnum::MousePressed, ZrvEventEnum::DoubleClick};
    // Ten seconds between cases keep the first press from pairing with the last press of the case
    // before.
    now += 10'000 * kMillisecond;
    press(100, 200);
    now += c.gap;
    press(100 + c.dx, 200 + c.dy);
    // The double click is fired after the second press's own event, so it comes last in the list.
    const std::vector<ZrvEventEnum> pair = {ZrvEventEnum::MousePressed, ZrvEventEnum::MousePressed};
    const std::vector<ZrvEventEnum> withDouble = {ZrvEventEnum::MousePressed, ZrvEventEnum::MousePressed,
                                                  ZrvEventEnum::DoubleClick};
    EXPECT_EQ(bus.types(), c.doubleClick ? withDouble : pair) << c.name;
    if (c.doubleClick) {
      EXPECT_EQ(bus.entries.back().x, 100 + c.dx) << c.name;
      EXPECT_EQ(bus.entries.back().button, OgreBites::BUTTON_LEFT) << c.name;
    }
  }
}

TEST_F(MouseManagerTest, aDoubleClickStartsANewPair) {
  BusRecorder bus{ZrvEventEnum::DoubleClick};
  for (int i = 0; i < 4; ++i) {
    press(50, 50);
    now += 50 * kMillisecond;
    // After presses 1 to 4 the count is 0, 1, 1, 2. The third press is only 50 ms after the
    // second, so it would make a double click too if the pair were not closed.
    EXPECT_EQ(bus.count(ZrvEventEnum::DoubleClick), (i + 1) / 2) << "after press " << i + 1;
  }
}

// The clock stands still here, so distance and time pass for each press and the button alone
// decides.
TEST_F(MouseManagerTest, onlyTheLeftButtonMakesDoubleClicksAndOthersLeaveThePairAlone) {
  BusRecorder bus{ZrvEventEnum::DoubleClick};
  press(10, 10, OgreBites::BUTTON_RIGHT);
  press(10, 10, OgreBites::BUTTON_RIGHT);
  press(10, 10, OgreBites::BUTTON_MIDDLE);
  EXPECT_EQ(bus.count(ZrvEventEnum::DoubleClick), 0);
  press(10, 10);
  press(10, 10, OgreBites::BUTTON_RIGHT);
  press(10, 10);
  EXPECT_EQ(bus.count(ZrvEventEnum::DoubleClick), 1) << "a right press between two left ones";
}

TEST_F(MouseManagerTest, pressAndReleaseRecordTheButtonAndZeroTheMotion) {
  // Gives position and movement values other than zero, so that the press can be seen to clear
  // them.
  mouse.HandleMouseMoveEvent(motionEvent(30, 40, 5, 6));
  BusRecorder bus{ZrvEventEnum::MousePressed, ZrvEventEnum::MouseReleased};
  press(70, 80, OgreBites::BUTTON_RIGHT);
  EXPECT_TRUE(mouse.isMouseButtonDown(OgreBites::BUTTON_RIGHT));
  EXPECT_FALSE(mouse.isMouseButtonDown(OgreBites::BUTTON_LEFT)) << "never recorded reads as up";
  EXPECT_EQ(mouse.getMousePosition(), (ZrvMouseManager::Position{70, 80}));
  EXPECT_EQ(mouse.getOldMousePosition(), (ZrvMouseManager::Position{0, 0}));
  EXPECT_EQ(mouse.getMouseMovement(), (ZrvMouseManager::Position{0, 0}));

  mouse.HandleMousePressEvent(buttonEvent(71, 81, OgreBites::BUTTON_RIGHT), ZrvEventEnum::MouseReleased, false);
  EXPECT_FALSE(mouse.isMouseButtonDown(OgreBites::BUTTON_RIGHT));
  ASSERT_EQ(bus.entries.size(), 2u);
  EXPECT_EQ(bus.entries[1].type, ZrvEventEnum::MouseReleased);
  EXPECT_EQ(bus.entries[1].x, 71);
  EXPECT_EQ(bus.entries[1].button, OgreBites::BUTTON_RIGHT);
}

TEST_F(MouseManagerTest, motionKeepsOnlyTheLatestMovement) {
  BusRecorder bus{ZrvEventEnum::MouseMoved};
  mouse.HandleMouseMoveEvent(motionEvent(10, 20, 3, 4));
  mouse.HandleMouseMoveEvent(motionEvent(15, 18, 5, -2));
  // The second motion alone: adding both up would give 8 and 2.
  EXPECT_EQ(mouse.getMouseMovement(), (ZrvMouseManager::Position{5, -2}));
  EXPECT_EQ(mouse.getOldMousePosition(), (ZrvMouseManager::Position{10, 20}));
  ASSERT_EQ(bus.entries.size(), 2u);
  EXPECT_EQ(bus.entries[1].oldX, 10);
  EXPECT_EQ(bus.entries[1].oldY, 20);
  EXPECT_EQ(bus.entries[1].mx, 5);
  EXPECT_EQ(bus.entries[1].my, -2);
}

TEST_F(MouseManagerTest, motionWhileTheprimaryTouchIsReservedMovesButReportsNoMovement) {
  TouchTracker* touches = TouchTracker::getInstance();
  OgreBites::TouchFingerEvent finger{};
  finger.fingerId = 7;
  // Finger 7 is pressed before it is reserved, because the manager asks about the primary touch
  // and that must be this one.
  touches->handleTouchPressed(finger);
  touches->reserveTouch(7);
  mouse.HandleMouseMoveEvent(motionEvent(40, 50, 9, 9));
  EXPECT_EQ(mouse.getMousePosition(), (ZrvMouseManager::Position{40, 50}));
  EXPECT_EQ(mouse.getMouseMovement(), (ZrvMouseManager::Position{0, 0}));
  // Lifting the finger ends the reservation, so the next motion counts again and later tests find
  // the shared tracker free.
  touches->handleTouchReleased(finger);
  mouse.HandleMouseMoveEvent(motionEvent(41, 50, 1, 0));
  EXPECT_EQ(mouse.getMouseMovement(), (ZrvMouseManager::Position{1, 0}));
}

TEST_F(MouseManagerTest, overAndOutAreFiredOnlyWhenListenedForOutFirst) {
  {
    // Listens for MouseMoved only, so the run shows that over and out are not fired without a
    // listener. The inner scope ends this recorder before the second one starts.
    BusRecorder bus{ZrvEventEnum::MouseMoved};
    mouse.HandleMouseMoveEvent(motionEvent(1, 1, 1, 1));
    EXPECT_EQ(bus.types(), std::vector<ZrvEventEnum>{ZrvEventEnum::MouseMoved});
    EXPECT_FALSE(ZrvEventManager::getInstance()->hasListeners(ZrvEventEnum::MouseOver));
  }
  BusRecorder bus{ZrvEventEnum::MouseMoved, ZrvEventEnum::MouseOver, ZrvEventEnum::MouseOut};
  mouse.HandleMouseMoveEvent(motionEvent(2, 2, 1, 1));
  EXPECT_EQ(bus.types(),
            (std::vector<ZrvEventEnum>{ZrvEventEnum::MouseMoved, ZrvEventEnum::MouseOut, ZrvEventEnum::MouseOver}));
}

TEST_F(MouseManagerTest, wheelReportsItsStepAtTheCurrentPosition) {
  // A wheel event is reported at the stored position, so a press sets that position first.
  press(12, 34);
  BusRecorder bus{ZrvEventEnum::MouseWheel};
  OgreBites::MouseWheelEvent wheel{};
  wheel.y = -3;
  mouse.HandleMouseWheelEvent(wheel);
  EXPECT_FLOAT_EQ(mouse.getMouseWheelDelta(), -3.0f);
  ASSERT_EQ(bus.entries.size(), 1u);
  EXPECT_EQ(bus.entries[0].x, 12);
  EXPECT_EQ(bus.entries[0].y, 34);
  EXPECT_EQ(bus.entries[0].mx, 0);
  // The step travels in the event's vertical movement; the horizontal one stays 0.
  EXPECT_EQ(bus.entries[0].my, -3);
  mouse.resetMouseWheelDelta();
  EXPECT_FLOAT_EQ(mouse.getMouseWheelDelta(), 0.0f);
}

TEST_F(MouseManagerTest, touchLookStartsOnTheRightHalfAndTurnsMotionIntoMovement) {
  // Half of 1280 is 640, so x = 639 falls just outside and finger 1 never becomes the steering
  // finger.
  mouse.touchLookPressed(1, 639, 100, 1280);
  mouse.touchLookMoved(1, 700, 100);
  EXPECT_EQ(mouse.getMouseMovement(), (ZrvMouseManager::Position{0, 0})) << "one pixel left of the half";

  mouse.touchLookPressed(2, 640, 100, 1280);
  // Finger 3 also lands on the right half, but finger 2 already steers, so its moves must change
  // nothing.
  mouse.touchLookPressed(3, 900, 100, 1280);
  mouse.touchLookMoved(3, 950, 150);
  EXPECT_EQ(mouse.getMouseMovement(), (ZrvMouseManager::Position{0, 0})) << "a second finger is ignored";
  mouse.touchLookMoved(2, 650, 95);
  // From (640, 100) to (650, 95) gives 10 and -5. The next step is measured from 650, so it gives
  // 1 and not 11.
  EXPECT_EQ(mouse.getMouseMovement(), (ZrvMouseManager::Position{10, -5}));
  mouse.touchLookMoved(2, 651, 95);
  EXPECT_EQ(mouse.getMouseMovement(), (ZrvMouseManager::Position{1, 0})) << "steps from the last position";

  mouse.touchLookReleased(2);
  // The step of 1 is still stored after the release; clearing it lets the check below show that
  // the lifted finger adds nothing.
  mouse.resetMouseMovement();
  mouse.touchLookMoved(2, 700, 95);
  EXPECT_EQ(mouse.getMouseMovement(), (ZrvMouseManager::Position{0, 0}));
}

TEST_F(MouseManagerTest, aFingerReservedByAControlEndsTouchLook) {
  mouse.touchLookPressed(4, 1000, 10, 1280);
  // Reserved after touch-look has begun, so the first move has to notice it and drop the finger.
  TouchTracker::getInstance()->reserveTouch(4);
  mouse.touchLookMoved(4, 1010, 10);
  TouchTracker::getInstance()->releaseReservedTouch(4);
  // The reservation is gone by now, yet the finger stays dropped: it would need a new press to
  // steer again.
  mouse.touchLookMoved(4, 1020, 10);
  EXPECT_EQ(mouse.getMouseMovement(), (ZrvMouseManager::Position{0, 0}));
}
