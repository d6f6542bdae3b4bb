// The shape types and the group as scripts see them: member lists, the
// defaults of "new" and the errors of wrong uses.
#include "engine/primitives/PrimitiveTestFixture.h"
#include "engine/primitives/ZrvCone.h"
#include "engine/primitives/ZrvCube.h"
#include "engine/primitives/ZrvTorus.h"
#include "engine/scene/OfferedMembersProbe.h"

#include <OgreEntity.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Every name a 3D type of this kind may offer: the common members, the
// shapes' own and the group's own.
const std::vector<std::string> kEveryName = {
    "init", "addToScene", "removeFromScene", "clear", "xmlId", "guid", "multiPlayerInstance", "multiPlayerSend",
    "multiPlayerReceive", "getNode", "name", "level", "scaleX", "scaleY", "scaleZ", "scaleU", "scaleV", "offsetU",
    "offsetV", "collision", "static", "mass", "friction", "restitution", "gravityX", "gravityY", "gravityZ",
    "linearVelocityX", "linearVelocityY", "linearVelocityZ", "angularVelocityX", "angularVelocityY",
    "angularVelocityZ", "x", "y", "z", "rotationX", "rotationY", "rotationZ", "localRotationX", "localRotationY",
    "localRotationZ", "orientationX", "orientationY", "orientationZ", "orientationW", "texture", "alpha",
    "bothSides", "lightPicker", "shadowType", "castShadowsEnable", "applyCenteralImpulse", "applyCentralForce",
    "stopMotion", "remove", "isCollidingWith", "resetCollision", "addRayCast", "removeAllRays", "rayHitObject",
    "gizmoEnabled", "visible", "translateX", "translateY", "translateZ", "xAxis", "yAxis", "zAxis", "collisonAxis",
    "onMousePressed", "onMouseReleased", "onMouseMoved", "onMouseOver", "onMouseOut", "onDoubleClick",
    "onMouseWheel", "setCustomVertex", "updateCustomVertices", "polygonCollision", "RotateTowards",
    // Own members.
    "width", "height", "depth", "segmentsW", "segmentsH", "segmentsD", "radius", "yUp", "topRadius",
    "bottomRadius", "tubeRadius", "segmentsR", "segmentsT", "tubularSegments", "radialSegments", "pWindings",
    "qWindings", "collisionWidth", "collisionHeight", "collisionDepth", "subModelCollision"};

class ShapeTypesTest : public PrimitiveTest {
 protected:
  // The names of kEveryName that an object made by the type's "new" offers.
  std::vector<std::string> membersOf(const std::string& type) {
    return offeredMembers(engine->getLua(), type, kEveryName);
  }
  std::string error(const std::string& code) {
    auto result = LuaState::run(engine->getLua(), code);
    return result ? "no error" : result.error;
  }
  static bool has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }
};

}  // namespace

TEST_F(ShapeTypesTest, eachTypeOffersItsListAndNothingElse) {
  struct Case {
    std::string type;
    std::size_t count;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const std::vector<Case> cases = {
      {"ZrvCube", 87, {"width", "depth", "segmentsD", "guid", "xAxis"}, {"radius", "yUp", "subModelCollision"}},
      {"ZrvPlane", 85, {"width", "height", "segmentsW", "multiPlayerSend"}, {"depth", "segmentsD"}},
      {"ZrvSphere", 85, {"radius", "yUp", "segmentsH", "guid"}, {"width", "height"}},
      {"ZrvCone", 82, {"topRadius", "bottomRadius", "radius"}, {"guid", "multiPlayerReceive", "height"}},
      {"ZrvCylinder", 81, {"topRadius", "bottomRadius", "collisonAxis"}, {"guid", "radius", "height"}},
      {"ZrvTorus", 82, {"radius", "tubeRadius", "segmentsR", "segmentsT", "yUp"}, {"guid", "segmentsW"}},
      {"ZrvKnot", 80, {"tubularSegments", "pWindings", "qWindings", "yUp"},
       {"xAxis", "yAxis", "zAxis", "collisonAxis", "guid", "multiPlayerInstance"}},
      {"ZrvGroup", 71, {"collisionWidth", "subModelCollision", "collision", "onMouseOut", "RotateTowards"},
       {"guid", "texture", "scaleU", "offsetV", "bothSides", "xAxis", "collisonAxis", "width"}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> members = membersOf(c.type);
    EXPECT_EQ(members.size(), c.count) << c.type;
    for (const std::string& name : c.present) EXPECT_TRUE(has(members, name)) << c.type << " lacks " << name;
    for (const std::string& name : c.absent) EXPECT_FALSE(has(members, name)) << c.type << " has " << name;
  }
}

TEST_F(ShapeTypesTest, wrongUsesRaiseTheBindingErrors) {
  EXPECT_NE(error("ZrvKnot.new().xAxis = 1").find("ZrvKnot has no property 'xAxis'"), std::string::npos);
  EXPECT_NE(error("ZrvCylinder.new().guid = 'a'").find("ZrvCylinder has no property 'guid'"), std::string::npos);
  EXPECT_NE(error("ZrvCube.new().rayHitObject = 'x'").find("property 'ZrvCube.rayHitObject' is read-only"),
            std::string::npos);
  EXPECT_NE(error("ZrvCube.new():applyCentralForce('x')").find("bad argument"), std::string::npos);
}

TEST_F(ShapeTypesTest, switchesReadAsBooleansAndTakeIntegers) {
  // Two-sided drawing clones the material, which needs textures: only read here.
  run("cube = ZrvCube.new(); cube.gizmoEnabled = 1\n"
      "torus = ZrvTorus.new(); torus.yUp = 0\n"
      "sphere = ZrvSphere.new(); knot = ZrvKnot.new()");
  EXPECT_EQ(eval("cube.gizmoEnabled"), "true");
  EXPECT_EQ(eval("cube.bothSides"), "false");
  EXPECT_EQ(eval("torus.yUp"), "false");
  EXPECT_EQ(eval("type(sphere.yUp) .. type(knot.yUp)"), "booleanboolean");
  run("cube.gizmoEnabled = 0");
  EXPECT_EQ(eval("cube.gizmoEnabled"), "false");
  run("for _, o in ipairs({cube, torus, sphere, knot}) do o:clear() end");
}

TEST_F(ShapeTypesTest, aConesRadiusIsItsBottomRadius) {
  run("cone = ZrvCone.new(); cone.topRadius = 10");
  EXPECT_EQ(eval("cone.radius"), "50.0");
  run("cone.radius = 30");
  EXPECT_EQ(eval("cone.bottomRadius"), "30.0");
  EXPECT_EQ(eval("cone.topRadius"), "10.0");
  run("cone:clear()");
}

TEST_F(ShapeTypesTest, newGivesTheDefaultShapesOneObjectPerCall) {
  run("cube = ZrvCube.new(); plane = ZrvPlane.new(); cone = ZrvCone.new(); other = ZrvCube.new()\n"
      "torus = ZrvTorus.new(); knot = ZrvKnot.new()");
  EXPECT_EQ(eval("cube.width .. ',' .. cube.height .. ',' .. cube.depth"), "100.0,100.0,100.0");
  EXPECT_EQ(eval("cube.segmentsW .. cube.segmentsH .. cube.segmentsD"), "111");
  EXPECT_EQ(eval("plane.width .. ',' .. plane.height"), "100.0,100.0");
  EXPECT_EQ(eval("cone.radius .. ',' .. cone.segmentsW"), "50.0,16");
  EXPECT_EQ(eval("cube == other"), "false");
  EXPECT_EQ(eval("cube == cube"), "true");

  auto cone = LuaTable::globals(engine->getLua()).get<std::shared_ptr<ZrvCone>>("cone");
  ASSERT_TRUE(cone);
  EXPECT_EQ(cone->getName().rfind("cylinder", 0), 0u) << cone->getName();
  EXPECT_FLOAT_EQ(cone->getHeight(), 100.0f);
  EXPECT_EQ(cone->getColliderType(), Bullet::CT_HULL);
  for (const char* name : {"torus", "knot"}) {
    auto shape = LuaTable::globals(engine->getLua()).get<std::shared_ptr<ZrvBase3D>>(name);
    ASSERT_TRUE(shape) << name;
    EXPECT_EQ(shape->getColliderType(), Bullet::CT_TRIMESH) << name;
  }
  run("for _, o in ipairs({cube, plane, cone, other, torus, knot}) do o:clear() end");
}

TEST_F(ShapeTypesTest, theTypesAreThereAgainAfterTheLuaStateIsReset) {
  engine->resetLuaState();
  for (const char* type : {"ZrvCube", "ZrvCylinder", "ZrvPlane", "ZrvTorus", "ZrvKnot", "ZrvSphere", "ZrvCone",
                           "ZrvGroup"}) {
    EXPECT_EQ(eval(std::string("type(") + type + ".new)"), "function") << type;
  }
}

TEST_F(ShapeTypesTest, theTorusParameterConstructorAppliesClampedArguments) {
  auto torus = std::make_shared<ZrvTorus>(80.0f, 5.0f, 24, 8, false, 2.0f, 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(torus->getRadius(), 80.0f);
  EXPECT_FLOAT_EQ(torus->getTubeRadius(), 5.0f);
  EXPECT_EQ(torus->getSegmentsR(), 24);
  EXPECT_EQ(torus->getSegmentsT(), 8);
  EXPECT_FALSE(torus->getYUp());
  EXPECT_FLOAT_EQ(torus->getScaleX(), 2.0f);
  const auto bounds = torus->getEntity()->getBoundingBox();
  // Z up: the ring lies in the XY plane.
  EXPECT_NEAR(bounds.getSize().y, 170.0f, 1.0f);
  EXPECT_NEAR(bounds.getSize().z, 10.0f, 1.0f);
  torus->clear();
}

TEST_F(ShapeTypesTest, everyTypePassesWhereABaseObjectIsExpected) {
  // Stands in for bindings such as the multiplayer session's, which take
  // any 3D object.
  LuaTable::globals(engine->getLua()).setFunction("nameOf", [](ZrvBase3D* object) {
    return object ? object->getName() : std::string("none");
  });
  for (const char* type : {"ZrvCube", "ZrvCylinder", "ZrvPlane", "ZrvTorus", "ZrvKnot", "ZrvSphere", "ZrvCone",
                           "ZrvGroup"}) {
    run(std::string("probe = ") + type + ".new(); probe.name = 'probe'");
    EXPECT_EQ(eval("nameOf(probe)"), "probe") << type;
    run("probe:clear()");
  }
}

TEST_F(ShapeTypesTest, aNodeKeptFromAClearedObjectIsRefusedByTheNextAddToScene) {
  play();
  const LuaTable globals = LuaTable::globals(engine->getLua());
  for (const char* type : {"ZrvCube", "ZrvCylinder", "ZrvPlane", "ZrvTorus", "ZrvKnot", "ZrvSphere", "ZrvCone",
                           "ZrvGroup"}) {
    run(std::string("parent = ") + type + ".new(); parent:init(); parent:addToScene(nil)\n" +
        "kept = parent:getNode()\n"
        "child = ZrvCube.new(); child:init(); child:addToScene(kept)");
    const auto parent = globals.get<std::shared_ptr<ZrvBase3D>>("parent");
    const auto child = globals.get<std::shared_ptr<ZrvBase3D>>("child");
    EXPECT_EQ(child->getNode()->getParent(), parent->getNode()) << type << ": a live handle works as before";

    run("parent:clear(); late = ZrvCube.new(); late:init()");
    EXPECT_NE(error("late:addToScene(kept)")
                  .find("bad argument #1 to 'ZrvCube.addToScene' (Ogre::SceneNode expected, got dead Ogre::SceneNode)"),
              std::string::npos)
        << type;
    const auto late = globals.get<std::shared_ptr<ZrvBase3D>>("late");
    EXPECT_FALSE(late->isInScene()) << type;
    run("late:addToScene(nil); late:clear(); child:clear()");
  }
}
