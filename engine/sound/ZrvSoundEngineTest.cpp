// The engine's side of sound: set-up, the Lua types and global, and the
// play state machine and frame step driving the manager.
#include "engine/core/TimedEngineFixture.h"
#include "engine/sound/AudioSource.h"
#include "engine/sound/SoundInstance.h"
#include "engine/sound/SoundTestFixture.h"
#include "engine/sound/ZrvSoundManager.h"

#include <OgreFrameListener.h>

namespace Zorvane3D::Testing {

namespace {

// Starts each test with a two-second a.wav to be found but no sound manager; a test that wants one
// calls withSound.
class SoundEngineTest : public TimedEngineTest {
 protected:
  void SetUp() override {
    // The base goes first: adding a file registers its folder with OGRE's resource system, which
    // must exist by then.
    TimedEngineTest::SetUp();
    sounds.addWav("a.wav", 2.0);
  }
  // What a host with an audio device has, on the loopback device.
  ZrvSoundManager& withSound() {
    // Another call replaces the manager, so a reference from an earlier call no longer names the
    // engine's current one.
    engine->setupSound(sounds.loopbackFactory());
    return *engine->getSoundManager();
  }
  // Calls the frame listener directly with a chosen time, so fades advance by exact steps instead
  // of by the clock.
  void frame(float seconds) {
    Ogre::FrameEvent event{};
    event.timeSinceLastFrame = seconds;
    engine->frameRenderingQueued(event);
  }

  // As a member of the derived class it is destroyed before the base's members; its destructor
  // still uses the resource system.
  SoundFolder sounds;
};

TEST_F(SoundEngineTest, headlessThereIsNoManagerAndTheCommandsDoNothing) {
  EXPECT_EQ(engine->getSoundManager(), nullptr);
  EXPECT_EQ(eval("soundManager"), "nil");
  run("local load = ZrvLoadSound.new(); load.name = 'a'; load.fileName = 'a.wav'; load:init()\n"
      "local play = ZrvPlaySound.new(); play.name = 'a'; play:init()");
  // Loading a new name logs a line whether it succeeds or fails, so a count of zero shows that no
  // manager was reached.
  EXPECT_EQ(logCount("ZrvSoundManager"), 0);
}

TEST_F(SoundEngineTest, setupSoundReplacesTheManagerAndRebindsTheGlobal) {
  ZrvSoundManager& first = withSound();
  play();
  run("soundManager:loadSound('a', 'a.wav')");
  EXPECT_TRUE(first.hasSound("a"));

  ZrvSoundManager& second = withSound();
  EXPECT_EQ(logCount("Sound disabled"), 0);
  // Loaded sounds are not carried over to the new manager; scripts have to load them again.
  EXPECT_FALSE(second.hasSound("a"));
  EXPECT_EQ(eval("soundManager:hasSound('a')"), "false");
  run("soundManager:loadSound('a', 'a.wav')");
  EXPECT_TRUE(second.hasSound("a"));

  // After a reset of the Lua state the global is there again.
  engine->resetLuaState();
  // True, not merely callable: the global is bound to the second manager, which kept its sounds,
  // and not to a fresh one.
  EXPECT_EQ(eval("soundManager:hasSound('a')"), "true");
}

TEST_F(SoundEngineTest, aScriptsCopyOfAReplacedManagerRefusesEveryCallAndTheNewOneServes) {
  withSound();
  play();
  // The copy is a Lua global so that it outlives this run, and it has a sound playing when its
  // manager is replaced.
  run("kept = soundManager; kept:loadSound('a', 'a.wav'); kept:playSound('a', 1, 0, 0, true, true, false, 0, false, 0)");
  ZrvSoundManager& second = withSound();
  EXPECT_EQ(logCount("Sound disabled"), 0);
  const char* const calls[] = {"kept:loadSound('a', 'a.wav')",
                               "kept:playSound('a', 1, 0, 0, true, true, false, 0, false, 0)",
                               "kept:setVolume('a', 0.5)",
                               "kept:stopSound('a')",
                               "kept:stopAll()",
                               "kept:pauseAll()",
                               "kept:resumeAll()",
                               "kept:hasSound('a')"};
  for (const char* call : calls) {
    const std::string result = eval(call);
    // A search from position 0 backwards can match only at the start, so this tests for a prefix.
    EXPECT_EQ(result.rfind("error: ", 0), 0u) << call << ": " << result;
    EXPECT_NE(result.find("this soundManager was replaced by the engine's new one; use the global soundManager"),
              std::string::npos)
        << call << ": " << result;
  }
  // Old and new managers share one metatable, so the refusal belongs to the replaced object and
  // not to its type.
  EXPECT_EQ(eval("getmetatable(kept) == getmetatable(soundManager)"), "true");
  // The refused loadSound must not have been passed on to the new manager either.
  EXPECT_FALSE(second.hasSound("a"));
  run("soundManager:loadSound('a', 'a.wav')");
  EXPECT_TRUE(second.hasSound("a"));
}

TEST_F(SoundEngineTest, aFailingDeviceDisablesSoundAndClearsTheGlobal) {
  withSound();
  // A manager is in place first, so there is a global to clear. The lambda spells out its return
  // type because a body that only throws would be deduced as void.
  engine->setupSound([]() -> std::unique_ptr<AudioDevice> { throw std::runtime_error("no card here"); });
  EXPECT_EQ(engine->getSoundManager(), nullptr);
  EXPECT_EQ(logCount("Sound disabled: no card here"), 1);
  EXPECT_EQ(eval("soundManager"), "nil");
}

TEST_F(SoundEngineTest, playSoundReadsItsPropertiesInTheirUnits) {
  struct Case {
    std::string code, expected;
  };
  // The values of a new object, as Lua prints them: floats with a fraction, integers without. The
  // durations are 1 second inside and read as 1000 milliseconds.
  const Case cases[] = {
      {"p.volume", "1.0"},          {"p.startTime", "0.0"},       {"p.loops", "0"},
      {"p.infiniteLoop", "0"},      {"p.allowMultiple", "0"},     {"p.allowInterrupt", "1"},
      {"p.fadeIn", "0"},            {"p.fadeOut", "0"},           {"p.fadeInDuration", "1000.0"},
      {"p.fadeOutDuration", "1000.0"},
  };
  // A global, so that the later runs and evals see the same object.
  run("p = ZrvPlaySound.new()");
  for (const auto& row : cases) EXPECT_EQ(eval(row.code), row.expected) << row.code;

  // Reading back shows the conversions: 250 ms is stored as 0.25 and returns as 250.0, a flag set
  // to 2 stays 0, and infiniteLoop shows up as loops -1.
  run("p.fadeInDuration = 250; p.allowMultiple = 2; p.infiniteLoop = 1; p.fadeOut = 1");
  EXPECT_EQ(eval("p.fadeInDuration"), "250.0");
  EXPECT_EQ(eval("p.allowMultiple"), "0");
  EXPECT_EQ(eval("p.loops"), "-1");
  EXPECT_EQ(eval("p.fadeOut"), "1");
  // Only 1 has an effect on infiniteLoop, so loops stays -1 until it is set directly.
  run("p.infiniteLoop = 0");
  EXPECT_EQ(eval("p.loops"), "-1");
  run("p.loops = 0");
  EXPECT_EQ(eval("p.infiniteLoop"), "0");

  // 1.0 is a float in Lua and is refused for a flag, although it equals 1.
  for (const char* wrong : {"p.fadeIn = 'yes'", "p.fadeIn = 1.0", "p.loops = '1'", "p.volume = 'loud'"}) {
    EXPECT_FALSE(LuaState::run(engine->getLua(), wrong)) << wrong;
  }
  // A flag also takes true and false, as a checkbox gives them.
  run("p.fadeIn = true");
  EXPECT_EQ(eval("p.fadeIn"), "1");
  run("p.fadeIn = false");
  EXPECT_EQ(eval("p.fadeIn"), "0");
  run("l = ZrvLoadSound.new(); l.name = 'a'; l.fileName = 'a.wav'");
  EXPECT_EQ(eval("l.name .. ':' .. l.fileName"), "a:a.wav");
}

TEST_F(SoundEngineTest, theCommandsPlayThroughTheManagerInSeconds) {
  ZrvSoundManager& manager = withSound();
  play();
  run("local l = ZrvLoadSound.new(); l.name = 'a'; l.fileName = 'a.wav'; l:init(); l:init()\n"
      "p = ZrvPlaySound.new(); p.name = 'a'; p.volume = 0.5; p.fadeIn = 1; p.fadeInDuration = 250\n"
      "p:init()");
  // The second init found the name loaded and returned before decoding.
  EXPECT_EQ(manager.getDecodeCount(), 1u);
  ASSERT_EQ(manager.getInstances().size(), 1u);
  const auto instance = manager.getInstances().front();
  // 250 milliseconds arrive as 0.25 seconds, and the fade-in aims at the volume asked for, not at
  // 1.
  EXPECT_FLOAT_EQ(instance->fadeDuration, 0.25f);
  EXPECT_FLOAT_EQ(instance->fadeTo, 0.5f);

  run("p.name = 'never'; p:init()");
  EXPECT_EQ(logCount("ZrvSoundManager::playSound - Sound not loaded: never"), 1);
}

TEST_F(SoundEngineTest, theManagersMethodsTakeLuaTruthinessAndRoundLoops) {
  ZrvSoundManager& manager = withSound();
  play();
  // In Lua 0 is true, so allowMultiple holds and both sounds stay. The loop count -0.6 rounds to
  // -1, which loops; cutting off the fraction would give 0. The nil for fadeIn counts as false.
  run("soundManager:loadSound('a', 'a.wav')\n"
      "soundManager:playSound('a', 1, 0, -0.6, 0, false, nil, 1, false, 1)\n"
      "soundManager:playSound('a', 1, 0, 0, 0, false, nil, 1, false, 1)");
  const auto instances = manager.getInstances();
  ASSERT_EQ(instances.size(), 2u);
  EXPECT_TRUE(instances.front()->sound->getIsLooping());
  EXPECT_FALSE(instances.back()->sound->getIsLooping());
  EXPECT_FALSE(instances.back()->fading);

  run("soundManager:stopSound('a'); soundManager:stopAll(); soundManager:pauseAll(); soundManager:resumeAll()");
  // An out-of-range volume reaches the script as an error here, whereas playSound catches its own
  // and logs it.
  const auto refused = LuaState::run(engine->getLua(), "soundManager:setVolume('a', 1.5)");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error.find("volume 1.500000 is outside 0 to 1"), std::string::npos) << refused.error;
  EXPECT_EQ(eval("ZrvSoundManager.new"), "nil");
}

TEST_F(SoundEngineTest, onlyARunningGamePlays) {
  ZrvSoundManager& manager = withSound();
  manager.loadSound("a", "a.wav");
  manager.playSound("a", 1, 0, 0, true, true, false, 1, false, 1);
  EXPECT_TRUE(manager.getInstances().empty());
  // The running check comes before the name lookup, so an idle editor gets no log line either.
  EXPECT_EQ(logCount("playSound"), 0);
  engine->setGameState(true, true, Paused);
  manager.playSound("a", 1, 0, 0, true, true, false, 1, false, 1);
  EXPECT_EQ(manager.getInstances().size(), 1u);
}

TEST_F(SoundEngineTest, pauseResumeAndClearOfTheGameReachTheSounds) {
  ZrvSoundManager& manager = withSound();
  play();
  manager.loadSound("a", "a.wav");
  manager.playSound("a", 1, 0, 0, false, true, true, 1.0f, false, 1);
  const auto instance = manager.getInstances().front();

  frame(0.5f);
  const float halfway = instance->volume;
  // Half the time gives more than half the volume, because the curve rises fastest at the start: 1
  // - 0.5 cubed is 0.875.
  EXPECT_FLOAT_EQ(halfway, 0.875f);
  engine->pause();
  EXPECT_TRUE(instance->sound->isPaused());
  frame(0.25f);
  // The frame during the pause must not move the fade, or it would run ahead of the silent source.
  EXPECT_EQ(instance->volume, halfway);
  engine->resume();
  EXPECT_TRUE(instance->sound->isPlaying());
  frame(0.5f);
  // The two counted frames add up to the full second, and the end of a fade sets the target
  // itself, so an exact comparison holds.
  EXPECT_EQ(instance->volume, 1.0f);

  manager.muteAll();
  engine->clear();
  EXPECT_TRUE(manager.getInstances().empty());
  EXPECT_FALSE(manager.hasSound("a"));
  // Clearing drops sounds and instances but leaves the mute setting.
  EXPECT_TRUE(manager.isMuted());
}

TEST_F(SoundEngineTest, closingWithSoundsPlayingReleasesThemBeforeTheContext) {
  ZrvSoundManager& manager = withSound();
  play();
  manager.loadSound("a", "a.wav");
  // Endless loops, and allowMultiple lets them coexist, so all five still play at closing.
  for (int i = 0; i < 5; ++i) manager.playSound("a", 1, 0, -1, true, true, false, 1, false, 1);
  // Leaves a script reference to the manager in place while the engine closes and is destroyed.
  run("held = soundManager");
  engine->onClose();
  EXPECT_TRUE(manager.getInstances().empty());
  engine.reset();
}

}  // namespace

}  // namespace Zorvane3D::Testing
