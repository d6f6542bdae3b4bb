// Model elements of played documents, the model Lua types as scripts see
// them, and the automatic scale of dropped models.
#include "engine/core/DocumentPlayFixture.h"
#include "engine/models/ModelFixtures.h"
#include "engine/models/ResourceFolder.h"
#include "engine/models/ZrvModel.h"
#include "engine/scene/OfferedMembersProbe.h"

#include <OgreEntity.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using V = Ogre::Vector3;

// The order matters: the probe's result for ZrvModel is compared with this list unsorted. The
// strings are the exact names looked up in Lua, so a respelt "charictar" or "collisonAxis" would
// ask for a different member.
const std::vector<std::string> kModelMembers = {
    "init", "addToScene", "removeFromScene", "clear", "xmlId", "guid", "getNode", "getVisualNode", "name", "level",
    "fileName", "scaleX", "scaleY", "scaleZ", "width", "height", "depth", "scaleU", "scaleV", "offsetU", "offsetV",
    "collision", "static", "mass", "friction", "restitution", "collisionWidth", "collisionHeight", "collisionDepth",
    "gravityX", "gravityY", "gravityZ", "linearVelocityX", "linearVelocityY", "linearVelocityZ", "angularVelocityX",
    "angularVelocityY", "angularVelocityZ", "x", "y", "z", "localRotationX", "localRotationY", "localRotationZ",
    "rotationX", "rotationY", "rotationZ", "orientationX", "orientationY", "orientationZ", "orientationW", "texture",
    "alpha", "bothSides", "lightPicker", "shadowType", "castShadowsEnable", "castSelfShadow", "autoBothSides",
    "autoCenter", "autoNormals", "subModelNumber", "PlayAnimation", "AnimationSpeed", "loadAnimation",
    "applyCenteralImpulse", "applyCentralForce", "stopMotion", "remove", "isCollidingWith", "resetCollision",
    "addRayCast", "removeAllRays", "rayHitObject", "gizmoEnabled", "visible", "translateX", "translateY",
    "translateZ", "xAxis", "yAxis", "zAxis", "collisonAxis", "onMousePressed", "onMouseReleased", "onMouseMoved",
    "onMouseOver", "onMouseOut", "onDoubleClick", "onMouseWheel", "charictar", "stepHeight", "pushForce",
    "followMovingObjects", "Jump", "Walk", "Strafe", "feetOffset", "multiPlayerInstance", "multiPlayerSend",
    "multiPlayerReceive", "playerName", "collisionShape", "setCustomVertex", "updateCustomVertices",
    "polygonCollision", "RotateTowards"};

// Compared after sorting, so the order here is free. A name is only found if it is also in
// kModelMembers or kForeignMembers, since those are the candidates the probe is given.
const std::vector<std::string> kSubModelMembers = {
    "init", "addToScene", "name", "xmlId", "level", "fileName", "collision", "static", "friction", "restitution",
    "collisionWidth", "collisionHeight", "collisionDepth", "x", "y", "z", "scaleX", "scaleY", "scaleZ", "width",
    "height", "depth", "rotationX", "rotationY", "rotationZ", "orientationX", "orientationY", "orientationZ",
    "orientationW", "localRotationX", "localRotationY", "localRotationZ", "texture", "alpha", "scaleU", "scaleV",
    "offsetU", "offsetV", "bothSides", "visible", "lightPicker", "shadowType", "castShadowsEnable", "castSelfShadow",
    "autoCenter", "autoNormals", "subModelNumber", "gizmoEnabled", "remove", "isCollidingWith", "resetCollision",
    "addRayCast", "removeAllRays", "rayHitObject", "stopMotion", "getNode", "getVisualNode", "setCustomVertex",
    "updateCustomVertices", "polygonCollision", "RotateTowards"};

// Names other 3D types offer, which no model type may.
const std::vector<std::string> kForeignMembers = {"segmentsW", "radius", "subModelCollision", "getEntity",
                                                  "charictarMode"};

class ModelObjectsPlayTest : public DocumentPlayTest {
 protected:
  void TearDown() override {
    // A running game is stopped before the base fixture takes the engine down. The null check
    // covers a setup that never got as far as an engine.
    if (engine && engine->isRunning()) stopGame();
    DocumentPlayTest::TearDown();
  }
  void write(const std::string& name, const std::string& text) { folder.write(name, text); }
  void playWithoutErrors(const std::string& body) {
    playDocument(body);
    // Comparing with an empty list, rather than testing for emptiness, prints the Lua messages
    // when it fails.
    EXPECT_EQ(luaErrors(), std::vector<std::string>{});
  }
  std::string idOf(const std::string& name) {
    // The first element with this name in document order wins, so names must be unique in a test's
    // document. No match gives a null node and an empty string, on which std::stoi in the callers
    // throws.
    return store->getMainSourceFile()
        ->find_node([&](const pugi::xml_node& node) { return name == node.attribute("name").value(); })
        .attribute("id")
        .value();
  }
  // Returns the text stored in the document, which may be written differently from the same value
  // in Lua: "50" here, "50.0" there. An absent attribute gives an empty string.
  std::string attributeOf(const std::string& name, const char* attribute) {
    return store->getMainSourceFile()
        ->find_node([&](const pugi::xml_node& node) { return name == node.attribute("name").value(); })
        .attribute(attribute)
        .value();
  }
  ResourceFolder folder;
};

}  // namespace

TEST_F(ModelObjectsPlayTest, aModelElementAppearsWithItsFileWhenTheGamePlays) {
  write("ship.obj", ModelFixtures::objBox(V(2, 8, 4)));
  playWithoutErrors(R"(<Model name="Ship" fileName="ship.obj" y="10"/>)");
  // The model is looked up by its document name, while scripts find it in `objects` under the
  // document id.
  ZrvBase3D* ship = engine->getModelByName("Ship");
  ASSERT_NE(ship, nullptr);
  EXPECT_NE(ship->getEntity(), nullptr);
  EXPECT_EQ(eval("objects[" + idOf("Ship") + "].fileName"), "ship.obj");
}

TEST_F(ModelObjectsPlayTest, aModelLoadedUnderAHiddenGroupAndWhatAHiddenModelHoldsStayHidden) {
  // Two ways to be hidden by a parent: Ship is a model inside a hidden group, Crate a cube inside
  // a hidden model. Neither has a `visible` of its own, so what they show comes from above.
  write("ship.obj", ModelFixtures::objBox(V(2, 8, 4)));
  playWithoutErrors(R"(<Group name="Fleet" visible="0"><Model name="Ship" fileName="ship.obj"/></Group>
    <Model name="Tug" fileName="ship.obj" visible="0"><Cube name="Crate" x="50"/></Model>)");
  ZrvBase3D* ship = engine->getModelByName("Ship");
  ZrvBase3D* crate = engine->getModelByName("Crate");
  ASSERT_NE(ship, nullptr);
  ASSERT_NE(crate, nullptr);
  ASSERT_NE(ship->getEntity(), nullptr);
  EXPECT_FALSE(ship->getEntity()->isVisible()) << "the model's entity came after its group was hidden";
  EXPECT_FALSE(crate->getEntity()->isVisible());

  // Only the parents are switched on. The children must follow by themselves, which shows that
  // hiding the parent left no lasting mark on them.
  run("main.globalVars.Fleet.visible = true main.globalVars.Tug.visible = true");
  EXPECT_TRUE(ship->getEntity()->isVisible());
  EXPECT_TRUE(crate->getEntity()->isVisible());
}

TEST_F(ModelObjectsPlayTest, autoScaleIsWrittenToTheDocumentAndTheLuaObject) {
  // Both expected factors bring the longest side to 400: Tower's 8 · 50 and Hall's 1600 · 0.25.
  // One model has to grow and the other to shrink.
  write("tower.obj", ModelFixtures::objBox(V(2, 8, 4)));
  write("hall.obj", ModelFixtures::objBox(V(1600, 10, 10)));
  playWithoutErrors(R"(<Model name="Tower" fileName="tower.obj"/><Model name="Hall" fileName="hall.obj" scaleX="2"/>
                  <Cube name="Box" scaleX="3"/>)");
  const int tower = std::stoi(idOf("Tower"));
  EXPECT_FLOAT_EQ(engine->getObjectAutoScale(tower), 50.0f);
  ASSERT_TRUE(engine->applyObjectAutoScale(tower));
  // One factor goes to all three axes, so the box keeps its proportions. The document and the live
  // Lua object are both checked, since a change to just one would let them drift apart.
  for (const char* axis : {"scaleX", "scaleY", "scaleZ"}) {
    EXPECT_EQ(attributeOf("Tower", axis), "50") << axis;
    EXPECT_EQ(eval("objects[" + idOf("Tower") + "]." + axis), "50.0") << axis;
  }

  ASSERT_TRUE(engine->applyObjectAutoScale(std::stoi(idOf("Hall"))));
  // Hall began with scaleX 2. The result is 0.25 and not 0.5, so the automatic scale replaces the
  // old value instead of multiplying it.
  EXPECT_EQ(attributeOf("Hall", "scaleX"), "0.25");
  EXPECT_EQ(eval("objects[" + idOf("Hall") + "].scaleZ"), "0.25");

  // A cube has no automatic scale: the factor is 0, applying it returns false, and the scale of 3
  // stays in both places. An id that belongs to nothing gets the same answers.
  const int box = std::stoi(idOf("Box"));
  EXPECT_FLOAT_EQ(engine->getObjectAutoScale(box), 0.0f);
  EXPECT_FALSE(engine->applyObjectAutoScale(box));
  EXPECT_EQ(attributeOf("Box", "scaleX"), "3");
  EXPECT_EQ(eval("objects[" + idOf("Box") + "].scaleX"), "3.0");
  EXPECT_FALSE(engine->applyObjectAutoScale(99999));
  EXPECT_FLOAT_EQ(engine->getObjectAutoScale(99999), 0.0f);
}

TEST_F(ModelObjectsPlayTest, theModelTypesOfferExactlyTheirMembers) {
  // Both types are probed with the same candidates, so a member meant for ZrvModel alone would
  // show up if ZrvSubModel offered it.
  std::vector<std::string> candidates = kModelMembers;
  candidates.insert(candidates.end(), kForeignMembers.begin(), kForeignMembers.end());
  // The counts guard the lists themselves: a name dropped by accident from a list and from the
  // type together would otherwise go unnoticed.
  EXPECT_EQ(kModelMembers.size(), 107u);
  EXPECT_EQ(kSubModelMembers.size(), 61u);
  EXPECT_EQ(offeredMembers(engine->getLua(), "ZrvModel", candidates), kModelMembers);
  std::vector<std::string> subModel = offeredMembers(engine->getLua(), "ZrvSubModel", candidates);
  std::vector<std::string> expected = kSubModelMembers;
  std::sort(subModel.begin(), subModel.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(subModel, expected);
  // "mass" is among the candidates but not in the expected list, so the comparison above covers it
  // already. This line spells the difference out.
  EXPECT_EQ(std::count(subModel.begin(), subModel.end(), "mass"), 0);
}

TEST_F(ModelObjectsPlayTest, scriptValuesReachTheModelAsItsPropertiesSay) {
  write("car.gltf", ModelFixtures::gltf({{"Body", V(0, 0, 0)}, {"Door", V(10, 0, 0)}, {"Wheel", V(20, 0, 0)}}));
  // `car` is a global on purpose: a local would end with this chunk, and the later `run` and
  // `eval` calls could not see it.
  run("car = ZrvModel.new() car:init() car:addToScene(nil) car.fileName = 'car.gltf'");
  struct Case {
    const char* script;
    const char* read;
    const char* expected;
  };
  // The rows run in order on the same car, so a value stays until a later row changes it, and an
  // empty script reads a property as it stands. subModelNumber takes only a Lua integer: 2.0 and
  // '1' read back as nil, and the number set before is lost. Jump, Walk and Strafe are floats, so
  // 3 reads as 3.0 and anything that is not a number as 0.0.
  const Case cases[] = {
      {"", "car.subModelNumber", "nil"},
      {"car.subModelNumber = 2", "car.subModelNumber", "2"},
      {"car.subModelNumber = 2.0", "car.subModelNumber", "nil"},
      {"car.subModelNumber = 1", "car.subModelNumber", "1"},
      {"car.subModelNumber = '1'", "car.subModelNumber", "nil"},
      {"car.PlayAnimation = 5", "car.PlayAnimation", "5"},
      {"car.PlayAnimation = nil", "car.PlayAnimation", ""},
      {"car.Jump = 2.5", "car.Jump", "2.5"},
      {"car.Jump = 'high'", "car.Jump", "0.0"},
      {"car.Walk = 3", "car.Walk", "3.0"},
      {"car.Walk = nil", "car.Walk", "0.0"},
      {"car.Strafe = {}", "car.Strafe", "0.0"},
      {"", "car.followMovingObjects", "1"},
      {"", "car.feetOffset", "true"},
      {"", "car.stepHeight", "10.0"},
      {"car.charictar = 1", "car.charictar", "1"},
      {"car.collisionWidth = 0", "car.collisionWidth", "0.0010000000474975"},
      {"car.collisionHeight = -5", "car.collisionHeight", "0.0010000000474975"},
      {"car.collisionDepth = 0/0", "car.collisionDepth", "0.0010000000474975"},
      {"car.autoCenter = 1", "car.autoCenter", "1"},
  };
  // The collision sizes have a floor of 0.001, read back as 0.0010000000474975 because a float is
  // widened to a double. Zero, a negative number and 0/0 all end there. The last is NaN, for which
  // a plain "less than" test is false, so it needs its own row.
  for (const Case& item : cases) {
    run(item.script);
    EXPECT_EQ(eval(item.read), item.expected) << item.script;
  }
  // A script made this model and no document element stands for it, so the test clears it itself.
  run("car:clear()");
}
