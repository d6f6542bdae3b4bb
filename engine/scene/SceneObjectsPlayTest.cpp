// Games whose documents place shapes, groups, merges and labels, played on
// the headless timed engine with the shipped schema.
#include "engine/app/ZrvEventManager.h"
#include "engine/core/DocumentPlayFixture.h"
#include "engine/scene/ZrvBase3D.h"
#include "engine/scene/ZrvLabel3D.h"
#include "engine/scene/ZrvMerge.h"
#include "testing/FramesUntil.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class SceneObjectsPlayTest : public DocumentPlayTest {};

}  // namespace

// Only Box, Floor and Pack ask for collision. Pack is the delicate case: its body is made from its
// member's shape, so it can only be built after Inner has been created.
TEST_F(SceneObjectsPlayTest, aDocumentWithEveryShapeAndAGroupRunsWithoutLuaErrors) {
  playDocument(R"(<Cube name="Box" width="50" segmentsW="2" collision="1"/>
    <Cylinder name="Pipe" topRadius="20" segmentsH="2"/>
    <Plane name="Floor" width="500" height="500" static="1" collision="1"/>
    <Sphere name="Ball" radius="30" y="200"/>
    <Cone name="Spike" radius="10"/>
    <Torus name="Ring" tubeRadius="5" yUp="0"/>
    <Knot name="Tangle" pWindings="3"/>
    <Group name="Pack" collision="1" subModelCollision="1"><Cube name="Inner"/></Group>)");
  // Comparing whole lists, not their sizes, makes a failure print the messages themselves.
  EXPECT_EQ(luaErrors(), std::vector<std::string>{});
  EXPECT_EQ(logCount("Lua Error"), 0);
  for (const char* name : {"Box", "Pipe", "Floor", "Ball", "Spike", "Ring", "Tangle", "Pack", "Inner"}) {
    EXPECT_NE(engine->getModelByName(name), nullptr) << name;
  }
  // The loop above goes on after a missing name, so the pointer is checked again here with an
  // ASSERT, which leaves the test before the next line would use a null.
  ASSERT_NE(engine->getModelByName("Pack"), nullptr);
  EXPECT_NE(engine->getModelByName("Pack")->getRigidBody(), nullptr) << "built once its member existed";
  stopGame();
}

// The group stands at the origin and its members at x -300 and 300. Drop comes down at 300, so it
// is caught only if the group's collider includes the second member at its own offset.
TEST_F(SceneObjectsPlayTest, aCubeDroppedOverAStaticGroupsSecondMemberLandsOnIt) {
  playDocument(R"(<Group name="Steps" static="1" collision="1" subModelCollision="1">
      <Cube name="Left" x="-300"/>
      <Cube name="Right" x="300"/>
    </Group>
    <Cube name="Drop" x="300" y="400" collision="1"/>)");
  ZrvBase3D* drop = engine->getModelByName("Drop");
  ASSERT_NE(drop, nullptr);
  // From 400 down to about 100 the cube falls 300 units; the frames have to cover the fall and the
  // settling after it.
  for (int index = 0; index < 240; ++index) frame();
  // Resting on the right cube: its top is at 50, the dropped cube's half
  // height is 50.
  EXPECT_NEAR(drop->getY(), 100.0f, 5.0f);
  stopGame();
}

// Each cycle uses the same document and names again, so an object or listener left from the cycle
// before has twenty chances to show up as a Lua error.
TEST_F(SceneObjectsPlayTest, playAndStopCyclesWithShapesGroupsAndMouseCallbacksLeaveNothingBehind) {
  const std::string document = R"(<Cube name="Box" collision="1"><IfMouse eventType="Click"><Set var="Box.y" value="10"/></IfMouse></Cube>
    <Group name="Pack" collision="1" subModelCollision="1"><Sphere name="Inner"/></Group>)";
  for (int cycle = 0; cycle < 20; ++cycle) {
    playDocument(document);
    EXPECT_EQ(luaErrors(), std::vector<std::string>{});
    // The torus is held by a Lua global and this script never puts it in the scene, so its
    // listeners belong to an object outside the document's tree.
    run("loose = ZrvTorus.new(); loose:onMousePressed(function() end); loose:onMouseOver(function() end)");
    frame();
    stopGame();
    // This must follow stopGame: a listener that holds a Lua function has to be off the event bus
    // before the Lua state closes.
    engine->resetLuaState();
  }
  EXPECT_EQ(logCount("Lua Error"), 0);
}

TEST_F(SceneObjectsPlayTest, aMergeOfTwoCubesOfOneMaterialDrawsThemAsOneBucketAndKeepsTheirColliders) {
  playDocument(R"(<Merge name="Batch">
      <Cube name="Solid"/>
      <Cube name="Passable" x="200" collision="0"/>
    </Merge>)");
  EXPECT_EQ(luaErrors(), std::vector<std::string>{});
  // The cast gives null for a missing object as well as for one of another type, so one ASSERT
  // covers both.
  const auto* merge = dynamic_cast<const ZrvMerge*>(engine->getModelByName("Batch"));
  ASSERT_NE(merge, nullptr);
  EXPECT_TRUE(merge->isMerged());
  int bucketEntities = 0;
  for (const auto& [name, movable] : engine->getSceneManager()->getMovableObjects("Entity")) {
    // Searching backwards from position 0 can match only at the start of the name, which makes
    // this a prefix test.
    if (name.rfind("ZrvMerge_", 0) == 0) ++bucketEntities;
  }
  EXPECT_EQ(bucketEntities, 1);
  ZrvBase3D* solid = engine->getModelByName("Solid");
  ZrvBase3D* passable = engine->getModelByName("Passable");
  ASSERT_NE(solid, nullptr);
  ASSERT_NE(passable, nullptr);
  EXPECT_NE(solid->getRigidBody(), nullptr) << "no collision attribute: the collider comes back";
  EXPECT_EQ(passable->getRigidBody(), nullptr) << "collision 0: none";
  // The pieces keep their entities but hide them, since the merge draws their geometry; a visible
  // one would be drawn twice.
  for (const ZrvBase3D* piece : {solid, passable}) EXPECT_FALSE(piece->getEntity()->getVisible());
  stopGame();
}

TEST_F(SceneObjectsPlayTest, aMergedPieceTheDocumentMovesCarriesWhatFallsOnItInEveryPlay) {
  // The piece is static: its collider is moved by the script, not by
  // physics, after the merge has hung it out of the render walk.
  const std::string document = R"(<Merge name="Batch">
      <Cube name="Ledge" static="1"/>
      <Cube name="Other" x="-300" static="1"/>
    </Merge>
    <Set var="Ledge.x" value="300"/>
    <Cube name="Drop" x="300" y="400" collision="1"/>)";
  for (int cycle = 0; cycle < 2; ++cycle) {
    // Adds the cycle number to each failure message, telling a fault of the first play from one of
    // the replay.
    SCOPED_TRACE(cycle);
    playDocument(document);
    EXPECT_EQ(luaErrors(), std::vector<std::string>{});
    const auto* merge = dynamic_cast<const ZrvMerge*>(engine->getModelByName("Batch"));
    ZrvBase3D* ledge = engine->getModelByName("Ledge");
    ZrvBase3D* drop = engine->getModelByName("Drop");
    ASSERT_NE(merge, nullptr);
    ASSERT_NE(ledge, nullptr);
    ASSERT_NE(drop, nullptr);
    EXPECT_TRUE(merge->isMerged());
    // The two parents differ on purpose: the node hangs on a helper node, while getParentObject
    // looks through that node and still answers with the merge.
    EXPECT_NE(ledge->getNode()->getParent(), merge->getNode()) << "held out of the render walk";
    EXPECT_EQ(ledge->getParentObject(), merge);
    EXPECT_EQ(ledge->getX(), 300.0f);
    // Ledge has no x of its own and is moved to 300 by the Set. Had its collider stayed behind at
    // 0, Drop would fall past it, 300 units to the side.
    for (int index = 0; index < 240; ++index) frame();
    EXPECT_NEAR(drop->getY(), 100.0f, 5.0f) << "resting on the moved piece";
    stopGame();
  }
}

TEST_F(SceneObjectsPlayTest, aDocumentLabelGetsItsTextAndColours) {
  playDocument(R"(<Label3D name="Sign" text="Hello" textColor="0xFF0000" bgColor="0x0000FF" glowColor="#00FF00"
    bold="1" width="150" x="10"/>)");
  EXPECT_EQ(luaErrors(), std::vector<std::string>{});
  auto* label = dynamic_cast<ZrvLabel3D*>(engine->getModelByName("Sign"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getText(), "Hello");
  EXPECT_EQ(label->getTextColor(), 0xFF0000u);
  EXPECT_EQ(label->getBgColor(), 0x0000FFu);
  // The two 0x colours are read as numbers, while the text starting with # yields glow colour 0;
  // the glow is switched on all the same.
  EXPECT_TRUE(label->getHasGlow());
  EXPECT_EQ(label->getGlowColor(), 0u);
  EXPECT_TRUE(label->getBold());
  EXPECT_EQ(label->getLabelWidth(), 150.0f);
  EXPECT_TRUE(label->isBillboardCreated());
  // Read before stopGame, because the label may be gone afterwards; the number is all the last
  // check needs.
  const int listener = label->getFrameListenerId();
  stopGame();
  EXPECT_FALSE(ZrvEventManager::getInstance()->isCallbackRegistered(ZrvEventEnum::FrameRenderingQueued, listener))
      << "the label's frame listener went with the game";
}

// A word in a number attribute names nothing the game has: the cube keeps
// its mass and its body, falls like any other, and the one line said names
// the attribute, the cube, the word and the value that stays.
TEST_F(SceneObjectsPlayTest, aCubeWhoseMassIsAWordKeepsItsMassAndItsWorkingBody) {
  playDocument(R"(<Cube id="3" name="Box" mass="heavy" collision="1" y="400"/>)");
  ZrvBase3D* box = engine->getModelByName("Box");
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->getRigidBody(), nullptr);
  EXPECT_EQ(box->getMass(), 1.0f);
  const std::vector<std::string> errors = luaErrors();
  // An ASSERT, since errors[0] is read next and an empty list has no such element.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(R"(mass on the Cube named "Box" is "heavy", which is not a number: the mass was not )"
                           R"(set and stays 1)"),
            std::string::npos)
      << errors[0];
  // Waits for a fall of 100 units from the start at 400 instead of counting frames; the limit ends
  // the wait if the body never moves.
  EXPECT_TRUE(framesUntil([this] { frame(); }, [box] { return box->getY() < 300.0f; }, std::chrono::seconds(30)))
      << "still at " << box->getY();
  stopGame();
}
