// Played games' sound commands on the headless engine, with the loopback
// audio device.
#include "engine/core/DocumentPlayFixture.h"
#include "engine/sound/AudioSource.h"
#include "engine/sound/SoundInstance.h"
#include "engine/sound/SoundTestFixture.h"
#include "engine/sound/ZrvSoundManager.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// "coin.wav" (two seconds) in the default resource group; the game loads it
// as "coin".
class SoundCommandsPlayTest : public DocumentPlayTest {
 protected:
  // The base class sets up first, since the engine used below is inherited from it.
  void SetUp() override {
    DocumentPlayTest::SetUp();
    sounds.addWav("coin.wav", 2.0);
    engine->setupSound(sounds.loopbackFactory());
  }
  ZrvSoundManager& manager() { return *engine->getSoundManager(); }
  // The one instance of "coin" after playing `body` after the load.
  std::shared_ptr<SoundInstance> playedCoin(const std::string& body) {
    // Every document starts with the load, so a body needs to hold just what follows it.
    playDocument(kLoad + body);
    EXPECT_THAT(luaErrors(), ::testing::IsEmpty()) << printed;
    // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value. With
    // nothing playing the result is null, which callers that use the instance check first.
    const auto playing = manager().findPlayingByName("coin");
    EXPECT_EQ(playing.size(), 1u) << body;
    return playing.empty() ? nullptr : playing.front();
  }

  static constexpr const char* kLoad = R"(<LoadSound name="coin" fileName="coin.wav"/>)";
  SoundFolder sounds;
};

}  // namespace

// With no optional attribute set, the sound plays once through at full volume, and its file has
// been decoded one time.
TEST_F(SoundCommandsPlayTest, aLoadedSoundPlaysOnce) {
  const auto instance = playedCoin(R"(<PlaySound name="coin"/>)");
  ASSERT_NE(instance, nullptr);
  EXPECT_TRUE(instance->sound->isPlaying());
  EXPECT_FALSE(instance->sound->getIsLooping());
  EXPECT_FLOAT_EQ(instance->volume, 1.0f);
  EXPECT_EQ(manager().getDecodeCount(), 1u);
}

// The document holds two loads and two plays. That the second play replaces the first is checked
// inside playedCoin, which expects exactly one playing instance; the decode count shows that the
// repeated load reused the data.
TEST_F(SoundCommandsPlayTest, aSecondPlayReplacesTheFirstAndASecondLoadDecodesNothing) {
  playedCoin(std::string(kLoad) + R"(<PlaySound name="coin"/><PlaySound name="coin"/>)");
  EXPECT_EQ(manager().getDecodeCount(), 1u);
}

// Depends on the generator assigning infiniteLoop after loops; in plain name order the loop count
// of 0 would come last and undo the loop.
TEST_F(SoundCommandsPlayTest, aSetInfiniteLoopLoopsWhateverTheLoopCount) {
  const auto instance = playedCoin(R"(<PlaySound name="coin" infiniteLoop="1" loops="0"/>)");
  ASSERT_NE(instance, nullptr);
  EXPECT_TRUE(instance->sound->getIsLooping());
}

// In the last row two spellings of one attribute meet, and the empty one does not displace the
// 0.25.
TEST_F(SoundCommandsPlayTest, anEmptyVolumePlaysAtTheDefaultAndAnyCaseOfTheNameSetsIt) {
  const struct {
    const char* attributes;
    float volume;
  } cases[] = {{R"(volume="")", 1.0f}, {R"(Volume="0.5")", 0.5f}, {R"(VOLUME="0.25" volume="")", 0.25f}};
  for (const auto& row : cases) {
    const auto instance = playedCoin(std::string(R"(<PlaySound name="coin" )") + row.attributes + "/>");
    ASSERT_NE(instance, nullptr) << row.attributes;
    EXPECT_FLOAT_EQ(instance->volume, row.volume) << row.attributes;
    // Ends this row's game so that the next row again finds a single playing instance.
    stopGame();
  }
}

// The faulty load stands first, so the coin playing afterwards shows that the rest of the document
// still ran.
TEST_F(SoundCommandsPlayTest, aLoadWithoutNameOrFileIsLoggedAndTheGamePlaysOn) {
  playDocument(R"(<LoadSound/>)" + std::string(kLoad) + R"(<PlaySound name="coin"/>)");
  EXPECT_THAT(luaErrors(), ::testing::IsEmpty()) << printed;
  // The failure shows up as one log line and not as a Lua error.
  EXPECT_EQ(logCount("ZrvSoundManager::loadSound - name or fileName is empty"), 1);
  EXPECT_EQ(manager().findPlayingByName("coin").size(), 1u);
}
