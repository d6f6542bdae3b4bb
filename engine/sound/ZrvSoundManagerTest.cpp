/*
 * Exercises the sound manager end to end: real sound files are written to a test folder, decoded,
 * played through OpenAL Soft and judged by the rendered samples, the instances' state and the log.
 * The fixture's tests run on a loopback device, where sound time passes only when a test renders.
 * Fades and the dropping of finished instances move only with update, so a test steps two separate
 * clocks and their order matters. No sound is loaded at the start, so a test calls loadSound
 * before playSound. One last test opens the default device instead and checks state and log
 * without reading samples.
 */
#include "engine/sound/ZrvSoundManager.h"

#include "engine/sound/AudioBuffer.h"
#include "engine/sound/AudioSource.h"
#include "engine/sound/SoundFileDecoder.h"
#include "engine/sound/SoundInstance.h"
#include "engine/sound/SoundTestFixture.h"
#include "testing/HeadlessOgre.h"
#include "utils/storage/AssetNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace Zorvane3D::Testing {

namespace {

// A manager on the loopback device, without an engine (so it always plays),
// with "a" (2 s of a 0.5 stereo signal) written.
class SoundManagerTest : public ::testing::Test {
 protected:
  // The file is only written here, not loaded, so getDecodeCount starts at 0 in each test and the
  // tests of failing loads begin with an empty registry.
  void SetUp() override {
    sounds.addWav("a.wav", 2.0);
    manager = std::make_unique<ZrvSoundManager>(sounds.loopbackFactory());
  }

  // Defaults as ZrvPlaySound has them, with the flags given.
  void play(const std::string& name, float volume = 1.0f, bool allowMultiple = false, bool allowInterrupt = true,
            int loops = 0) {
    // Both fade flags are false, so the two durations of 1 second have no effect and the sound
    // starts at its full volume.
    manager->playSound(name, volume, 0.0f, loops, allowMultiple, allowInterrupt, false, 1.0f, false, 1.0f);
  }
  // Passes allowMultiple as true, so a fading play never removes an earlier instance of "a"; tests
  // that want a single one clear the manager first.
  void playFading(bool fadeIn, float fadeInSeconds, bool fadeOut, float fadeOutSeconds, float volume,
                  int loops = 0) {
    manager->playSound("a", volume, 0.0f, loops, true, true, fadeIn, fadeInSeconds, fadeOut, fadeOutSeconds);
  }
  // Uses EXPECT because ASSERT cannot return from a function with a result. With several instances
  // it records a failure and returns the oldest; with none it returns null, which callers here
  // dereference without a check.
  std::shared_ptr<SoundInstance> only() {
    const auto& instances = manager->getInstances();
    EXPECT_EQ(instances.size(), 1u);
    return instances.empty() ? nullptr : instances.front();
  }
  // The mix's last sample after the source's gain ramp has settled.
  float settledSample() { return sounds.render(0.05).back(); }
  // Counts the lines that contain the fragment anywhere, so callers can leave out the method
  // prefix or the volume at the end of a line.
  long logged(const std::string& fragment) {
    const auto lines = ogre.log().lines();
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
  }

  // Members are destroyed in reverse order: the manager goes first, while the folder that supplied
  // its loopback device and the log it writes to still exist. Keep the manager last.
  HeadlessOgre ogre;
  SoundFolder sounds;
  std::unique_ptr<ZrvSoundManager> manager;
};

TEST_F(SoundManagerTest, tenPlaysOfOneNameShareOneDecodeAndOneBuffer) {
  sounds.addWav("b.wav", 1.0, 0.25f);
  manager->loadSound("a", "a.wav");
  // allowMultiple has to be true here. With the default flags each play would replace the one
  // before, leaving one instance and a mix of 0.05 instead of 0.5.
  for (int i = 0; i < 10; ++i) play("a", 0.1f, true);

  EXPECT_EQ(manager->getDecodeCount(), 1u);
  const auto instances = manager->findPlayingByName("a");
  ASSERT_EQ(instances.size(), 10u);
  for (const auto& instance : instances) {
    EXPECT_EQ(instance->sound->getBuffer(), instances.front()->sound->getBuffer());
    EXPECT_TRUE(instance->sound->isPlaying());
  }
  // Ten sources of 0.5 at 0.1 mixed.
  EXPECT_NEAR(settledSample(), 0.5f, 0.0001f);

  // Emptying the log first lets the next check prove that loading a name a second time is silent
  // as well as without effect.
  ogre.log().clear();
  manager->loadSound("a", "b.wav");
  EXPECT_EQ(manager->getDecodeCount(), 1u);
  EXPECT_TRUE(ogre.log().lines().empty());
  play("a", 1.0f, true);
  // The eleventh play still uses the buffer decoded from a.wav, so the ignored load of b.wav did
  // not replace it for later plays either.
  EXPECT_EQ(manager->findPlayingByName("a").back()->sound->getBuffer(), instances.front()->sound->getBuffer());
}

TEST_F(SoundManagerTest, loadAndPlayLogTheirOutcomeOnce) {
  sounds.addBytes("empty.wav", "");
  sounds.addBytes("text.wav", "this is text, not a sound");
  sounds.add("three.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, kLoopbackRate, 0.1, 0.5f});
  struct Case {
    std::string name, fileName, expected;
  };
  // The failing rows come first and use the name "x" or an empty one; the only successful row is
  // last. That leaves "x" unknown and "a" loaded, which the play table below depends on.
  const Case cases[] = {
      {"", "a.wav", "ZrvSoundManager::loadSound - name or fileName is empty"},
      {"x", "", "ZrvSoundManager::loadSound - name or fileName is empty"},
      {"x", "missing.wav", "ZrvSoundManager::loadSound - Error loading 'missing.wav': "},
      {"x", "../a.wav",
       "ZrvSoundManager::loadSound - Error loading '../a.wav': the name is absolute or climbs out of the resource "
       "folders"},
      {"x", "/etc/passwd", "ZrvSoundManager::loadSound - Error loading '/etc/passwd': the name is absolute"},
      {"x", "empty.wav", "ZrvSoundManager::loadSound - Empty sound file: empty.wav"},
      {"x", "text.wav", "ZrvSoundManager::loadSound - Error loading 'text.wav': Format not recognised."},
      {"x", "three.wav",
       "ZrvSoundManager::loadSound - Error loading 'three.wav': 3 channels; sounds play in mono, stereo, quad, 5.1, "
       "6.1 or 7.1"},
      {"a", "a.wav",
       "ZrvSoundManager::loadSound - Loaded sound 'a' (" + std::to_string(std::filesystem::file_size(sounds.path("a.wav"))) +
           " bytes, wav)"},
  };
  for (const auto& row : cases) {
    ogre.log().clear();
    manager->loadSound(row.name, row.fileName);
    const auto lines = ogre.log().lines();
    ASSERT_EQ(lines.size(), 1u) << row.fileName;
    // rfind with position 0 matches only at the start of the line, so this is a prefix test. Some
    // rows need that because their expected text stops before the end of the message, as with
    // missing.wav.
    EXPECT_EQ(lines.front().rfind(row.expected, 0), 0u) << lines.front();
  }
  EXPECT_FALSE(manager->hasSound("x"));
  EXPECT_TRUE(manager->hasSound("a"));

  const struct {
    std::string name;
    float volume;
    std::string expected;
  } plays[] = {
      {"never", 1.0f, "ZrvSoundManager::playSound - Sound not loaded: never"},
      {"a", 1.5f, "ZrvSoundManager::playSound - Error playing 'a': volume 1.500000 is outside 0 to 1"},
      {"a", std::nanf(""), "ZrvSoundManager::playSound - Error playing 'a': volume nan is outside 0 to 1"},
      {"a", 0.8f, "ZrvSoundManager::playSound - Playing 'a' volume=0.800000"},
  };
  // These plays compare the whole log, so each attempt must give exactly one line, with volumes
  // printed to six decimals.
  for (const auto& row : plays) {
    ogre.log().clear();
    play(row.name, row.volume);
    EXPECT_EQ(ogre.log().lines(), std::vector<std::string>{row.expected});
  }
  // Of the four attempts only the one at 0.8 left an instance; the unknown name, the volume of 1.5
  // and the NaN added none.
  EXPECT_EQ(manager->getInstances().size(), 1u);
}

// A sound of the user's own library is read from its asset cache copy
// ("local_fake.wav"); what goes wrong with it names it as the library shows
// it, never by the copy.
TEST_F(SoundManagerTest, aLocalSoundThatFailsIsNamedAsTheLibraryShowsIt) {
  sounds.addBytes("local_fake.wav", "this is text, not a sound");
  sounds.addBytes("local_hollow.wav", "");
  struct Case {
    std::string fileName, expected;
  };
  // The expected names come from the same AssetNames call that defines how the library shows a
  // file, so the rows hold no copy of that format.
  const auto shown = [](const char* name) { return AssetNames::shownName(name); };
  const Case cases[] = {
      {"local_fake.wav",
       "ZrvSoundManager::loadSound - Error loading '" + shown("local_fake.wav") + "': Format not recognised."},
      {"local_gone.wav",
       "ZrvSoundManager::loadSound - Error loading '" + shown("local_gone.wav") + "': file not found"},
      {"local_hollow.wav", "ZrvSoundManager::loadSound - Empty sound file: " + shown("local_hollow.wav")},
  };
  for (const auto& row : cases) {
    ogre.log().clear();
    manager->loadSound("x", row.fileName);
    // Compares the complete log, so a second line that mentioned the cache copy's name would fail
    // the test too.
    EXPECT_EQ(ogre.log().lines(), std::vector<std::string>{row.expected});
  }
  EXPECT_FALSE(manager->hasSound("x"));
}

TEST_F(SoundManagerTest, compressedAndUnnamedFormatsLoadAndPlay) {
  struct Case {
    std::string fileName;
    int format;
    std::string extension;
  };
  // The last column is the type printed in the log: d.OGG is reported in lower case, and a file
  // without an extension leaves the place empty, giving "bytes, )". It still loads, so the format
  // is found from the content and not from the name.
  const Case cases[] = {
      {"b.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "flac"},
      {"c.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, "ogg"},
      {"d.OGG", SF_FORMAT_OGG | SF_FORMAT_VORBIS, "ogg"},
      {"e", SF_FORMAT_WAV | SF_FORMAT_PCM_16, ""},
  };
  for (const auto& row : cases) {
    sounds.add(row.fileName, {row.format, 2, kLoopbackRate, 0.5, 0.25f});
    ogre.log().clear();
    manager->loadSound(row.fileName, row.fileName);
    EXPECT_EQ(ogre.log().lines(),
              std::vector<std::string>{"ZrvSoundManager::loadSound - Loaded sound '" + row.fileName + "' (" +
                                       std::to_string(std::filesystem::file_size(sounds.path(row.fileName))) +
                                       " bytes, " + row.extension + ")"});
    play(row.fileName);
  }
  EXPECT_EQ(manager->getDecodeCount(), 4u);
  // The default flags replace instances of the same name only, so four different names leave four
  // instances side by side.
  EXPECT_EQ(manager->getInstances().size(), 4u);
}

// The 5.1 files are Ogg Vorbis made here by libsndfile's Vorbis encoder,
// their channels in Vorbis order: front left, centre, front right,
// surround left, surround right, LFE. One channel sounds in each; OpenAL
// Soft's stereo mix leaves the LFE out.
TEST_F(SoundManagerTest, aFiveOneOggPlaysEachChannelOnItsSide) {
  ASSERT_TRUE(AudioBuffer::hasMultichannelFormats()) << "OpenAL Soft takes 5.1 buffers as they are";
  struct Case {
    const char* what;
    int vorbisChannel;
    bool left, right;
  };
  const Case cases[] = {{"front left", 0, true, false},    {"centre", 1, true, true},
                        {"front right", 2, false, true},   {"surround left", 3, true, false},
                        {"surround right", 4, false, true}, {"LFE", 5, false, false}};
  for (const Case& c : cases) {
    std::vector<float> channels(6, 0.0f);
    // Only the channel under test carries a signal, so whatever is heard on a side can come from
    // nowhere else.
    channels[static_cast<std::size_t>(c.vorbisChannel)] = 0.5f;
    const std::string file = std::string("surround") + std::to_string(c.vorbisChannel) + ".ogg";
    sounds.add(file, {SF_FORMAT_OGG | SF_FORMAT_VORBIS, 6, kLoopbackRate, 1.0, 0.0f, channels});
    manager->loadSound(file, file);
    ASSERT_TRUE(manager->hasSound(file)) << c.what;
    play(file);
    ASSERT_EQ(manager->getInstances().size(), 1u) << c.what;
    // This first 0.05 s is rendered and thrown away, so the gain ramp at the start does not count
    // in the peaks. With the 0.5 s after it, 0.55 s of the 1 s file is used and the sound does not
    // end during the measurement.
    sounds.peaks(0.05);
    const auto [left, right] = sounds.peaks(0.5);
    // Sounding, or silent.
    EXPECT_TRUE(c.left ? left > 0.2f : left < 0.01f) << c.what << ": left " << left;
    EXPECT_TRUE(c.right ? right > 0.2f : right < 0.01f) << c.what << ": right " << right;
    // Only the centre row gets here. The sides must match within 0.01, which the looser limits
    // above would not show.
    if (c.left && c.right) {
      EXPECT_NEAR(left, right, 0.01f) << c.what;
    }
    manager->stopSound(file);
    // An update of 0 seconds moves no fade but still drops the stopped instance, so the next row
    // again finds exactly one.
    manager->update(0.0f);
  }
}

TEST_F(SoundManagerTest, withoutSurroundFormatsASurroundSoundIsMixedDownToStereo) {
  // 5.1 float WAV, front left and surround right sounding.
  sounds.add("mixed.wav", {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 6, kLoopbackRate, 1.0, 0.0f, {0.5f, 0, 0, 0, 0, 0.5f}});
  std::ifstream file(sounds.path("mixed.wav"), std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // Builds the buffer without the manager, because the false passed here is what selects the
  // stereo mix even where OpenAL takes 5.1 buffers. The fixture's manager is still needed, as it
  // holds the process's audio context.
  auto buffer = std::make_shared<const AudioBuffer>(SoundFileDecoder::decode(bytes, 1u << 24), false);
  EXPECT_EQ(buffer->getChannels(), 2);
  AudioSource source(buffer);
  source.play();
  sounds.peaks(0.05);
  const auto [left, right] = sounds.peaks(0.5);
  // ITU gains (surrounds at -3 dB) over 1 + 2 × 0.7071.
  EXPECT_NEAR(left, 0.5f / 2.4142136f, 1e-4f);
  // In numbers: the left side is 0.5 / 2.4142 = 0.2071, and the right side, 3 dB lower as a
  // surround channel, is 0.3536 / 2.4142 = 0.1464. The divisor is the sum of the front, centre and
  // surround gains, so full signals on all of them add up to 1 at most.
  EXPECT_NEAR(right, 0.5f * 0.70710678f / 2.4142136f, 1e-4f);
}

TEST_F(SoundManagerTest, aFadeInEasesOutToItsVolumeAndTheMixFollows) {
  manager->loadSound("a", "a.wav");
  playFading(true, 2.0f, false, 1.0f, 0.8f);
  const auto instance = only();
  EXPECT_EQ(instance->sound->getVolume(), 0.0f);
  EXPECT_EQ(settledSample(), 0.0f);

  // Half of the 2 s fade has passed. The curve gives 1 - (1 - 0.5)^3 = 0.875, so the volume is 0.8
  // × 0.875 = 0.7 and the 0.5 signal comes out at 0.35.
  manager->update(1.0f);
  EXPECT_FLOAT_EQ(instance->volume, 0.8f * 0.875f);
  EXPECT_FLOAT_EQ(instance->sound->getVolume(), 0.7f);
  EXPECT_NEAR(settledSample(), 0.5f * 0.7f, 0.5f * 0.7f * 0.01f);
  EXPECT_TRUE(instance->fading);

  // The end of the fade is compared exactly: the volume lands on the target itself, with no
  // rounding left over from the curve.
  manager->update(1.0f);
  EXPECT_EQ(instance->volume, 0.8f);
  EXPECT_FALSE(instance->fading);
  EXPECT_NEAR(settledSample(), 0.4f, 0.004f);
}

TEST_F(SoundManagerTest, aFadeOutEasesToSilenceThenStopsAndLeaves) {
  manager->loadSound("a", "a.wav");
  playFading(false, 1.0f, true, 1.0f, 1.0f);
  const auto instance = only();
  EXPECT_EQ(instance->sound->getVolume(), 1.0f);

  // The same curve falls from 1 to 0: at half time 0.875 of the way is done, leaving 0.125, and
  // the mix is 0.5 × 0.125 = 0.0625.
  manager->update(0.5f);
  EXPECT_FLOAT_EQ(instance->volume, 0.125f);
  EXPECT_NEAR(settledSample(), 0.0625f, 0.000625f);

  // The update that finishes the fade also stops the source and removes the instance, without
  // waiting for another call. The test's own shared pointer keeps the instance readable after it
  // has left the list.
  manager->update(0.5f);
  EXPECT_EQ(instance->volume, 0.0f);
  EXPECT_FALSE(instance->sound->isPlaying());
  EXPECT_TRUE(manager->getInstances().empty());
  EXPECT_EQ(settledSample(), 0.0f);
}

TEST_F(SoundManagerTest, onlyOneFadeRunsAndNoneWithoutADuration) {
  manager->loadSound("a", "a.wav");
  struct Case {
    bool fadeIn;
    float fadeInSeconds;
    bool fadeOut;
    float fadeOutSeconds;
    bool fading;
    float startVolume, fadeTo;
  };
  const Case cases[] = {
      {true, 1.0f, true, 1.0f, true, 0.0f, 0.6f},     // fade-in only
      {true, 0.0f, false, 1.0f, false, 0.6f, 0.0f},   // no duration
      {false, 1.0f, true, 0.0f, false, 0.6f, 0.0f},   // no duration
      {true, -1.0f, true, 1.0f, false, 0.6f, 0.0f},   // a fade-in asked for: no fade-out either
  };
  for (const auto& row : cases) {
    // clear forgets the loaded sounds along with the instances, so "a" has to be loaded again for
    // each row.
    manager->clear();
    manager->loadSound("a", "a.wav");
    playFading(row.fadeIn, row.fadeInSeconds, row.fadeOut, row.fadeOutSeconds, 0.6f);
    const auto instance = only();
    EXPECT_EQ(instance->fading, row.fading);
    EXPECT_FLOAT_EQ(instance->sound->getVolume(), row.startVolume);
    // fadeTo is compared only while a fade runs; the 0.0 in the other rows is a filler.
    if (row.fading) {
      EXPECT_FLOAT_EQ(instance->fadeTo, row.fadeTo);
    }
    // Five seconds exceed every duration in the table. The first row ends at its target of 0.6
    // without overshooting, and a hidden fade-out in any row would show up here as silence and a
    // stopped source. No audio is rendered, so the 2 s sound cannot have ended by itself.
    manager->update(5.0f);
    EXPECT_FLOAT_EQ(instance->sound->getVolume(), 0.6f);
    EXPECT_TRUE(instance->sound->isPlaying());
  }
}

// A fade-in begins at 0, which is in range, so this shows that the target is checked before
// anything starts and not when the fade reaches it.
TEST_F(SoundManagerTest, aFadeTargetOutsideTheRangeStartsNothing) {
  manager->loadSound("a", "a.wav");
  playFading(true, 1.0f, false, 1.0f, 1.5f);
  EXPECT_TRUE(manager->getInstances().empty());
  EXPECT_EQ(logged("Error playing 'a': volume 1.500000 is outside 0 to 1"), 1);
}

TEST_F(SoundManagerTest, interruptionRulesDecideBetweenOldAndNewInstances) {
  manager->loadSound("a", "a.wav");
  struct Case {
    bool allowMultiple, allowInterrupt;
    std::size_t instancesAfter;
    bool oldKept;
  };
  // The last two rows differ only in allowInterrupt and expect the same result: once several
  // instances are allowed, that flag no longer matters.
  const Case cases[] = {{false, true, 1, false}, {false, false, 1, true}, {true, false, 2, true}, {true, true, 2, true}};
  for (const auto& row : cases) {
    manager->clear();
    manager->loadSound("a", "a.wav");
    play("a");
    const auto old = only();
    // Moves the old instance half a second in, so its sample offset tells it apart from a new one,
    // which is at 0.
    sounds.render(0.5);
    play("a", 1.0f, row.allowMultiple, row.allowInterrupt);
    const auto now = manager->findPlayingByName("a");
    ASSERT_EQ(now.size(), row.instancesAfter);
    EXPECT_EQ(now.front() == old, row.oldKept);
    EXPECT_EQ(old->sound->isPlaying(), row.oldKept);
    // A new instance starts from the beginning.
    EXPECT_EQ(now.back()->sound->getSampleOffset(), now.back() == old ? kLoopbackRate / 2 : 0);
  }
  // A stopped instance still in the list counts until the next update.
  manager->clear();
  manager->loadSound("a", "a.wav");
  play("a");
  manager->stopSound("a");
  play("a", 1.0f, false, false);
  EXPECT_EQ(manager->getInstances().size(), 1u);
  EXPECT_FALSE(only()->sound->isPlaying());
  // Drops the stopped instance. The same play that was ignored above now finds no instance of the
  // name and starts one.
  manager->update(0.0f);
  play("a", 1.0f, false, false);
  EXPECT_TRUE(only()->sound->isPlaying());
}

TEST_F(SoundManagerTest, resumedSoundsGoOnWherePausedAndStoppedOnesStaySilent) {
  sounds.addWav("music.wav", 1.0);
  manager->loadSound("a", "a.wav");
  manager->loadSound("music", "music.wav");
  play("a");
  play("music", 1.0f, false, true, -1);
  sounds.render(0.25);
  // Stopped before pauseAll on purpose: neither pauseAll nor resumeAll may turn a stopped sound
  // into one that plays again.
  manager->stopSound("music");
  manager->pauseAll();
  const auto a = manager->findPlayingByName("a").front();
  EXPECT_TRUE(a->sound->isPaused());
  const int pausedAt = a->sound->getSampleOffset();
  EXPECT_EQ(pausedAt, kLoopbackRate / 4);
  EXPECT_EQ(settledSample(), 0.0f);
  // settledSample has just rendered 0.05 s, so an unchanged offset proves that the sound stands
  // still and is not merely silent.
  EXPECT_EQ(a->sound->getSampleOffset(), pausedAt);

  manager->resumeAll();
  sounds.render(0.25);
  EXPECT_EQ(a->sound->getSampleOffset(), pausedAt + kLoopbackRate / 4);
  const auto music = manager->findPlayingByName("music");
  ASSERT_EQ(music.size(), 1u);
  EXPECT_FALSE(music.front()->sound->isActive());
  // Only "a" contributes its 0.5. Had the stopped music come back, the two signals would have
  // added up to more.
  EXPECT_FLOAT_EQ(settledSample(), 0.5f);

  manager->update(0.0f);
  EXPECT_TRUE(manager->findPlayingByName("music").empty());
  play("music", 1.0f, false, true, -1);
  EXPECT_TRUE(manager->findPlayingByName("music").front()->sound->isPlaying());
}

TEST_F(SoundManagerTest, stoppedLoopsLeaveTheListSoSourcesNeverRunOut) {
  manager->loadSound("a", "a.wav");
  for (int cycle = 0; cycle < 300; ++cycle) {
    // An endless loop never finishes on its own, so only stopSound followed by update can release
    // its source. A device has a limited number of sources; if they piled up over the 300 cycles,
    // a play would fail and log "Error playing".
    play("a", 1.0f, true, true, -1);
    manager->stopSound("a");
    manager->update(1.0f / 60);
  }
  EXPECT_EQ(logged("Error playing"), 0);
  EXPECT_EQ(logged("Playing 'a'"), 300);
  EXPECT_TRUE(manager->getInstances().empty());
}

TEST_F(SoundManagerTest, muteSilencesEverySourceWhileVolumesMoveOn) {
  manager->loadSound("a", "a.wav");
  playFading(true, 2.0f, false, 1.0f, 0.8f);
  const auto instance = only();
  // Unmuted before the fade moved, it is still silent.
  manager->toggleMute();
  manager->toggleMute();
  EXPECT_EQ(instance->sound->getVolume(), 0.0f);
  manager->toggleMute();
  EXPECT_TRUE(manager->isMuted());
  // The fade goes on under mute: the instance's volume reaches 0.8 × 0.875 = 0.7 while its source
  // stays at 0. The two values are kept apart so that unmuting can restore the right level.
  manager->update(1.0f);
  EXPECT_FLOAT_EQ(instance->volume, 0.7f);
  EXPECT_EQ(instance->sound->getVolume(), 0.0f);
  EXPECT_EQ(settledSample(), 0.0f);

  manager->setVolume("a", 0.3f);
  EXPECT_EQ(instance->volume, 0.3f);
  EXPECT_EQ(instance->sound->getVolume(), 0.0f);

  // Unmuting hands the source the volume set during the mute, 0.3, and not the one it had when the
  // mute began.
  manager->toggleMute();
  EXPECT_FALSE(manager->isMuted());
  EXPECT_FLOAT_EQ(instance->sound->getVolume(), 0.3f);

  manager->muteAll();
  manager->clear();
  EXPECT_TRUE(manager->isMuted());
  EXPECT_FALSE(manager->hasSound("a"));
  EXPECT_TRUE(manager->getInstances().empty());
  manager->loadSound("a", "a.wav");
  play("a", 0.5f);
  // Mute applies to instances started later too, even after clear: this play asked for 0.5 and its
  // source is at 0.
  EXPECT_EQ(only()->sound->getVolume(), 0.0f);
}

TEST_F(SoundManagerTest, setVolumeRefusesAVolumeOutsideTheRangeBeforeAnyChange) {
  manager->loadSound("a", "a.wav");
  play("a", 0.4f);
  EXPECT_THROW(manager->setVolume("a", 1.5f), std::invalid_argument);
  EXPECT_THROW(manager->setVolume("a", -0.1f), std::invalid_argument);
  // Compared exactly, as the stored value must be untouched: neither refused call may clamp to 1
  // or 0.
  EXPECT_EQ(only()->volume, 0.4f);
  EXPECT_FLOAT_EQ(only()->sound->getVolume(), 0.4f);
}

TEST_F(SoundManagerTest, aLongGapBetweenUpdatesDoesNotCutASound) {
  manager->loadSound("a", "a.wav");
  play("a");
  // The sound lasts 2 s. Rendering 0.6 s and then 1.3 s reaches 1.9 s, so it is still heard and
  // listed; the final 0.2 s reaches 2.1 s, past its end, and the next update drops it.
  sounds.render(0.6);
  manager->update(0.6f);
  ASSERT_EQ(manager->getInstances().size(), 1u);
  EXPECT_FLOAT_EQ(sounds.render(1.3).back(), 0.5f);
  manager->update(1.3f);
  EXPECT_EQ(manager->getInstances().size(), 1u);
  sounds.render(0.2);
  manager->update(0.2f);
  EXPECT_TRUE(manager->getInstances().empty());
}

TEST_F(SoundManagerTest, stopAllStopsPlayingSoundsAndLeavesPausedOnes) {
  manager->loadSound("a", "a.wav");
  play("a", 1.0f, true);
  play("a", 1.0f, true);
  // Paused through its source, not through pauseAll, so that one instance is paused and the other
  // is playing when stopAll runs.
  manager->findPlayingByName("a").front()->sound->pause();
  manager->stopAll();
  const auto instances = manager->findPlayingByName("a");
  EXPECT_TRUE(instances.front()->sound->isPaused());
  EXPECT_FALSE(instances.back()->sound->isActive());
  // The update removes the stopped instance and keeps the paused one, which leaves one of two.
  manager->update(0.1f);
  EXPECT_EQ(manager->getInstances().size(), 1u);
}

TEST_F(SoundManagerTest, theProcessHasOneAudioContext) {
  EXPECT_THROW(ZrvSoundManager second(sounds.loopbackFactory()), std::runtime_error);
  // Destroying the first manager gives up the context; without this the next constructor would
  // throw like the one above.
  manager.reset();
  ZrvSoundManager again(sounds.loopbackFactory());
  again.loadSound("a", "a.wav");
  again.playSound("a", 1.0f, 0.0f, 0, false, true, false, 0.0f, false, 0.0f);
  ASSERT_EQ(again.getInstances().size(), 1u);
  EXPECT_NEAR(sounds.render(0.05).back(), 0.5f, 0.0001f) << "the second context plays";
}

// Runs outside the fixture, because a fixture manager would already hold the process's one
// context. The manager is declared last and so is destroyed before the folder and the log.
TEST(SoundManagerDevice, theDefaultDeviceOpensWithoutASoundCardAndPlays) {
  HeadlessOgre ogre;
  SoundFolder sounds;
  sounds.addWav("a.wav", 1.0);
  ZrvSoundManager manager;
  manager.loadSound("a", "a.wav");
  manager.playSound("a", 1.0f, 0.0f, 0, false, true, false, 0.0f, false, 0.0f);
  ASSERT_EQ(manager.getInstances().size(), 1u);
  EXPECT_TRUE(manager.getInstances().front()->sound->isPlaying());
  // Looks at the last line only, since the load has logged a line before it.
  EXPECT_EQ(ogre.log().lines().back(), "ZrvSoundManager::playSound - Playing 'a' volume=1.000000");
}

}  // namespace

}  // namespace Zorvane3D::Testing
