// Games whose documents place shapes and groups, played on the headless
// timed engine with the shipped schema.
#include "engine/core/DocumentPlayFixture.h"
#include "engine/scene/ZrvBase3D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class SceneObjectsPlayTest : public DocumentPlayTest {};

}  // namespace

TEST_F(SceneObjectsPlayTest, aDocumentWithEveryShapeAndAGroupRunsWithoutLuaErrors) {
  playDocument(R"(<Cube name="Box" width="50" segmentsW="2" collision="1"/>
    <Cylinder name="Pipe" topRadius="20" segmentsH="2"/>
    <Plane name="Floor" width="500" height="500" static="1" collision="1"/>
    <Sphere name="Ball" radius="30" y="200"/>
    <Cone name="Spike" radius="10"/>
    <Torus name="Ring" tubeRadius="5" yUp="0"/>
    <Knot name="Tangle" pWindings="3"/>
    <Group name="Pack" collision="1" subModelCollision="1"><Cube name="Inner"/></Group>)");
  EXPECT_EQ(luaErrors(), std::vector<std::string>{});
  EXPECT_EQ(logCount("Lua Error"), 0);
  for (const char* name : {"Box", "Pipe", "Floor", "Ball", "Spike", "Ring", "Tangle", "Pack", "Inner"}) {
    EXPECT_NE(engine->getModelByName(name), nullptr) << name;
  }
  ASSERT_NE(engine->getModelByName("Pack"), nullptr);
  EXPECT_NE(engine->getModelByName("Pack")->getRigidBody(), nullptr) << "built once its member existed";
  stopGame();
}

TEST_F(SceneObjectsPlayTest, aCubeDroppedOverAStaticGroupsSecondMemberLandsOnIt) {
  playDocument(R"(<Group name="Steps" static="1" collision="1" subModelCollision="1">
      <Cube name="Left" x="-300"/>
      <Cube name="Right" x="300"/>
    </Group>
    <Cube name="Drop" x="300" y="400" collision="1"/>)");
  ZrvBase3D* drop = engine->getModelByName("Drop");
  ASSERT_NE(drop, nullptr);
  for (int index = 0; index < 240; ++index) frame();
  // Resting on the right cube: its top is at 50, the dropped cube's half
  // height is 50.
  EXPECT_NEAR(drop->getY(), 100.0f, 5.0f);
  stopGame();
}

TEST_F(SceneObjectsPlayTest, playAndStopCyclesWithShapesGroupsAndMouseCallbacksLeaveNothingBehind) {
  const std::string document = R"(<Cube name="Box" collision="1"><IfMouse eventType="Click"><Set var="Box.y" value="10"/></IfMouse></Cube>
    <Group name="Pack" collision="1" subModelCollision="1"><Sphere name="Inner"/></Group>)";
  for (int cycle = 0; cycle < 20; ++cycle) {
    playDocument(document);
    EXPECT_EQ(luaErrors(), std::vector<std::string>{});
    run("loose = ZrvTorus.new(); loose:onMousePressed(function() end); loose:onMouseOver(function() end)");
    frame();
    stopGame();
    engine->resetLuaState();
  }
  EXPECT_EQ(logCount("Lua Error"), 0);
}
