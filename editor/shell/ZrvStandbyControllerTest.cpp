// Power-save standby: when the loop parks, and what wakes it.
#include "editor/shell/ZrvStandbyController.h"

#include "engine/core/Zorvane3DEngine.h"
#include "testing/HeadlessOgre.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "utils/desktop/LocalSocket.h"
#include "utils/desktop/UserRuntimeFolder.h"
#include "utils/desktop/ZrvSingleInstance.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

constexpr std::int64_t kStart = 5'000'000;

// The engine as the standby sees it: window events, input time and the
// play-control operations, counted.
class StandbyEngine : public Zorvane3DEngine {
 public:
  StandbyEngine() : Zorvane3DEngine("ZrvStandbyTest") {}
  void pollEvents() override {
    ++polls;
    if (onPoll) onPoll();
  }
  void pause() override {
    ++pauses;
    Zorvane3DEngine::pause();
  }
  void resume() override {
    ++resumes;
    Zorvane3DEngine::resume();
  }
  void input(std::int64_t atMs) { lastInputActivityMs = atMs; }

  int polls = 0;
  int pauses = 0;
  int resumes = 0;
  std::function<void()> onPoll;
};

class StandbyTest : public ::testing::Test {
 protected:
  std::unique_ptr<ZrvStandbyController> makeStandby() {
    return std::make_unique<ZrvStandbyController>(
        engine, [this] { return clockMs; }, [this] { ++sleeps; });
  }
  // A standby switched on at kStart with the given time-out, then parked.
  std::unique_ptr<ZrvStandbyController> parkedStandby() {
    auto standby = makeStandby();
    clockMs = kStart;
    standby->setEnabled(true);
    clockMs += standby->getIdleTimeoutMs() + 1;
    EXPECT_TRUE(standby->parkIfIdle());
    EXPECT_TRUE(standby->isParked());
    return standby;
  }
  // Moves the clock and asks about one iteration.
  bool parkAfter(ZrvStandbyController& standby, std::int64_t atMs) {
    clockMs = atMs;
    return standby.parkIfIdle();
  }

  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  HeadlessOgre ogre;
  StandbyEngine engine;
  std::int64_t clockMs = kStart;
  int sleeps = 0;
};

// Sends one second launch's payload to the running instance's socket and
// returns once the listener has queued it (it closes the connection after).
void sendSecondLaunch(const std::string& key, const std::string& payload) {
  const auto folder = UserRuntimeFolder::path();
  ASSERT_TRUE(folder);
  const std::string path = (*folder / ("Zorvane3D_SI_" + ZrvSingleInstance::instanceId(key) + ".sock")).string();
  int fd = -1;
  int error = 0;
  // The listener thread may still be starting.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((fd = LocalSocket::connectTo(path, std::chrono::milliseconds(200), error)) < 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_GE(fd, 0) << "error " << error;
  ASSERT_TRUE(LocalSocket::sendAll(fd, payload, std::chrono::seconds(5)));
  ::shutdown(fd, SHUT_WR);
  pollfd closed{fd, POLLIN, 0};
  char ignored;
  while (::poll(&closed, 1, 10000) > 0 && ::recv(fd, &ignored, 1, 0) > 0) {
  }
  ::close(fd);
}

}  // namespace

TEST_F(StandbyTest, switchedOffItNeverParks) {
  auto standby = makeStandby();
  standby->setEnabled(false);
  EXPECT_FALSE(parkAfter(*standby, kStart + 1'000'000'000));
  EXPECT_FALSE(standby->isParked());
}

TEST_F(StandbyTest, parksOnlyWhenIdleLongerThanTheTimeOut) {
  struct Case {
    std::optional<double> minutes;
    std::int64_t timeoutMs;
  };
  const std::vector<Case> cases = {
      {std::nullopt, 120000}, {2.0, 120000}, {0.5, 30000}, {0.0, 120000}, {-1.0, 120000}, {1.00001, 60000},
  };
  for (const Case& test : cases) {
    auto standby = makeStandby();
    if (test.minutes) standby->setIdleTimeoutMinutes(*test.minutes);
    EXPECT_EQ(standby->getIdleTimeoutMs(), test.timeoutMs) << test.minutes.value_or(-99);
    clockMs = kStart;
    standby->setEnabled(true);
    EXPECT_FALSE(parkAfter(*standby, kStart + test.timeoutMs)) << test.timeoutMs;
    EXPECT_TRUE(parkAfter(*standby, kStart + test.timeoutMs + 1)) << test.timeoutMs;
  }
  EXPECT_TRUE(ogre.log().contains("Standby: idle timeout reached, rendering and physics parked"));
}

TEST_F(StandbyTest, idleTimeCountsFromTheLaterOfInputAndActivity) {
  auto standby = makeStandby();
  standby->setEnabled(true);
  engine.input(kStart + 50000);
  EXPECT_FALSE(parkAfter(*standby, kStart + 120001));
  EXPECT_TRUE(parkAfter(*standby, kStart + 170001));

  auto woken = makeStandby();
  clockMs = kStart;
  woken->setEnabled(true);
  clockMs = kStart + 200000;
  woken->requestWake();
  EXPECT_FALSE(parkAfter(*woken, kStart + 320000));
  EXPECT_TRUE(parkAfter(*woken, kStart + 320001));
}

TEST_F(StandbyTest, aPlayingGameIsPausedWhileParkedAndResumedOnWake) {
  engine.setPlayStatus(Playing);
  auto standby = parkedStandby();
  EXPECT_EQ(engine.getPlayStatus(), Paused);
  EXPECT_EQ(engine.pauses, 1);

  engine.input(clockMs + 10);
  EXPECT_FALSE(parkAfter(*standby, clockMs + 20));
  EXPECT_FALSE(standby->isParked());
  EXPECT_EQ(engine.getPlayStatus(), Playing);
  EXPECT_EQ(engine.resumes, 1);
  EXPECT_TRUE(ogre.log().contains("Standby: woke up, rendering resumed"));
}

TEST_F(StandbyTest, aGameTheUserPausedStaysPausedAfterWake) {
  engine.setPlayStatus(Paused);
  auto standby = parkedStandby();
  standby->requestWake();
  EXPECT_FALSE(standby->parkIfIdle());
  EXPECT_EQ(engine.getPlayStatus(), Paused);
  EXPECT_EQ(engine.pauses, 0);
  EXPECT_EQ(engine.resumes, 0);
}

TEST_F(StandbyTest, aStartingGameNeverParks) {
  engine.setPlayStatus(Starting);
  auto standby = makeStandby();
  standby->setEnabled(true);
  EXPECT_FALSE(parkAfter(*standby, kStart + 1'000'000'000));
  EXPECT_FALSE(standby->isParked());
}

TEST_F(StandbyTest, theFirstFrameAfterAWakeIsAWarmUpFrame) {
  auto standby = parkedStandby();
  EXPECT_FALSE(standby->consumeWarmupFrame());
  standby->requestWake();
  EXPECT_FALSE(standby->parkIfIdle());
  EXPECT_TRUE(standby->consumeWarmupFrame());
  EXPECT_FALSE(standby->consumeWarmupFrame());
}

TEST_F(StandbyTest, whileParkedEachIterationPollsTheWindowOnceAndSleeps) {
  auto standby = parkedStandby();
  for (int iteration = 1; iteration <= 3; ++iteration) {
    EXPECT_TRUE(parkAfter(*standby, clockMs + 50));
    EXPECT_EQ(engine.polls, iteration);
    EXPECT_EQ(sleeps, iteration);
  }
  // Input the poll reads wakes this very iteration, without the sleep.
  engine.onPoll = [this] { engine.input(clockMs); };
  EXPECT_FALSE(parkAfter(*standby, clockMs + 50));
  EXPECT_EQ(engine.polls, 4);
  EXPECT_EQ(sleeps, 3);
  EXPECT_FALSE(standby->isParked());
}

TEST_F(StandbyTest, wakeRequestedFromAnotherThreadWakesAtTheNextIteration) {
  auto standby = parkedStandby();
  std::thread agent([&] { standby->requestWake(); });
  agent.join();
  EXPECT_FALSE(standby->parkIfIdle());
  EXPECT_EQ(engine.polls, 0);
  EXPECT_EQ(sleeps, 0);
  // The request counts as activity: the idle time starts again.
  EXPECT_FALSE(parkAfter(*standby, clockMs + 1000));
}

TEST_F(StandbyTest, aWakeRequestArrivingWhileTheLoopParksIsNotLost) {
  // The request comes in the middle of the idle check, where the clock is
  // read: either this iteration does not park or the next one wakes.
  bool requestInTheCheck = false;
  ZrvStandbyController* standby = nullptr;
  ZrvStandbyController controller(
      engine,
      [&] {
        if (requestInTheCheck) {
          requestInTheCheck = false;
          standby->requestWake();
        }
        return clockMs;
      },
      [this] { ++sleeps; });
  standby = &controller;
  controller.setEnabled(true);
  clockMs += 120001;
  requestInTheCheck = true;
  if (controller.parkIfIdle()) {
    EXPECT_FALSE(controller.parkIfIdle());
  }
  EXPECT_FALSE(requestInTheCheck);
  EXPECT_FALSE(controller.isParked());
  EXPECT_EQ(sleeps, 0);
}

TEST_F(StandbyTest, aSecondLaunchWaitingInTheQueueWakesIt) {
  TempDir runtime;
  ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.path().string()};
  const std::string key = "zorvane3d-standby-test";
  // Stops the listener and empties the queue however the test ends.
  struct Primary {
    ~Primary() {
      ZrvSingleInstance::shutdown();
      std::string left;
      while (ZrvSingleInstance::tryPopMessage(left)) {
      }
    }
  } primary;
  ASSERT_TRUE(ZrvSingleInstance::acquireOrForward("", key));
  auto standby = parkedStandby();
  EXPECT_TRUE(parkAfter(*standby, clockMs + 50));

  sendSecondLaunch(key, "resId=12");
  EXPECT_FALSE(parkAfter(*standby, clockMs + 50));
  EXPECT_FALSE(standby->isParked());
  // The launch stays queued for the engine's frame step.
  std::string message;
  EXPECT_TRUE(ZrvSingleInstance::tryPopMessage(message));
  EXPECT_EQ(message, "resId=12");
}
