// The editor's previews of the game camera kinds: which previews live on
// across a switch, what clearing restores, and the Lua face in edit mode.
#include "engine/camera/FirstPersonSettingsTesting.h"
#include "engine/camera/ZrvEditorCameraController.h"
#include "engine/camera/ZrvFirstPersonController.h"
#include "engine/models/CharacterTestFixture.h"
#include "engine/models/ZrvModel.h"

#include <OgreSceneNode.h>
#include <gtest/gtest.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Runs the editor's controller on top of the character fixture, since a first-person preview can
// place a real character in the physics scene.
class EditorPreviewTest : public CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    engine->setGameState(false, false, Stopped);
    engine->setupEditorCamera();
    editor = engine->getCameraController();
    engine->stop(nullptr);
    // The first-person preview makes its character only with collision.
    editor->setCollision(1);
  }
  void TearDown() override {
    // The previews and the player node go before the base fixture ends, because destroying the
    // node needs the scene manager that created it.
    editor->clearGameControllers();
    editor.reset();
    CharacterTest::TearDown();
  }
  // A first-person character stands only while the simulation runs.
  void simulate() { engine->setGameState(true, false, Playing); }
  // Setting the type alone creates nothing; the update that follows makes the preview and ends a
  // first-person one of another type.
  void previewAs(const std::string& type) {
    editor->setControllerType(type);
    editor->updateGameController(1.0f / 60);
  }

  std::shared_ptr<ZrvEditorCameraController> editor;
};

TEST_F(EditorPreviewTest, aSwitchKeepsOtherPreviewsButEndsTheFirstPersonOne) {
  previewAs("hover");
  ASSERT_NE(editor->getHoverPreview(), nullptr);
  previewAs("spring");
  EXPECT_NE(editor->getSpringPreview(), nullptr);
  EXPECT_NE(editor->getHoverPreview(), nullptr) << "kept until the preview ends";

  // Without a running simulation the preview would still be made, but its character would not, and
  // getCharacterMesh would return null.
  simulate();
  previewAs("firstPerson");
  ASSERT_NE(editor->getFirstPersonPreview(), nullptr);
  ASSERT_NE(editor->getCharacterMesh(), nullptr);
  // While a character stands, the player node is the character's own and no separate node is made.
  EXPECT_EQ(editor->getPlayerNode(), editor->getCharacterMesh()->getNode());
  previewAs("hover");
  EXPECT_EQ(editor->getFirstPersonPreview(), nullptr);
}

// A change of case, a trailing space or an empty type must each hide the character. The type is
// set without an update, which is why the preview object itself is still found afterwards.
TEST_F(EditorPreviewTest, theCharacterShowsOnlyUnderTheExactFirstPersonType) {
  simulate();
  previewAs("firstPerson");
  ASSERT_NE(editor->getFirstPersonPreview(), nullptr);
  EXPECT_NE(eval("engine.camera.cameraController.characterMesh"), "nil");
  for (const char* type : {"firstperson", "firstPerson ", ""}) {
    editor->setControllerType(type);
    EXPECT_EQ(eval("engine.camera.cameraController.characterMesh"), "nil") << "'" << type << "'";
    EXPECT_NE(editor->getFirstPersonPreview(), nullptr) << "the preview itself is still there";
  }
}

TEST_F(EditorPreviewTest, clearingEndsThePreviewAndRestoresTheDefaults) {
  run("local c = engine.camera.cameraController\n"
      "c.damping = 9; c.distance = 10; c.collisionShape = 'box'; c.enableLook = 0; c.relativeY = 3");
  previewAs("spring");
  // Asking for the player node creates it, so that the clearing below has one to destroy.
  ASSERT_NE(editor->getPlayerNode(), nullptr);
  editor->clearGameControllers();
  EXPECT_EQ(eval("engine.camera.cameraController.controllerType"), "");
  EXPECT_EQ(eval("engine.camera.cameraController.damping"), "4.0");
  EXPECT_EQ(eval("engine.camera.cameraController.distance"), "250.0");
  EXPECT_EQ(eval("engine.camera.cameraController.collisionShape"), "capsule");
  EXPECT_EQ(eval("engine.camera.cameraController.enableLook"), "true");
  EXPECT_EQ(eval("engine.camera.cameraController.relativeY"), "500.0");
  EXPECT_EQ(editor->getSpringPreview(), nullptr);
  // The type was emptied by the clearing, so this update returns before it could make a new spring
  // preview.
  editor->updateGameController(1.0f / 60);
  EXPECT_EQ(editor->getSpringPreview(), nullptr) << "no type, no preview";
}

// Lua can outlast what it was given in two ways: a scene node is owned by the scene and becomes a
// dead reference, while a character is shared and stays usable.
TEST_F(EditorPreviewTest, whatLuaKeptOfAnEndedPreviewIsRefusedOrStillOwned) {
  simulate();
  previewAs("firstPerson");
  run("character = engine.camera.cameraController.characterMesh");
  // Leaving first person matters here: otherwise getPlayerNode would return the character's node
  // instead of the controller's own, which clearGameControllers destroys.
  previewAs("spring");
  run("kept = engine.camera.cameraController:getPlayerNode(); box = ZrvCube.new(); box:init()");
  editor->clearGameControllers();
  // Run so that the error comes back as a result, because the failure and its text are what is
  // tested.
  const auto result = LuaState::run(engine->getLua(), "box:addToScene(kept)");
  ASSERT_FALSE(result);
  EXPECT_NE(result.error.find("(Ogre::SceneNode expected, got dead Ogre::SceneNode)"), std::string::npos)
      << result.error;
  EXPECT_EQ(eval("character.name"), "firstPersonController") << "Lua shares the character the preview dropped";
  run("box:clear(); character:clear()");
}

// Follows the settings along the whole way: Lua writes them to the editor controller, the update
// copies them into the preview, and the height of 55 arrives at the character's body.
TEST_F(EditorPreviewTest, theFirstPersonPreviewTakesEverySettingButTheMouseLookAngles) {
  run(kChangedFirstPersonLua);
  ZrvFirstPersonSettings changed = changedFirstPersonSettings();
  EXPECT_EQ(editor->getSettings().firstPerson, changed) << "each member writes its setting";
  simulate();
  previewAs("firstPerson");
  ASSERT_NE(editor->getFirstPersonPreview(), nullptr);
  // The preview's own mouse look keeps its angles.
  changed.panAngle = 0;
  changed.tiltAngle = 0;
  // applySettings leaves out the pan and tilt angles, and no mouse movement has happened, so the
  // preview still has 0 for both where the editor has the changed values.
  EXPECT_EQ(editor->getFirstPersonPreview()->getSettings(), changed);
  ASSERT_NE(editor->getCharacterMesh(), nullptr);
  EXPECT_EQ(editor->getCharacterMesh()->getCollisionHeight(), 55.0f);
  editor->clearGameControllers();
  EXPECT_EQ(editor->getSettings().firstPerson, ZrvFirstPersonSettings{});
}

// The node is made and placed by getPlayerNode itself, without any preview or update. Mirroring z
// turns 3 into -3 and a yaw of 30 degrees into -30.
TEST_F(EditorPreviewTest, thePlayerNodeStandsAtTheCameraMirroredUnderTheFlip) {
  engine->enableZAxisFlip = true;
  engine->getCamNode()->setPosition(1, 2, 3);
  engine->getCamNode()->setOrientation(Ogre::Quaternion(Ogre::Degree(30), Ogre::Vector3::UNIT_Y));
  Ogre::SceneNode* player = editor->getPlayerNode();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->getName(), "PlayerNode");
  EXPECT_EQ(player->getPosition(), Ogre::Vector3(1, 2, -3));
  EXPECT_TRUE(player->getOrientation().equals(Ogre::Quaternion(Ogre::Degree(-30), Ogre::Vector3::UNIT_Y),
                                              Ogre::Degree(0.01f)));
}

TEST_F(EditorPreviewTest, theEditorTypeKeepsTheFirstPersonSettingsNoPreviewTakes) {
  // A game's camera controller command writes them in edit mode too.
  struct Case {
    const char* member;
    const char* before;
    const char* written;
    const char* after;
  };
  // Values are compared as Lua prints them: a written 25 reads back as 25.0, and a 0 written to a
  // switch reads back as false.
  const Case cases[] = {{"name", "cameraController", "'hero'", "hero"},
                        {"stepHeight", "10.0", "25", "25.0"},
                        {"pushForce", "1.0", "3.5", "3.5"},
                        {"followMovingObjects", "true", "0", "false"},
                        {"keysMode", "Wasd + Direction keys", "'Wasd keys'", "Wasd keys"}};
  for (const Case& c : cases) {
    EXPECT_EQ(eval("engine.camera.cameraController." + std::string(c.member)), c.before) << c.member;
    run("engine.camera.cameraController." + std::string(c.member) + " = " + c.written);
    EXPECT_EQ(eval("engine.camera.cameraController." + std::string(c.member)), c.after) << c.member;
  }
  // A value of the wrong type must raise a Lua error rather than be dropped silently; pcall turns
  // that error into false.
  EXPECT_EQ(eval("pcall(function() engine.camera.cameraController.stepHeight = 'high' end)"), "false");
  editor->clearGameControllers();
  // Clearing also restores these settings, the name included, although no preview ever received
  // them.
  EXPECT_EQ(editor->getName(), "cameraController");
  EXPECT_TRUE(editor->getFollowMovingObjects());
  EXPECT_EQ(editor->getKeysMode(), "Wasd + Direction keys");
  // Any number other than zero switches the lock on. Cutting 0.6 to a whole number first would
  // give 0 and leave it off.
  run("engine.camera.cameraController.mouseLock = 0.6");
  EXPECT_TRUE(editor->getMouseLock());
}

}  // namespace
