/*
 * Exercises the player where no video backend and no render system exist. Opening must fail, so
 * the tests queue events by hand with enqueueEvent and expect the callbacks to run inside
 * pollEvents, on the polling thread.
 */
#include "utils/desktop/MyVideoPlayer.h"

#include "testing/HeadlessOgre.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace Zorvane3D;
using Kind = MyVideoPlayer::EventKind;

TEST(MyVideoPlayer, openFailsWithOneLineOnStandardErrorAndQueuesNothing) {
  MyVideoPlayer player;
  int errors = 0;
  player.setOnError([&] { ++errors; });
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(player.open("/videos/intro.mp4"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[MyVideoPlayer] libVLC not available on this build\n");
  player.play();
  // The failed open reports itself through its return value and the log line; an Error event in
  // the queue would raise the count here.
  player.pollEvents(0);
  EXPECT_EQ(errors, 0);
  EXPECT_FALSE(player.isReady());
  EXPECT_FALSE(player.isPlaying());
  EXPECT_FALSE(player.isEnded());
  EXPECT_FALSE(player.updateTexture());
  EXPECT_EQ(player.getTexture(), nullptr);
}

TEST(MyVideoPlayer, volumeIsStoredUnclamped) {
  MyVideoPlayer player;
  EXPECT_EQ(player.getVolume(), 1.0f);
  player.setVolume(2.5f);
  EXPECT_EQ(player.getVolume(), 2.5f);
}

TEST(MyVideoPlayer, eventsArriveInQueueOrderOncePerPoll) {
  MyVideoPlayer player;
  std::vector<std::string> seen;
  player.setOnReady([&] { seen.push_back("ready"); });
  player.setOnEnd([&] {
    seen.push_back("end");
    player.enqueueEvent(Kind::Ready);  // waits for the next poll
  });
  player.enqueueEvent(Kind::End);
  player.enqueueEvent(Kind::Error);  // no callback: skipped
  player.enqueueEvent(Kind::Ready);
  player.pollEvents(1);
  // The Ready queued by the end callback is still absent: a poll does not deliver what its own
  // callbacks add.
  EXPECT_EQ(seen, (std::vector<std::string>{"end", "ready"}));
  player.pollEvents(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"end", "ready", "ready"}));
  player.pollEvents(1);
  EXPECT_EQ(seen.size(), 3u);
}

TEST(MyVideoPlayer, eventsQueuedFromOtherThreadsAreAllDelivered) {
  MyVideoPlayer player;
  int ends = 0;
  // A plain int is enough because the callback runs on the polling thread, not on the threads that
  // queue.
  player.setOnEnd([&] { ++ends; });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) player.enqueueEvent(Kind::End);
    });
  }
  for (int poll = 0; poll < 100; ++poll) player.pollEvents(0);  // while they queue
  for (auto& thread : threads) thread.join();
  // After the joins nothing more can be queued, so this poll collects what the earlier ones
  // missed: 4 threads times 1000 events.
  player.pollEvents(0);
  EXPECT_EQ(ends, 4000);
}

TEST(MyVideoPlayer, noBackendNeedsWarmingUp) {
  EXPECT_TRUE(MyVideoPlayer::isWarmedUp());
  EXPECT_TRUE(MyVideoPlayer::isWarmupStarted());
}

TEST(MyVideoPlayer, textureIsNotMadeWithoutARenderSystem) {
  Testing::HeadlessOgre ogre;
  MyVideoPlayer player;
  player.ensureTexture(640, 360);
  EXPECT_EQ(player.getTexture(), nullptr);
  // Starting at -1 shows that getVideoSize really writes the zeros.
  int width = -1;
  int height = -1;
  player.getVideoSize(width, height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  EXPECT_TRUE(ogre.log().contains("Error in MyVideoPlayer::ensureTexture: no OGRE render system"));
}
