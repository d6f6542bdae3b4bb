/*
 * Compares the Lua generated for the CameraController, SetCamera and MoveCamera elements with the
 * text expected, mostly character by character. scriptOf gives a generator's own text, while
 * commandOf goes through the full command call and also brings its errors. Tests that check a
 * numbered table name set the shared id counter first, because the name takes its number from
 * there. Longer scripts are cut or searched for the part that matters, and luacCheck returns an
 * empty string for Lua that compiles.
 */
#include "engine/commands/FlowGeneratorTestFixture.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::HasSubstr;

namespace {

class CameraCommandsTest : public FlowGeneratorTest {};

// The block that the controller's init holds between its two groups of settings. It repeats the
// generator's literal text, so a change to either must be made in both.
const std::string kPlayerLookup =
    "self.model = engine.camera.cameraController.characterMesh\n"
    "local model = engine.camera.cameraController\n"
    "if self.model then\n"
    "self.parentNode = self.model:getNode()\n"
    "else\n"
    "self.parentNode = engine.camera.cameraController:getPlayerNode()\n"
    "end\n";

}  // namespace

// With no attributes, both groups of settings render as nothing and only the lookup is left in
// init. The blank line before the end stands where the children's script would go.
TEST_F(CameraCommandsTest, aBareControllerCommandOnlyFindsThePlayersNode) {
  Zorvane3DUtils::id = 12;
  EXPECT_EQ(scriptOf("<CameraController/>").script.str(),
            "CameraController12 = {\n"
            "init = function(self, parent)\n"
            "self.parent = parent\n" +
                kPlayerLookup +
                "\n"
                "end\n"
                "}\n"
                "safeCall(CameraController12.init, CameraController12, self)\n");
}

// The order of the lines comes from the generator's lists, not from the XML: walkSpeed is written
// first here, yet its line follows controllerType and the lookup.
TEST_F(CameraCommandsTest, settingsComeInTheControllersOrderAroundThePlayerLookup) {
  Zorvane3DUtils::id = 3;
  EXPECT_EQ(scriptOf(R"(<CameraController walkSpeed="8" controllerType="follow"/>)").script.str(),
            "CameraController3 = {\n"
            "init = function(self, parent)\n"
            "self.parent = parent\n"
            "engine.camera.cameraController.controllerType = \"follow\"\n" +
                kPlayerLookup +
                "engine.camera.cameraController.walkSpeed = 8\n"
                "\n"
                "end\n"
                "}\n"
                "safeCall(CameraController3.init, CameraController3, self)\n");

  // The attributes stand in exactly the reverse of the expected order, so output that followed the
  // XML would fail. The flags also cover several spellings: "true" gives 1, while "no" and an
  // empty value give 0.
  const std::string every = scriptOf(R"(<CameraController mass="2" damping="3" stiffness="4" relativeZ="5"
      relativeY="6" relativeX="7" forceFullScreen="0" mouseLock="true" enableMove="1" enableLook="no" flyMode=""
      jumpSpeed="9.5" strafeSpeed="10" walkSpeed="11" collision="1" keysMode="Wasd + Direction keys" followMovingObjects="1"
      pushForce="12" stepHeight="13" collisionShape="box" characterDepth="14" characterWidth="15"
      characterHeight="16" maxTiltAngle="17" minTiltAngle="-18" distance="19" lookAtObject="Player" tiltAngle="20"
      panAngle="21" controllerType="spring" name="hero"/>)")
                                .script.str();
  // The text "self.parent = parent" and its newline are 21 characters, so the cut starts at the
  // first setting.
  const std::string settings = every.substr(every.find("self.parent = parent\n") + 21);
  // The cut ends before the newline that closes the last setting, which is why the expected mass
  // line has none.
  EXPECT_EQ(settings.substr(0, settings.find("\n\nend\n}\n")),
            "engine.camera.cameraController.name = \"hero\"\n"
            "engine.camera.cameraController.controllerType = \"spring\"\n"
            "engine.camera.cameraController.panAngle = 21\n"
            "engine.camera.cameraController.tiltAngle = 20\n"
            "engine.camera.cameraController.lookAtObject = \"Player\"\n"
            "engine.camera.cameraController.distance = 19\n"
            "engine.camera.cameraController.minTiltAngle = -18\n"
            "engine.camera.cameraController.maxTiltAngle = 17\n"
            "engine.camera.cameraController.characterHeight = 16\n"
            "engine.camera.cameraController.characterWidth = 15\n"
            "engine.camera.cameraController.characterDepth = 14\n"
            "engine.camera.cameraController.collisionShape = \"box\"\n"
            "engine.camera.cameraController.stepHeight = 13\n"
            "engine.camera.cameraController.pushForce = 12\n"
            "engine.camera.cameraController.followMovingObjects = 1\n"
            "engine.camera.cameraController.keysMode = \"Wasd + Direction keys\"\n"
            "engine.camera.cameraController.collision = 1\n" +
                kPlayerLookup +
                "engine.camera.cameraController.walkSpeed = 11\n"
                "engine.camera.cameraController.strafeSpeed = 10\n"
                "engine.camera.cameraController.jumpSpeed = 9.500000\n"
                "engine.camera.cameraController.flyMode = 0\n"
                "engine.camera.cameraController.enableLook = 0\n"
                "engine.camera.cameraController.enableMove = 1\n"
                "engine.camera.cameraController.mouseLock = 1\n"
                "engine.camera.cameraController.forceFullScreen = 0\n"
                "engine.camera.cameraController.relativeX = 7\n"
                "engine.camera.cameraController.relativeY = 6\n"
                "engine.camera.cameraController.relativeZ = 5\n"
                "engine.camera.cameraController.stiffness = 4\n"
                "engine.camera.cameraController.damping = 3\n"
                "engine.camera.cameraController.mass = 2");
  EXPECT_EQ(luacCheck(every), "");
}

// An attribute that is present but empty still writes its line, unlike an absent one. Text
// settings render as a quoted empty string, which is two characters long and so passes the
// generator's check for an empty value.
TEST_F(CameraCommandsTest, anEmptySettingTakesTheSchemasDefault) {
  const std::string text =
      scriptOf(R"(<CameraController controllerType="" distance="" name="" followMovingObjects="" keysMode=""/>)")
          .script.str();
  // No type is the default: no controller drives the camera.
  EXPECT_THAT(text, HasSubstr("engine.camera.cameraController.controllerType = \"\"\n"));
  EXPECT_THAT(text, HasSubstr("engine.camera.cameraController.distance = 250\n"));
  EXPECT_THAT(text, HasSubstr("engine.camera.cameraController.name = \"\"\n"));
  EXPECT_THAT(text, HasSubstr("engine.camera.cameraController.followMovingObjects = 0\n"));
  EXPECT_THAT(text, HasSubstr("engine.camera.cameraController.keysMode = \"Wasd + Direction keys\"\n"));
  EXPECT_EQ(luacCheck(text), "");
}

// Goes through commandOf, so the children are generated along with the controller and errors of
// the whole command are visible.
TEST_F(CameraCommandsTest, childrenAreBuiltInsideTheControllersInit) {
  Zorvane3DUtils::id = 40;
  const ScriptResult result = commandOf(R"(<CameraController><Cube name="Hat"/><Increment var="n"/></CameraController>)");
  const std::string text = result.script.str();
  const std::size_t lookup = text.find(kPlayerLookup);
  ASSERT_NE(lookup, std::string::npos);
  // The lookup is what sets self.parentNode, so an object made before it would not find that node
  // on the table.
  EXPECT_GT(text.find("ZrvCube.new()"), lookup);
  // The increment has to stand before the text that closes init; after it, the line would run
  // outside the function.
  EXPECT_LT(text.find("n = "), text.find("end\n}\nsafeCall(CameraController40.init, CameraController40, self)\n"));
  EXPECT_TRUE(result.errors.empty());
  EXPECT_EQ(luacCheck(text), "");
}

// Lines follow a fixed order whatever the XML says: fov is written first here and comes out last.
// pitch, yaw and roll are written to rotationX, rotationY and rotationZ.
TEST_F(CameraCommandsTest, aSetCameraWritesItsValuesInTheObjectsOrder) {
  EXPECT_EQ(scriptOf(R"(<SetCamera fov="60" pitch="-15" x="0" y="10" z="-20"/>)").script.str(),
            "setCamera.x = 0\nsetCamera.y = 10\nsetCamera.z = -20\nsetCamera.rotationX = -15\nsetCamera.fov = 60\n");
  // When an angle is given under both names, both lines are written and the pitch or yaw line
  // comes second, so its value is assigned last. Whole numbers lose their decimals (3.0 gives 3)
  // and others get six (0.25 gives 0.250000). An empty value drops its line, and
  // useCurrentPossition writes none.
  const struct {
    const char* xml;
    const char* lua;
  } cases[] = {
      {R"(<SetCamera pitch="1" rotationX="2" roll="3"/>)",
       "setCamera.rotationX = 2\nsetCamera.rotationX = 1\nsetCamera.rotationZ = 3\n"},
      {R"(<SetCamera yaw="0.25" rotationY="3.0"/>)", "setCamera.rotationY = 3\nsetCamera.rotationY = 0.250000\n"},
      {R"(<SetCamera autoMaxDistance="1" minDistance="2" maxDistance="3"/>)",
       "setCamera.maxDistance = 3\nsetCamera.minDistance = 2\nsetCamera.autoMaxDistance = 1\n"},
      {R"(<SetCamera fov=""/>)", ""},
      {R"(<SetCamera x="" y="4" useCurrentPossition="1"/>)", "setCamera.y = 4\n"},
      {R"(<SetCamera/>)", ""},
  };
  for (const auto& row : cases) {
    const ScriptResult result = scriptOf(row.xml);
    EXPECT_EQ(result.script.str(), row.lua) << row.xml;
    EXPECT_TRUE(result.errors.empty()) << row.xml;
  }
}

// The calls sit inside an isRunning check, so a game that is not running leaves the camera alone.
// Their order is fixed too: moveFarward comes before moveUp although the XML has them the other
// way round.
TEST_F(CameraCommandsTest, aMoveCameraMovesOnlyARunningGamesCamera) {
  EXPECT_EQ(scriptOf(R"(<MoveCamera moveUp="2" moveFarward="5"/>)").script.str(),
            "if isRunning() then\n"
            "engine.camera.cameraController:moveFarward(5)\n"
            "engine.camera.cameraController:moveUp(2)\n"
            "end\n");
  EXPECT_EQ(scriptOf(R"(<MoveCamera moveDown="1" moveRight="2" moveLeft="3" moveBackward="1.5"/>)").script.str(),
            "if isRunning() then\n"
            "engine.camera.cameraController:moveBackward(1.500000)\n"
            "engine.camera.cameraController:moveLeft(3)\n"
            "engine.camera.cameraController:moveRight(2)\n"
            "engine.camera.cameraController:moveDown(1)\n"
            "end\n");
  // Without a move to make, the result is empty text, not an empty isRunning block; speed alone
  // does not count as a move.
  for (const char* xml : {R"(<MoveCamera/>)", R"(<MoveCamera moveUp=""/>)", R"(<MoveCamera speed="3"/>)"}) {
    EXPECT_EQ(scriptOf(xml).script.str(), "") << xml;
  }
}
