#include "engine/core/SchemaEngineFixture.h"
#include "engine/multiplayer/ZrvMultiplayer.h"
#include "engine/scene/TestSceneObject.h"

#include <OgreFrameListener.h>
#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

constexpr const char* kEmptySchema = "<Zorvane3D><commands/><engineCommands/><globalCommands/></Zorvane3D>";

class MultiplayerSessionTest : public SchemaEngineTest {
 protected:
  MultiplayerSessionTest() : SchemaEngineTest(kEmptySchema) {}

  void playToTheGame() {
    engine->play();
    Ogre::FrameEvent event{};
    event.timeSinceLastFrame = 1.0f / 60;
    for (int frame = 0; frame < 40 && engine->scriptLoadsInFlight > 0; ++frame) {
      engine->advance(std::chrono::microseconds(16666));
      engine->frameRenderingQueued(event);
      engine->frameEnded(event);
    }
    ASSERT_EQ(engine->getPlayStatus(), Playing);
  }
};

}  // namespace

TEST_F(MultiplayerSessionTest, anEmptyDocumentPlaysWithoutLuaErrorsAndNamesItsProject) {
  ASSERT_TRUE(store->addSourceFile("<Quillmoor3D/>"));
  const std::string guid = store->getMainSourceFile()->document_element().attribute("guidId").value();
  ASSERT_FALSE(guid.empty());
  ZrvMultiplayer::getInstance()->setProjectGuid("");

  ::testing::internal::CaptureStdout();
  playToTheGame();
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(printed, Not(HasSubstr("Lua Error")));
  EXPECT_THAT(printed, Not(HasSubstr("Error running script")));
  EXPECT_EQ(ZrvMultiplayer::getInstance()->getProjectGuid(), guid);
}

TEST_F(MultiplayerSessionTest, scriptsReachTheSessionAsEngineMultiplayer) {
  run("engine.multiplayer:setProjectGuid('from-lua')");
  EXPECT_EQ(ZrvMultiplayer::getInstance()->getProjectGuid(), "from-lua");
  engine->resetLuaState();
  run("engine.multiplayer:setProjectGuid('after-reset')");
  EXPECT_EQ(ZrvMultiplayer::getInstance()->getProjectGuid(), "after-reset");
  EXPECT_EQ(eval("pcall(engine.multiplayer.setProjectGuid, engine.multiplayer, {})"), "false");
}

TEST_F(MultiplayerSessionTest, theRegistryMapsEachGuidToItsLatestObject) {
  ZrvMultiplayer& session = *ZrvMultiplayer::getInstance();
  auto first = std::make_shared<TestSceneObject>("first");
  auto second = std::make_shared<TestSceneObject>("second");
  session.registerObject("g", first.get());
  session.registerObject("g", second.get());
  EXPECT_EQ(session.getModelByGuid("g"), second.get());
  session.unregisterObject("unknown");
  EXPECT_EQ(session.getModelByGuid("g"), second.get());
  session.unregisterObject("g");
  EXPECT_EQ(session.getModelByGuid("g"), nullptr);
}
