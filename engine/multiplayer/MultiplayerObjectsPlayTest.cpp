// Played documents give their 3D objects the multiplayer guids of their
// elements, on the headless timed engine with the shipped schema.
#include "engine/core/DocumentPlayFixture.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/models/ModelFixtures.h"
#include "engine/models/ResourceFolder.h"
#include "engine/multiplayer/ZrvMultiplayer.h"
#include "engine/scene/ZrvBase3D.h"

#include <gmock/gmock.h>
#include <pugixml.hpp>

#include <map>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Each test plays a small document, reads the guids the document store gave its named elements,
// and compares them with what the session's registry and the scene objects report. The tests part
// by how a guid is given out: a shared element's guid goes to its object unchanged, an instance
// element's object gets another one, and a second live object of one shared element does too.
// Document store, session and light manager are reached through pointers to shared instances, so
// the tests stop the game themselves and the fixture empties the light manager. Expected guids
// come from the store at run time; none is written into a test.
class MultiplayerObjectsPlayTest : public DocumentPlayTest {
 protected:
  // Lights are cleared first, while everything the base fixture tears down still stands.
  void TearDown() override {
    ZrvLightManager::getInstance()->clear();
    DocumentPlayTest::TearDown();
  }
  // The guid the document store gave each named element.
  std::map<std::string, std::string> elementGuids() const {
    // Keyed by name, so two elements of one name would leave a single entry. An element without a
    // guidId yields an empty string, not a missing key.
    std::map<std::string, std::string> guids;
    for (const pugi::xpath_node found : store->getMainSourceFile()->select_nodes("//*[@name]")) {
      guids[found.node().attribute("name").value()] = found.node().attribute("guidId").value();
    }
    return guids;
  }
  // Plays the loaded document again, as the play button does after a stop.
  void playAgain() {
    ::testing::internal::CaptureStdout();
    // Capturing ends before the assertion below, so a failure there cannot leave standard output
    // captured. That assertion returns from this helper only; the calling test runs on.
    engine->play();
    framesUntilLoaded();
    printed = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(engine->getPlayStatus(), Playing);
  }

  // Must match the 3D elements of kScene, the nested Inner included. Sun and Score are left out
  // because the session must not know them.
  const std::vector<std::string> objects3D = {"Floor", "Box", "Ball", "Pack", "Inner"};
};

constexpr const char* kScene = R"(<DirectionalLight name="Sun" rotationX="45"/>
    <Plane name="Floor" width="500" height="500"/>
    <Cube name="Box" x="100"/>
    <Sphere name="Ball" y="200"/>
    <Group name="Pack"><Cube name="Inner"/></Group>
    <Label name="Score" text="Score"/>)";

}  // namespace

TEST_F(MultiplayerObjectsPlayTest, aPlayedDocumentsObjectsTakeTheirElementsGuidsWithoutLuaErrors) {
  playDocument(kScene);
  EXPECT_EQ(luaErrors(), std::vector<std::string>{});
  const std::map<std::string, std::string> guids = elementGuids();
  // Sun, Floor, Box, Ball, Pack, Inner and Score: seven distinct names, so no entry has
  // overwritten another.
  ASSERT_EQ(guids.size(), 7u);
  ZrvMultiplayer& session = *ZrvMultiplayer::getInstance();
  for (const std::string& name : objects3D) {
    SCOPED_TRACE(name);
    const std::string& guid = guids.at(name);
    ASSERT_FALSE(guid.empty());
    ZrvBase3D* object = engine->getModelByName(name);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(session.getModelByGuid(guid), object);
    EXPECT_EQ(object->getGuid(), guid);
    // For a shared element the current and the original guid are the same; they differ for
    // instances and for further live copies.
    EXPECT_EQ(object->getOriginalGuid(), guid);
    EXPECT_EQ(object->getPlayerGuid(), "") << "shared objects have no owner";
  }
  // These two have guids in the store as well, yet no object is registered under them.
  for (const char* notAn3DObject : {"Sun", "Score"}) {
    EXPECT_EQ(session.getModelByGuid(guids.at(notAn3DObject)), nullptr) << notAn3DObject;
  }

  stopGame();
  playAgain();
  EXPECT_EQ(luaErrors(), std::vector<std::string>{});
  // The guids read before the stop are compared again, so this also shows that a replay keeps the
  // elements' guids. An object of the first run still registered would have forced a fresh guid
  // here.
  for (const std::string& name : objects3D) {
    ZrvBase3D* object = engine->getModelByName(name);
    ASSERT_NE(object, nullptr) << name;
    EXPECT_EQ(object->getGuid(), guids.at(name)) << name << ": played again, the element's guid is free";
  }
  stopGame();
  EXPECT_EQ(logCount("Lua Error"), 0);
}

TEST_F(MultiplayerObjectsPlayTest, anInstanceElementsObjectBelongsToTheLocalPlayer) {
  playDocument(R"(<Cube name="Avatar" multiPlayerInstance="1"/>)");
  EXPECT_EQ(luaErrors(), std::vector<std::string>{});
  ZrvMultiplayer& session = *ZrvMultiplayer::getInstance();
  ZrvBase3D* avatar = engine->getModelByName("Avatar");
  ASSERT_NE(avatar, nullptr);
  const std::string elementGuid = elementGuids().at("Avatar");
  EXPECT_EQ(avatar->getOriginalGuid(), elementGuid);
  EXPECT_NE(avatar->getGuid(), elementGuid);
  // 36 characters is a guid in its usual text form: 32 hexadecimal digits and four hyphens.
  EXPECT_EQ(avatar->getGuid().size(), 36u);
  EXPECT_EQ(session.getModelByGuid(avatar->getGuid()), avatar);
  EXPECT_EQ(avatar->getPlayerGuid(), session.getLocalPlayerGuid());
  EXPECT_EQ(avatar->getPlayerName(), session.getPlayerName());
  stopGame();
}

TEST_F(MultiplayerObjectsPlayTest, aSecondLiveObjectOfASharedElementGetsAFreshGuidUntilTheFirstIsRemoved) {
  playDocument(R"(<Function name="spawn"><Cube name="Shot"/></Function>
    <Call funcName="spawn"/>
    <Call funcName="spawn"/>)");
  EXPECT_EQ(luaErrors(), std::vector<std::string>{});
  ZrvMultiplayer& session = *ZrvMultiplayer::getInstance();
  const std::string elementGuid = elementGuids().at("Shot");
  const std::vector<ZrvBase3D*> shots = engine->getModelsByName("Shot");
  ASSERT_EQ(shots.size(), 2u);
  // Found through the registry, not by position, so the test does not depend on the order in which
  // getModelsByName lists the two cubes.
  ZrvBase3D* first = session.getModelByGuid(elementGuid);
  ASSERT_NE(first, nullptr);
  ZrvBase3D* second = shots[0] == first ? shots[1] : shots[0];
  EXPECT_EQ(second->getOriginalGuid(), elementGuid);
  EXPECT_EQ(second->getGuid().size(), 36u);
  EXPECT_NE(second->getGuid(), elementGuid);
  EXPECT_EQ(session.getModelByGuid(second->getGuid()), second);

  first->remove();
  // The document's own two calls have already run, so the function is fired from Lua to make
  // another cube after the removal.
  run("for _, f in ipairs(main.globalVars.functions['spawn']) do f:event({}) end");
  ZrvBase3D* third = session.getModelByGuid(elementGuid);
  ASSERT_NE(third, nullptr);
  EXPECT_NE(third, first) << "the removed object held the element's guid no longer";
  EXPECT_NE(third, second);
  stopGame();
}

TEST_F(MultiplayerObjectsPlayTest, aCubeASphereAndAModelPlayWithoutLuaErrorsUnderTheirElementsGuids) {
  ResourceFolder folder;
  // Written before the document plays, since its Model element names this file.
  folder.write("ship.obj", ModelFixtures::objBox(Ogre::Vector3(2, 8, 4)));
  playDocument(R"(<Cube name="Box"/><Sphere name="Ball" y="20"/><Model name="Ship" fileName="ship.obj" x="30"/>)");
  EXPECT_EQ(luaErrors(), std::vector<std::string>{});
  const std::map<std::string, std::string> guids = elementGuids();
  ZrvMultiplayer& session = *ZrvMultiplayer::getInstance();
  for (const char* name : {"Box", "Ball", "Ship"}) {
    ZrvBase3D* object = engine->getModelByName(name);
    ASSERT_NE(object, nullptr) << name;
    EXPECT_EQ(session.getModelByGuid(guids.at(name)), object) << name;
  }
  stopGame();
}
