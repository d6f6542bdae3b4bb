/*
 * Checks that an axis offset puts the entity on a pivot node below the object's own node, and that
 * the rigid body ends up at the same place. The first tests watch the node tree as the pivot is
 * made, moved, destroyed and cleared. The later ones compare the body's origin with the pivot's
 * world position, with and without the switch that keeps the collider on the node. World positions
 * are read after updateGraph(), because OGRE's derived transforms depend on the parents.
 */
#include "engine/scene/SceneObjectTestFixture.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using PivotTest = SceneObjectTest;

}  // namespace

TEST_F(PivotTest, anAxisOffsetHangsTheEntityOnAPivotNode) {
  auto object = place("box", {1, 0, 0});
  object->giveEntity();
  Ogre::Entity* entity = object->getEntity();
  // Without an offset there is no pivot, and the entity hangs on the object's own node.
  EXPECT_EQ(object->getVisualNode(), object->getNode());

  object->setAxisX(2);
  Ogre::SceneNode* pivot = object->getVisualNode();
  ASSERT_NE(pivot, object->getNode());
  EXPECT_EQ(pivot->getParent(), object->getNode());
  EXPECT_EQ(entity->getParentSceneNode(), pivot);
  EXPECT_EQ(pivot->getPosition(), Ogre::Vector3(2, 0, 0));

  object->setAxisX(2);
  EXPECT_EQ(object->getVisualNode(), pivot) << "the same offset again changes nothing";
  object->setAxisZ(-1);
  EXPECT_EQ(pivot->getPosition(), Ogre::Vector3(2, 0, -1));
}

TEST_F(PivotTest, destroyingThePivotHangsEntityAndChildNodesBackOnTheNode) {
  auto object = place("box", {0, 0, 0});
  object->giveEntity();
  object->setAxisY(3);
  Ogre::SceneNode* pivot = object->getVisualNode();
  // A node hung on the pivot from outside must survive the pivot's destruction.
  Ogre::SceneNode* extra = pivot->createChildSceneNode(Ogre::Vector3(0, 1, 0));

  object->destroyAxisNode();
  EXPECT_EQ(object->getVisualNode(), object->getNode());
  EXPECT_EQ(object->getEntity()->getParentSceneNode(), object->getNode());
  EXPECT_EQ(extra->getParent(), object->getNode());
  // The local position is kept, so in the world the node drops from y = 3 + 1 = 4 to y = 1.
  EXPECT_EQ(extra->getPosition(), Ogre::Vector3(0, 1, 0));
  EXPECT_FLOAT_EQ(object->getAxisY(), 3) << "the offset stays for a pivot made later";
}

TEST_F(PivotTest, clearTakesThePivotEntityAndNodeAway) {
  auto object = place("box", {0, 0, 0});
  object->giveEntity();
  const std::string entityName = object->getEntity()->getName();
  object->setAxisX(2);
  Ogre::SceneManager* scene = engine->getSceneManager();
  const std::size_t nodesBefore = scene->getRootSceneNode()->numChildren();
  object->clear();
  EXPECT_EQ(object->getVisualNode(), nullptr);
  EXPECT_FALSE(scene->hasEntity(entityName));
  // The pivot sits below the object's node, so removing both takes just one child from the root.
  EXPECT_EQ(scene->getRootSceneNode()->numChildren(), nodesBefore - 1);
}

TEST_F(PivotTest, theBodyFollowsTheTurnedScaledOffsetUnlessTheColliderStaysOnTheNode) {
  auto group = place("group", {100, 0, 0});
  group->setRotation({0, 90, 0});
  group->setScale({2, 2, 2});
  for (const bool collisonAxis : {false, true}) {
    // A fresh body for each round, so the second cannot pass on a position left by the first.
    OwnedBody body;
    auto object = make();
    object->giveEntity();
    object->setRigidBody(&body.body);
    object->setCollisonAxis(collisonAxis);
    object->addToScene(group->getNode());
    object->setScale({1, 3, 1});
    object->setAxisX(1);
    object->setAxisY(1);
    // Set after the axis offsets, because an offset alone moves no body; the position change is
    // what carries it along.
    object->setPosition({0, 0, 5});
    updateGraph();
    const Ogre::SceneNode& node = *object->getNode();
    // Worked through: the derived scale is (2, 6, 2), so (1, 1, 0) becomes (2, 6, 0) and, turned
    // 90 degrees about y, (0, 6, -2). The node lies at (110, 0, 0), since its local z of 5 is
    // doubled and turned onto x, so the pivot is expected at (110, 6, -2).
    const Ogre::Vector3 offset = node._getDerivedOrientation() * (Ogre::Vector3(1, 1, 0) * node._getDerivedScale());
    const Ogre::Vector3 expected = node._getDerivedPosition() + (collisonAxis ? Ogre::Vector3::ZERO : offset);
    expectNear(body.origin(), expected, 1e-3f, collisonAxis ? "on the node" : "on the pivot");
    // The pivot moves the entity by the same amount.
    if (!collisonAxis) expectNear(object->getVisualNode()->_getDerivedPosition(), expected, 1e-3f);
  }
}

TEST_F(PivotTest, enteringTheSceneMovesABodyOntoThePivot) {
  OwnedBody body;
  auto object = make();
  object->setRigidBody(&body.body);
  object->setPosition({1, 0, 0});
  object->setAxisZ(4);
  expectNear(body.origin(), {1, 0, 0}, 1e-4f, "an axis offset alone moves no body");
  object->addToScene(nullptr);
  expectNear(body.origin(), {1, 0, 4}, 1e-4f);
  object->setCollisonAxis(true);
  // The collider switch makes the computed offset zero, and applyAxisPivotToRigidBody() then
  // returns early. The body therefore stays at z = 4 and is not pulled back to the node at z = 0.
  object->finalizeAxisPivot();
  expectNear(body.origin(), {1, 0, 4}, 1e-4f, "a zero offset moves nothing");
}
