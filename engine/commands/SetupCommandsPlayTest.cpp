// Played games' set-up and shadow set-up commands on the headless engine.
#include "engine/app/ZrvSetup.h"
#include "engine/core/DocumentPlayFixture.h"
#include "engine/lighting/ZrvShadowManager.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Both settings objects outlive a game: each test puts back what it found.
class SetupCommandsPlayTest : public DocumentPlayTest {
 protected:
  // The settings go back before the base class tears down, and the shadow manager is cleared
  // instead of restored value by value.
  void TearDown() override {
    ZrvSetup& setup = *ZrvSetup::getInstance();
    setup.setFrameRate(frameRate);
    setup.setMuteSound(muteSound);
    setup.setBackgroundColor(background);
    ZrvShadowManager::getInstance()->clear();
    DocumentPlayTest::TearDown();
  }

  // These initialisers run when the fixture is constructed, so they hold the values from before
  // the test body and its game.
  const int frameRate = ZrvSetup::getInstance()->getFrameRate();
  const int muteSound = ZrvSetup::getInstance()->getMuteSound();
  const std::string background = ZrvSetup::getInstance()->getBackgroundColor();
};

}  // namespace

TEST_F(SetupCommandsPlayTest, aPlayedSetupSetsTheGamesValues) {
  // Both start values differ from those in the document, so 30 and 1 can only come from the played
  // `Setup`.
  ZrvSetup::getInstance()->setFrameRate(60);
  ZrvSetup::getInstance()->setMuteSound(0);
  playDocument(R"(<Setup id="3" frameRate="30" backgroundColor="#336699" muteSound="true"/>)");
  EXPECT_THAT(luaErrors(), ::testing::IsEmpty()) << printed;
  EXPECT_EQ(ZrvSetup::getInstance()->getFrameRate(), 30);
  EXPECT_EQ(ZrvSetup::getInstance()->getMuteSound(), 1);
  // The colour reads back with `0x` in place of the `#` it was written with.
  EXPECT_EQ(ZrvSetup::getInstance()->getBackgroundColor(), "0x336699");
  // The store numbers the document's elements as it loads them.
  const int id = store->getMainSourceFile()->document_element().child("Setup").attribute("id").as_int(-1);
  EXPECT_EQ(ZrvSetup::getInstance()->getXmlId(), id);
  // A missing id would read as -1, so this keeps two unset ids from passing as a match.
  EXPECT_GT(id, 0);
}

// Neither spelling of the empty rate may produce an assignment. A line such as `frameRate = `
// without a value would not compile and could cost the colour as well, so the test wants the new
// colour together with the old rate of 60.
TEST_F(SetupCommandsPlayTest, aSetupWithAnEmptyFrameRateStillSetsItsColour) {
  ZrvSetup::getInstance()->setFrameRate(60);
  playDocument(R"(<Setup frameRate="" FrameRate="" backgroundColor="#204060"/>)");
  EXPECT_THAT(luaErrors(), ::testing::IsEmpty()) << printed;
  EXPECT_EQ(ZrvSetup::getInstance()->getBackgroundColor(), "0x204060");
  EXPECT_EQ(ZrvSetup::getInstance()->getFrameRate(), 60);
}

// The quality name selects the size of the shadow texture, while the distance arrives as the
// number written. Each row is a game of its own, stopped before the next one is loaded.
TEST_F(SetupCommandsPlayTest, aPlayedShadowSetupSetsQualityAndDistance) {
  const struct {
    const char* quality;
    int textureSize;
  } cases[] = {{"Very High", 4096}, {"High", 2048}, {"Low", 512}};
  for (const auto& row : cases) {
    playDocument(std::string(R"(<SetupShadow id="12" shadowQuality=")") + row.quality +
                 R"(" shadowDistance="800"/>)");
    EXPECT_THAT(luaErrors(), ::testing::IsEmpty()) << printed;
    EXPECT_EQ(ZrvShadowManager::getInstance()->getShadowTextureSize(), row.textureSize) << row.quality;
    EXPECT_EQ(ZrvShadowManager::getInstance()->getShadowDistance(), 800.0f) << row.quality;
    stopGame();
  }
}
