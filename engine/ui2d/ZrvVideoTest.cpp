/*
 * Checks the playback logic of the video object with a fake player that records the calls made on
 * it. A test sets a property or queues a player event and draws the video; the draw polls the
 * player, whose callbacks lead back into the video and from there to script hooks that count their
 * calls. The tests then compare the player's records, the hook counts and the video's own state. A
 * test that needs a player calls play() before it sets a source.
 */
#include "engine/ui2d/ZrvVideo.h"

#include "engine/core/TimedEngineFixture.h"
#include "utils/desktop/IMyVideoPlayer.h"
#include "utils/storage/AssetNames.h"

#include <OgreRenderTargetListener.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <deque>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A player that opens anything and reports what the test queues.
class FakePlayer : public IMyVideoPlayer {
 public:
  enum class Event { Ready, End, Error };

  bool open(const std::string& path) override {
    // Opening succeeds at once but leaves the player not ready; readiness comes from a queued
    // Ready event.
    opened.push_back(path);
    return true;
  }
  void close() override { ++closes; }
  void play() override { ++plays; }
  void pause() override { ++pauses; }
  void stop() override {}
  void replay() override {
    ++replays;
    // A replayed player no longer counts as ended, so a later play call is not taken for another
    // replay.
    ended = false;
  }
  void seek(double seconds) override { seekedTo = seconds; }
  void setVolume(float value) override { volume = value; }
  float getVolume() const override { return volume; }
  void setLoop(bool) override {}
  double getTime() const override { return 2.5; }
  double getDuration() const override { return 10.0; }
  bool isReady() const override { return ready; }
  bool isPlaying() const override { return false; }
  bool isEnded() const override { return ended; }
  void getVideoSize(int& width, int& height) const override { width = height = 0; }
  Ogre::TexturePtr getTexture() const override { return {}; }
  bool updateTexture() override { return false; }
  void setOnReady(std::function<void()> callback) override { onReady = std::move(callback); }
  void setOnEnd(std::function<void()> callback) override { onEnd = std::move(callback); }
  void setOnError(std::function<void()> callback) override { onError = std::move(callback); }
  void pollEvents(int) override {
    // The queue is emptied before the callbacks run, so an event added by a callback waits for the
    // next poll and cannot disturb the loop.
    std::deque<Event> taken;
    taken.swap(queued);
    for (const Event event : taken) {
      if (event == Event::Ready) {
        // The flag changes before the callback, so the video finds the new state when it asks from
        // inside it.
        ready = true;
        if (onReady) onReady();
      } else if (event == Event::End) {
        ended = true;
        if (onEnd) onEnd();
      } else if (onError) {
        onError();
      }
    }
  }

  std::vector<std::string> opened;
  int closes = 0;
  int plays = 0;
  int pauses = 0;
  int replays = 0;
  // Negative until a seek arrives, which tells no seek from a seek to 0.
  double seekedTo = -1.0;
  float volume = 1.0f;
  bool ready = false;
  bool ended = false;
  std::deque<Event> queued;

 private:
  std::function<void()> onReady;
  std::function<void()> onEnd;
  std::function<void()> onError;
};

class VideoTest : public TimedEngineTest {
 protected:
  void SetUp() override {
    TimedEngineTest::SetUp();
    // The factory is set for the whole class and captures this fixture, so TearDown has to replace
    // it before the fixture dies. The shared pointers in players let a test inspect a player
    // whatever the video does with its own.
    ZrvVideo::setPlayerFactory([this] {
      players.push_back(std::make_shared<FakePlayer>());
      return players.back();
    });
    // A hook that never ran has no entry in the table, which calls() reads as 0.
    run(R"(
      calls = {}
      local function counter(name)
        return {{event = function() calls[name] = (calls[name] or 0) + 1 end}}
      end
      main = {globalVars = {functions = {started = counter('started'), ended = counter('ended'),
                                         repeated = counter('repeated'), skipped = counter('skipped')}}}
    )");
    video = std::make_shared<ZrvVideo>();
    video->setOnVideoStart("started");
    video->setOnVideoEnd("ended");
    video->setOnVideoRepeat("repeated");
    video->setOnVideoSkipped("skipped");
  }
  void TearDown() override {
    video.reset();
    ZrvVideo::setPlayerFactory(nullptr);
    TimedEngineTest::TearDown();
  }
  // One frame of the video: the player's events are delivered in its draw.
  void frame(FakePlayer::Event event) {
    // The event waits in the newest player until the draw below polls it. There must be a player,
    // so a source has to be applied first.
    players.back()->queued.push_back(event);
    video->draw(Ogre::RenderTargetViewportEvent{nullptr});
  }
  std::string calls(const std::string& name) { return eval("calls['" + name + "'] or 0"); }

  std::vector<std::shared_ptr<FakePlayer>> players;
  std::shared_ptr<ZrvVideo> video;
};

// Compares addresses, so it finds this very object and not an equal one.
bool isListed2D(Zorvane3DEngine& engine, const ZrvBase2D* object) {
  for (const auto& entry : engine.getObjectList2D()) {
    if (entry.get() == object) return true;
  }
  return false;
}

}  // namespace

TEST(VideoSkipButton, cornersFollowThePositionNameExactly) {
  const ImVec2 min(0, 0);
  const ImVec2 max(1280, 720);
  struct Case {
    const char* position;
    float x;
    float y;
  };
  // With a 12 pixel margin, right is 1280 - 80 - 12 = 1188 and bottom is 720 - 32 - 12 = 676; the
  // centre is (1280 - 80) / 2 = 600 by (720 - 32) / 2 = 344. Names match by exact case, so TopLeft
  // falls back to the top right, as the empty name does.
  for (const Case& c : {Case{"topRight", 1188, 12}, Case{"center", 600, 344}, Case{"topLeft", 12, 12},
                        Case{"bottomLeft", 12, 676}, Case{"bottomRight", 1188, 676}, Case{"TopLeft", 1188, 12},
                        Case{"", 1188, 12}}) {
    const ImVec2 corner = ZrvVideo::skipButtonCorner(c.position, min, max);
    EXPECT_FLOAT_EQ(corner.x, c.x) << c.position;
    EXPECT_FLOAT_EQ(corner.y, c.y) << c.position;
  }
}

TEST(VideoSource, onlyALongEnoughLocalPrefixNamesALocalFile) {
  // The prefix is case-sensitive and needs its separator, so Local:x and the bare word local pass
  // through unchanged as ordinary sources.
  for (const char* passed : {"https://example.invalid/v.mp4", "/tmp/v.mp4", "Local:x", "local"}) {
    EXPECT_EQ(ZrvVideo::resolvePlaybackUrl(passed), passed);
  }
  EXPECT_EQ(ZrvVideo::resolvePlaybackUrl("local:"), "");
  EXPECT_EQ(ZrvVideo::resolvePlaybackUrl("local:../secret.mp4"), "");
  EXPECT_EQ(ZrvVideo::resolvePlaybackUrl("local:missing.mp4"), "");
  EXPECT_EQ(ZrvVideo::resolvePlaybackUrl("local_missing.mp4"), "") << "the generated program's name of it";
  EXPECT_EQ(ZrvVideo::resolvePlaybackUrl("local_"), "");
}

TEST_F(VideoTest, sourcesSetInEditModeMakeNoPlayer) {
  video->setVideoURL("movie.mp4");
  EXPECT_FALSE(video->hasPlayer());
  EXPECT_FALSE(isListed2D(*engine, video.get()));
  EXPECT_EQ(video->getStatus(), "");
}

TEST_F(VideoTest, readyFiresTheStartHookOncePerRun) {
  play();
  video->setVideoURL("movie.mp4");
  ASSERT_EQ(players.size(), 1u);
  EXPECT_TRUE(isListed2D(*engine, video.get()));
  EXPECT_EQ(video->getStatus(), "Loading");
  frame(FakePlayer::Event::Ready);
  // The second Ready must not call the hook again, as this run is already announced. Applying the
  // source afresh begins a new run, which is why the count reaches 2 below.
  frame(FakePlayer::Event::Ready);
  EXPECT_EQ(calls("started"), "1");
  EXPECT_EQ(video->getStatus(), "Play.Start");
  // The same source again replays without opening the media again.
  video->setVideoURL("movie.mp4");
  EXPECT_EQ(players.back()->opened, std::vector<std::string>{"movie.mp4"});
  EXPECT_EQ(players.back()->replays, 1);
  frame(FakePlayer::Event::Ready);
  EXPECT_EQ(calls("started"), "2");
  EXPECT_EQ(players.size(), 1u);
}

TEST_F(VideoTest, anEndHidesTheVideoUnlessItRepeats) {
  play();
  // No player exists yet, so this just stores the wish to play; applying the source then starts
  // the player, which gives one play call.
  video->setPlay(1);
  video->setVideoURL("movie.mp4");
  FakePlayer& player = *players.back();
  EXPECT_EQ(player.plays, 1);
  frame(FakePlayer::Event::Ready);
  // An end without repeat calls the end hook and hides the video; the pause and the cleared play
  // flag come with the hiding.
  frame(FakePlayer::Event::End);
  EXPECT_EQ(calls("ended"), "1");
  EXPECT_EQ(video->getVisible(), 0);
  EXPECT_EQ(video->getPlay(), 0);
  EXPECT_EQ(player.pauses, 1);
  EXPECT_EQ(video->getStatus(), "Buffer.Empty");
  // "play" on an ended player replays it and shows the video again.
  video->setPlay(1);
  EXPECT_EQ(player.replays, 1);
  EXPECT_EQ(video->getVisible(), 1);
  video->setRepeat(1);
  // With repeat on, an end replays the player and leaves the video visible. One replay came from
  // setPlay above and two ends add two, which makes 3, while the end hook stays at 1.
  frame(FakePlayer::Event::End);
  frame(FakePlayer::Event::End);
  EXPECT_EQ(calls("repeated"), "2");
  EXPECT_EQ(calls("ended"), "1");
  EXPECT_EQ(player.replays, 3);
  EXPECT_EQ(video->getVisible(), 1);
}

TEST_F(VideoTest, anErrorOnlyChangesTheStatus) {
  play();
  video->setVideoURL("movie.mp4");
  // The player is not ready yet, and that outranks the error in the reported status. The same
  // event after Ready shows through.
  frame(FakePlayer::Event::Error);
  EXPECT_EQ(video->getStatus(), "Loading");
  frame(FakePlayer::Event::Ready);
  frame(FakePlayer::Event::Error);
  EXPECT_EQ(video->getStatus(), "Video.Not.Supported");
  EXPECT_EQ(video->getVisible(), 1);
}

TEST_F(VideoTest, autoPlayStartsAtTheFirstFrameOfARunningGame) {
  play();
  video->setAutoPlay(1);
  video->setVideoFileName("clip.mp4");
  // Setting the URL applies the chosen source again, still clip.mp4, so the player replays it and
  // opens nothing new.
  video->setVideoURL("other.mp4");
  FakePlayer& player = *players.back();
  // "fileName" wins; the URL alone changes nothing.
  EXPECT_EQ(player.opened, std::vector<std::string>{"clip.mp4"});
  EXPECT_EQ(player.replays, 1);
  EXPECT_EQ(player.plays, 1);
  // No Ready has arrived, so the video still counts as not started and auto play turns play back
  // on in the next draw, which is the second play call. After Ready the same two steps leave it
  // stopped.
  video->setPlay(0);
  video->draw(Ogre::RenderTargetViewportEvent{nullptr});
  EXPECT_EQ(player.plays, 2);
  EXPECT_EQ(video->getPlay(), 1);
  // Once started, a stopped video stays stopped.
  frame(FakePlayer::Event::Ready);
  video->setPlay(0);
  video->draw(Ogre::RenderTargetViewportEvent{nullptr});
  EXPECT_EQ(player.plays, 2);
  // With the file name gone, the URL stored earlier becomes the source and is opened.
  video->setVideoFileName("");
  EXPECT_EQ(player.opened.back(), "other.mp4");
}

TEST_F(VideoTest, emptyingBothSourcesClosesThePlayerButKeepsIt) {
  play();
  video->setVideoURL("movie.mp4");
  video->setVideoURL("");
  // Losing the source closes the media but keeps the player and the place in the scene. The
  // clear() below closes once more, hence 2, and also takes the video out of the scene.
  EXPECT_EQ(players.back()->closes, 1);
  EXPECT_TRUE(video->hasPlayer());
  EXPECT_TRUE(isListed2D(*engine, video.get()));
  video->setTime(4.0f);
  EXPECT_DOUBLE_EQ(players.back()->seekedTo, 4.0);
  // The time is read from the player, which answers 2.5 here wherever it was sent, so the 4 set
  // above does not come back.
  EXPECT_FLOAT_EQ(video->getTime(), 2.5f);
  EXPECT_FLOAT_EQ(video->getDuration(), 10.0f);
  video->clear();
  EXPECT_EQ(players.back()->closes, 2);
  EXPECT_TRUE(video->hasPlayer());
  EXPECT_FALSE(video->isInScene());
}

TEST_F(VideoTest, scriptsDriveItThroughItsLuaType) {
  play();
  run(R"(
    v = ZrvVideo.new()
    v.onVideoEnd = 'ended'
    v.videoURL = 'movie.mp4'
    v.play = 1
    v.volume = 0.25
  )");
  ASSERT_EQ(players.size(), 1u);
  EXPECT_FLOAT_EQ(players.back()->volume, 0.25f);
  // A fraction below 1 counts as hidden: 0.5 reads back as 0.0.
  run("v.visible = 0.5");
  EXPECT_EQ(eval("v.play"), "0");
  EXPECT_EQ(eval("v.visible"), "0.0");
  EXPECT_EQ(players.back()->pauses, 1);
  EXPECT_EQ(eval("v.status"), "Loading");
  // Scripts can read status but not set it, so the assignment fails the run; a name the type does
  // not offer, such as x, reads as nil.
  EXPECT_FALSE(LuaState::run(engine->getLua(), "v.status = 'x'"));
  EXPECT_EQ(eval("v.x"), "nil");
  EXPECT_EQ(eval("v.skipButtonLabel .. v.skipButtonPosition .. v.skipButtonFontSize .. v.skipButtonRoundness"),
            "SkiptopRight12.08.0");
}

TEST_F(VideoTest, theBuiltPlayerFailsAndALocalSourceThatIsMissingIsLogged) {
  ZrvVideo::setPlayerFactory(nullptr);
  play();
  ::testing::internal::CaptureStderr();
  video->setVideoURL("movie.mp4");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[MyVideoPlayer] libVLC not available on this build\n");
  // The build's own player could not open the source and never becomes ready, so the status stays
  // at Loading.
  EXPECT_EQ(video->getStatus(), "Loading");
  video->setVideoURL("local:gone.mp4");
  EXPECT_EQ(logCount("[ZrvVideo] local video not found: " + AssetNames::shownName("local:gone.mp4")), 1);
  EXPECT_TRUE(isListed2D(*engine, video.get()));
  EXPECT_EQ(video->getVisible(), 1);
}

TEST_F(VideoTest, theEngineKeepsItsVideoPlayerAcrossLuaResets) {
  run("first = videoplayer");
  EXPECT_EQ(eval("engine.videoplayer == videoplayer and first ~= nil"), "true");
  // The player is remembered on the C++ side, so the check after the reset does not depend on
  // script globals such as first surviving it.
  const auto own = engine->getVideoPlayer();
  engine->resetLuaState();
  EXPECT_EQ(eval("engine.videoplayer == videoplayer and videoplayer ~= nil"), "true");
  EXPECT_EQ(engine->getVideoPlayer(), own);
}
