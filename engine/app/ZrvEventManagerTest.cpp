/*
 * Checks the event bus through what its listeners record. Most listeners append a mark to `calls`,
 * so one comparison shows who ran, how often and in which order. The first tests cover tables,
 * ids, modes and order; the later ones change the bus from inside a running listener, which is
 * where the copy and the second lookup in fireEvents matter.
 */
#include "engine/app/ZrvEventManager.h"

#include "engine/app/ZrvEvent.h"
#include "testing/LogRecorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Zorvane3D;
using ::testing::ElementsAre;

namespace {

constexpr auto frame = ZrvEventEnum::FrameRenderingQueued;

std::shared_ptr<ZrvEvent> eventOf(ZrvEventEnum type) { return std::make_shared<ZrvEvent>(type); }

// Each test gets its own bus instead of the process-wide one, so ids start at 1 and no listener is
// left over from another test. The recorders capture `this` to reach `calls`.
class ZrvEventManagerTest : public ::testing::Test {
 protected:
  ZrvEventManager bus;
  std::vector<int> calls;

  int addRecorder(ZrvEventEnum type, int mark, ZrvListenerMode mode = ZrvListenerMode::Always) {
    return bus.addEventListener(type, [this, mark](std::shared_ptr<ZrvEvent>) { calls.push_back(mark); }, mode);
  }
};

}  // namespace

TEST_F(ZrvEventManagerTest, firingATypeThatNeverHadAListenerReturnsFalse) {
  EXPECT_FALSE(bus.fireEvents(ZrvEventEnum::MouseMoved, eventOf(ZrvEventEnum::MouseMoved), true));
  // Neither the firing nor the question creates a table for the type.
  EXPECT_FALSE(bus.hasListeners(ZrvEventEnum::MouseMoved));
}

TEST_F(ZrvEventManagerTest, typeKeepsItsTableAfterItsLastListenerIsRemoved) {
  const int id = addRecorder(ZrvEventEnum::KeyPressed, 1);
  EXPECT_TRUE(bus.removeEventListener(ZrvEventEnum::KeyPressed, id));
  EXPECT_FALSE(bus.hasListeners(ZrvEventEnum::KeyPressed));
  // True although nobody is called: the emptied table still counts as having had a listener.
  // Compare clearingAllListenersDuringAFiringEndsIt, where the table itself is gone and the result
  // is false.
  EXPECT_TRUE(bus.fireEvents(ZrvEventEnum::KeyPressed, eventOf(ZrvEventEnum::KeyPressed), true));
  EXPECT_TRUE(calls.empty());
}

TEST_F(ZrvEventManagerTest, removingAnUnknownListenerReturnsFalse) {
  const int id = addRecorder(ZrvEventEnum::KeyPressed, 1);
  // The id exists, but under KeyPressed, so looking under KeyReleased must not find it.
  EXPECT_FALSE(bus.unregisterCallback(ZrvEventEnum::KeyReleased, id));
  EXPECT_FALSE(bus.unregisterCallback(ZrvEventEnum::KeyPressed, id + 1));
  EXPECT_TRUE(bus.unregisterCallback(ZrvEventEnum::KeyPressed, id));
  // The second removal of the same id finds nothing to erase and reports false.
  EXPECT_FALSE(bus.unregisterCallback(ZrvEventEnum::KeyPressed, id));
  EXPECT_FALSE(bus.isCallbackRegistered(ZrvEventEnum::KeyPressed, id));
}

TEST_F(ZrvEventManagerTest, gameRunningListenersHearOnlyFiringsOfARunningGame) {
  addRecorder(frame, 1, ZrvListenerMode::GameRunning);
  addRecorder(frame, 2, ZrvListenerMode::Always);
  // With no game running the first recorder is passed over, leaving only mark 2; the second firing
  // reaches both in the order they were added.
  bus.fireEvents(frame, eventOf(frame), false);
  EXPECT_THAT(calls, ElementsAre(2));
  calls.clear();
  bus.fireEvents(frame, eventOf(frame), true);
  EXPECT_THAT(calls, ElementsAre(1, 2));
}

TEST_F(ZrvEventManagerTest, idsAreConsecutiveAndNeverReused) {
  const int first = addRecorder(frame, 1);
  // A different type still takes the next number, because the counter belongs to the bus and not
  // to a table.
  const int second = addRecorder(ZrvEventEnum::MouseWheel, 2);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  bus.removeEventListener(ZrvEventEnum::MouseWheel, second);
  bus.clearAllListeners();
  // Neither removing id 2 nor clearing the bus turns the counter back, so the next id is 3. An
  // owner holding an old id can therefore not remove somebody else's listener by accident.
  EXPECT_EQ(addRecorder(frame, 3), 3);
}

TEST_F(ZrvEventManagerTest, listenersAreCalledInRegistrationOrder) {
  std::vector<int> ids;
  for (int mark = 0; mark < 20; ++mark) {
    ids.push_back(addRecorder(frame, mark));
  }
  // Marks 0 to 19 hold ids 1 to 20, so this removes id 4. Mark 20 then gets id 21 and goes to the
  // end instead of filling the gap: 0, 1, 2, 4, and so on up to 20.
  bus.removeEventListener(frame, ids[3]);
  addRecorder(frame, 20);
  bus.fireEvents(frame, eventOf(frame), true);
  std::vector<int> expected;
  for (int mark = 0; mark <= 20; ++mark) {
    if (mark != 3) {
      expected.push_back(mark);
    }
  }
  EXPECT_EQ(calls, expected);
}

TEST_F(ZrvEventManagerTest, listenersReceiveTheFiredEvent) {
  auto event = eventOf(ZrvEventEnum::MaterialCreated);
  event->data = "Rock";
  std::shared_ptr<ZrvEvent> received;
  bus.addEventListener(ZrvEventEnum::MaterialCreated, [&](std::shared_ptr<ZrvEvent> e) { received = e; },
                       ZrvListenerMode::Always);
  bus.fireEvents(ZrvEventEnum::MaterialCreated, event, true);
  // Compares the pointers, so the listener must have received the very object that was fired, not
  // an equal copy.
  EXPECT_EQ(received, event);
}

TEST_F(ZrvEventManagerTest, emptyCallbackIsRefused) {
  try {
    // A null pointer becomes an empty std::function, which the bus tests before it touches its
    // tables.
    bus.addEventListener(frame, nullptr, ZrvListenerMode::Always);
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Callback function cannot be null");
  }
  EXPECT_FALSE(bus.hasListeners(frame));
}

TEST_F(ZrvEventManagerTest, failingListenerIsLoggedAndTheOthersStillRun) {
  Testing::TestLogManager logs;
  addRecorder(frame, 1);
  // A std::exception is logged with its what() text. The int thrown by the next listener has none
  // and takes the catch-all branch, which gives the second log line expected below.
  bus.addEventListener(frame, [](std::shared_ptr<ZrvEvent>) { throw std::runtime_error("boom"); },
                       ZrvListenerMode::Always);
  bus.addEventListener(frame, [](std::shared_ptr<ZrvEvent>) { throw 42; }, ZrvListenerMode::Always);
  addRecorder(frame, 4);
  EXPECT_TRUE(bus.fireEvents(frame, eventOf(frame), true));
  EXPECT_THAT(calls, ElementsAre(1, 4));
  EXPECT_TRUE(logs.recorder().contains("Error in event listener: boom"));
  EXPECT_TRUE(logs.recorder().contains("Unknown error in event listener"));
}

// Each listener removes itself and a partner while the event fires, some
// partners already called, some still waiting. Every listener still
// registered when its turn comes is called exactly once; removed ones are
// skipped; nothing is left for the next firing.
TEST_F(ZrvEventManagerTest, listenersRemovingThemselvesAndOthersDuringAFiringAreSafe) {
  constexpr int count = 1000;
  // 7919 shares no factor with 1000, so every listener is the partner of exactly one other. None
  // is its own partner, since k * 7918 + 13 is odd and so no multiple of 1000. Listener 0 removes
  // 13, listener 1 removes 932, and 13, being gone, never gets to remove its own partner 960.
  const auto partnerOf = [](int k) { return (k * 7919 + 13) % count; };
  std::vector<int> ids(count);
  for (int k = 0; k < count; ++k) {
    // The capture outlives the listener's own removal: the firing must keep
    // the function alive until it returns.
    auto label = std::make_shared<std::string>("listener " + std::to_string(k));
    ids[k] = bus.addEventListener(
        frame,
        [this, k, label, &ids, partnerOf](std::shared_ptr<ZrvEvent>) {
          // Both removals come before the captures are read again, so the last line works only if
          // the firing still owns this function. "listener " has nine characters, hence substr(9)
          // yields just the number.
          bus.removeEventListener(frame, ids[k]);
          bus.removeEventListener(frame, ids[partnerOf(k)]);
          calls.push_back(std::stoi(label->substr(9)));
        },
        ZrvListenerMode::Always);
  }
  // Replays the firing without the bus: walk in registration order, skip what is already removed,
  // otherwise note k and remove it and its partner. A partner that has already run is simply
  // inserted again without effect.
  std::vector<int> expected;
  std::set<int> removed;
  for (int k = 0; k < count; ++k) {
    if (removed.contains(k)) {
      continue;
    }
    expected.push_back(k);
    removed.insert(k);
    removed.insert(partnerOf(k));
  }
  // Guards the test itself: some listeners must have been skipped, yet more than a quarter must
  // have run, or the comparison would prove little.
  ASSERT_GT(expected.size(), count / 4u);
  ASSERT_LT(expected.size(), static_cast<std::size_t>(count));

  EXPECT_TRUE(bus.fireEvents(frame, eventOf(frame), true));
  EXPECT_EQ(calls, expected);
  EXPECT_FALSE(bus.hasListeners(frame));
  calls.clear();
  bus.fireEvents(frame, eventOf(frame), true);
  EXPECT_TRUE(calls.empty());
}

TEST_F(ZrvEventManagerTest, listenersAddedDuringAFiringWaitForTheNext) {
  bus.addEventListener(
      frame,
      [this](std::shared_ptr<ZrvEvent>) {
        calls.push_back(1);
        addRecorder(frame, 2);
        // Also opens a table for a type the bus did not know, so the map of tables itself grows
        // during the firing.
        addRecorder(ZrvEventEnum::MouseMoved, 3);
      },
      ZrvListenerMode::Always);
  bus.fireEvents(frame, eventOf(frame), true);
  EXPECT_THAT(calls, ElementsAre(1));
  calls.clear();
  // Calls the original listener and the recorder added by the first firing. The original adds one
  // more recorder, which again has to wait, so mark 2 appears once.
  bus.fireEvents(frame, eventOf(frame), true);
  EXPECT_THAT(calls, ElementsAre(1, 2));
}

TEST_F(ZrvEventManagerTest, clearingAllListenersDuringAFiringEndsIt) {
  bus.addEventListener(
      frame,
      [this](std::shared_ptr<ZrvEvent>) {
        calls.push_back(1);
        bus.clearAllListeners();
      },
      ZrvListenerMode::Always);
  addRecorder(frame, 2);
  // True because the table existed when the firing began, although the second listener was cleared
  // before its turn. The next firing finds no table and returns false.
  EXPECT_TRUE(bus.fireEvents(frame, eventOf(frame), true));
  EXPECT_THAT(calls, ElementsAre(1));
  EXPECT_FALSE(bus.fireEvents(frame, eventOf(frame), true));
}

TEST_F(ZrvEventManagerTest, listenerMayFireAnotherEventFromInside) {
  addRecorder(ZrvEventEnum::MouseOut, 2);
  bus.addEventListener(
      ZrvEventEnum::MouseMoved,
      [this](std::shared_ptr<ZrvEvent>) {
        calls.push_back(1);
        // The inner firing runs to its end before this listener goes on, which puts mark 2 between
        // 1 and 3.
        bus.fireEvents(ZrvEventEnum::MouseOut, eventOf(ZrvEventEnum::MouseOut), true);
        calls.push_back(3);
      },
      ZrvListenerMode::Always);
  bus.fireEvents(ZrvEventEnum::MouseMoved, eventOf(ZrvEventEnum::MouseMoved), true);
  EXPECT_THAT(calls, ElementsAre(1, 2, 3));
}

TEST(ZrvEventManagerInstance, isOneBusForTheProcess) {
  EXPECT_EQ(ZrvEventManager::getInstance(), ZrvEventManager::getInstance());
  // Rules out that the equality above holds merely because both pointers are null.
  EXPECT_NE(ZrvEventManager::getInstance(), nullptr);
}
