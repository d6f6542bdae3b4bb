/*
 * Checks the aiming code at two levels: the pure angle calculation, and RotateTowards on objects
 * placed in a scene. The calculation is judged by exact angles and by turning local +Z and
 * comparing it with the wanted direction. The scene tests place named objects first, since a
 * target is looked up by name when RotateTowards runs. They also pin down the lookup order of
 * names and the use of the parent's space for a child.
 */
#include "engine/scene/SceneObjectTestFixture.h"
#include "engine/script/ZrvEulerHelper.h"
#include "engine/ui2d/ZrvBase2D.h"

#include <OgreCamera.h>
#include <OgreSceneNode.h>

#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using AimingTest = SceneObjectTest;

Ogre::Vector3 facing(const Ogre::Quaternion& orientation) { return orientation * Ogre::Vector3::UNIT_Z; }

}  // namespace

// Several Euler triples can describe one turn, so the exact angles fix which one is returned, and
// the dot product proves that it really faces the direction.
TEST_F(AimingTest, lookAtAnglesTurnLocalZOntoTheDirection) {
  struct Case {
    Ogre::Vector3 to;
    Ogre::Vector3 angles;
  };
  // A negative z in the direction takes the branch that shifts all three angles. For (2, -1, -0.5)
  // the raw angles are about -154.12, 75.96 and -180, which become -334.12, 104.04 and -360.
  const std::vector<Case> cases = {
      {{1, 0, 0}, {0, 90, 0}},
      {{0, 0, -1}, {0, 180, 0}},
      {{0, 1, 0}, {-90, 0, 0}},
      {{1, 1, 1}, {-35.26f, 45, 0}},
      {{2, -1, -0.5f}, {-334.12f, 104.04f, -360}},
      {{0, 0, 0}, {0, 0, 0}},
  };
  // An origin away from zero shows that the angles depend on the difference of the two points
  // alone.
  const Ogre::Vector3 from(3, -2, 7);
  for (const Case& c : cases) {
    const std::string context = "towards " + std::to_string(c.to.x) + ", " + std::to_string(c.to.y) + ", " +
                                std::to_string(c.to.z);
    const Ogre::Vector3 angles = ZrvBase3D::calculateLookAtEulers(from, from + c.to);
    expectNear(angles, c.angles, 0.01f, context);
    // A zero offset has no direction to compare with; its angles must simply come out as zero.
    if (c.to == Ogre::Vector3::ZERO) continue;
    const Ogre::Quaternion turn = ZrvEulerHelper::quaternionFromEulersYXZ(angles.x, angles.y, angles.z);
    // Both vectors have length one, so 0.9999 allows an error of about 0.8 degrees.
    EXPECT_GT(facing(turn).dotProduct(c.to.normalisedCopy()), 0.9999f) << context;
  }
}

TEST_F(AimingTest, rotateTowardsFacesTheTargetWithTheFlaggedAxes) {
  auto target = place("target", {5, 0, 0});
  auto object = place("box", {0, 0, 0});
  object->RotateTowards("target", 0, 0, 0, 1, 1, 1, 1);
  expectNear(object->getRotation(), {0, 90, 0}, 0.01f);

  object->setRotation({10, 20, 30});
  object->RotateTowards("target", 0, 0, 0, 0, 1, 0, 1);
  expectNear(object->getRotation(), {0, 90, 0}, 0.01f, "unflagged axes take the given angle");
  object->RotateTowards("target", 5, 10, 15, 0, 1, 0, 7);
  expectNear(object->getRotation(), {5, 100, 15}, 0.01f, "given angles add to flagged ones; step unused");
}

// The lookup fails before any angle is set, and the output position keeps its 7s because it is
// written on success only.
TEST_F(AimingTest, anUnknownTargetChangesNothing) {
  auto object = place("box", {0, 0, 0});
  object->setRotation({10, 20, 30});
  object->RotateTowards("nobody", 0, 0, 0, 1, 1, 1, 1);
  expectNear(object->getRotation(), {10, 20, 30}, 1e-4f);
  Ogre::Vector3 position(7, 7, 7);
  EXPECT_FALSE(object->resolveTargetPosition("nobody", position));
  EXPECT_EQ(position, Ogre::Vector3(7, 7, 7));
}

TEST_F(AimingTest, targetsAreTheCameraThenThreeDThenTwoDObjects) {
  auto object = place("box", {0, 0, 0});
  engine->getCamNode()->setPosition(0, 0, -20);
  Ogre::Vector3 position;
  // The camera is where the user sees the scene from: the mirror of the z
  // flip moves the eye to the other side, once.
  for (const bool flip : {false, true}) {
    SCOPED_TRACE(flip ? "mirrored" : "unmirrored");
    engine->setEnableZAxisFlip(flip ? 1 : 0);
    ASSERT_TRUE(object->resolveTargetPosition("Camera", position));
    expectNear(position, {0, 0, flip ? 20.0f : -20.0f}, 1e-4f);
  }

  auto label = std::make_shared<ZrvBase2D>();
  label->setName("hud");
  engine->add2DObject(label.get(), nullptr);
  position = {1, 1, 1};
  ASSERT_TRUE(object->resolveTargetPosition("hud", position));
  EXPECT_EQ(position, Ogre::Vector3::ZERO) << "a 2D object that is no picture stands at the origin";

  auto sameName = place("hud", {0, 4, 0});
  ASSERT_TRUE(object->resolveTargetPosition("hud", position));
  EXPECT_EQ(position, Ogre::Vector3(0, 4, 0)) << "the 3D object wins";
  // The engine was handed a bare pointer, so the label is taken out before its shared pointer
  // frees it.
  engine->remove2DObject(label.get());
}

TEST_F(AimingTest, aChildOfATurnedGroupFacesAWorldTarget) {
  auto target = place("target", {10, 0, 0});
  auto group = place("group", {0, 0, 5});
  group->setRotation({0, 90, 0});
  group->setScale({2, 2, 2});
  auto child = make("child");
  child->addToScene(group->getNode());
  child->setPosition({1, 0, 0});

  // The group's turn and scale put the child at world (0, 0, 3). In the group's space the target
  // is (2.5, 0, 5), so the child looks along (1.5, 0, 5), a yaw of about 16.7 degrees on top of
  // the group's 90.
  child->RotateTowards("target", 0, 0, 0, 1, 1, 1, 1);
  updateGraph();
  const Ogre::Vector3 direction = (Ogre::Vector3(10, 0, 0) - child->getNode()->_getDerivedPosition()).normalisedCopy();
  EXPECT_GT(facing(child->getNode()->_getDerivedOrientation()).dotProduct(direction), 0.9999f);
}
