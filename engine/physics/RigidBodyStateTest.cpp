/*
 * Checks the exchange of poses in both directions: the node's derived pose goes out through
 * getWorldTransform, and a world pose comes back through setWorldTransform to be stored as a local
 * one. The fixture hangs `node` under a parent that is both moved and turned, so confusing local
 * with world space changes the numbers. Nodes without a parent or directly on the root cover the
 * other cases.
 */
#include "engine/physics/RigidBodyState.h"

#include "engine/physics/PhysicsTestScene.h"

#include <LinearMath/btTransform.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <limits>

using namespace Zorvane3D;
using Bullet::RigidBodyState;
using V = Ogre::Vector3;

namespace {

const Ogre::Quaternion quarterTurn(Ogre::Degree(90), V::UNIT_Y);

class RigidBodyStateTest : public ::testing::Test {
 protected:
  // Members initialise in the order of declaration, so the scene must stay ahead of the nodes made
  // from it, and `parent` ahead of `node`.
  Testing::PhysicsTestScene scene;
  Ogre::SceneNode* parent = scene.scene().getRootSceneNode()->createChildSceneNode(V(10, 0, 0), quarterTurn);
  Ogre::SceneNode* node = parent->createChildSceneNode(V(1, 0, 0));
};

}  // namespace

TEST_F(RigidBodyStateTest, bodyStartsAtTheNodesWorldTransform) {
  RigidBodyState state(node);
  btTransform transform;
  state.getWorldTransform(transform);
  // The quarter turn about Y takes the local (1, 0, 0) to (0, 0, -1); added to the parent's (10,
  // 0, 0) this gives (10, 0, -1).
  EXPECT_NEAR(transform.getOrigin().distance(btVector3(10, 0, -1)), 0, 1e-5);
  EXPECT_NEAR(transform.getRotation().angleShortestPath(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI)), 0, 1e-5);
}

TEST_F(RigidBodyStateTest, bodyTransformIsWrittenIntoTheNodeInWorldSpace) {
  RigidBodyState state(node);
  node->setScale(3, 3, 3);
  // Undoing the parent, (4, 5, 6) less (10, 0, 0) is (-6, 5, 6), which the turn back makes a local
  // position of (-6, 5, -6).
  state.setWorldTransform(btTransform(btQuaternion(btVector3(1, 0, 0), SIMD_HALF_PI), btVector3(4, 5, 6)));
  EXPECT_TRUE(node->_getDerivedPosition().positionEquals(V(4, 5, 6), 1e-4));
  EXPECT_TRUE(node->_getDerivedOrientation().equals(Ogre::Quaternion(Ogre::Degree(90), V::UNIT_X), Ogre::Radian(1e-4)));
  EXPECT_EQ(node->getScale(), V(3, 3, 3));
}

TEST_F(RigidBodyStateTest, nodeWithoutAParentTakesTheTransformAsItIs) {
  Ogre::SceneNode* loose = scene.scene().createSceneNode();
  RigidBodyState state(loose);
  state.setWorldTransform(btTransform(btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI), btVector3(-1, 2, -3)));
  EXPECT_TRUE(loose->getPosition().positionEquals(V(-1, 2, -3), 1e-4));
  EXPECT_TRUE(loose->getOrientation().equals(Ogre::Quaternion(Ogre::Degree(90), V::UNIT_Z), Ogre::Radian(1e-4)));
}

TEST_F(RigidBodyStateTest, aNodeOnTheRootLandsAtTheBodysWorldTransformWhetherTheRootIsMovedOrNot) {
  Ogre::SceneNode& root = *scene.scene().getRootSceneNode();
  Ogre::SceneNode* onRoot = root.createChildSceneNode(V(7, 0, 0));
  // One state serves every case while the root changes under it, so the root's transform has to
  // count at each write, not just at construction. With the root scaled by 2, the local position
  // comes to (2, 2.5, 3).
  RigidBodyState state(onRoot);
  const btTransform body(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI), btVector3(4, 5, 6));
  struct Case {
    const char* root;
    V position;
    Ogre::Quaternion orientation;
    V scale;
  };
  for (const Case& c : {Case{"untransformed", V::ZERO, Ogre::Quaternion::IDENTITY, V::UNIT_SCALE},
                        Case{"moved", V(10, 0, 0), Ogre::Quaternion::IDENTITY, V::UNIT_SCALE},
                        Case{"turned", V::ZERO, quarterTurn, V::UNIT_SCALE},
                        Case{"scaled", V::ZERO, Ogre::Quaternion::IDENTITY, V(2, 2, 2)}}) {
    SCOPED_TRACE(c.root);
    root.setPosition(c.position);
    root.setOrientation(c.orientation);
    root.setScale(c.scale);
    state.setWorldTransform(body);
    EXPECT_TRUE(onRoot->_getDerivedPosition().positionEquals(V(4, 5, 6), 1e-4));
    EXPECT_TRUE(onRoot->_getDerivedOrientation().equals(quarterTurn, Ogre::Radian(1e-4)));
  }
  root.setPosition(V::ZERO);
  root.setOrientation(Ogre::Quaternion::IDENTITY);
  root.setScale(V::UNIT_SCALE);
}

TEST_F(RigidBodyStateTest, aBodyPushedPastTheFloatRangeLeavesTheNodeWhereItWas) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const btTransform cases[] = {
      btTransform(btQuaternion::getIdentity(), btVector3(inf, 0, 0)),
      btTransform(btQuaternion::getIdentity(), btVector3(0, nan, 0)),
      btTransform(btQuaternion(nan, 0, 0, 1), btVector3(1, 2, 3)),
  };
  for (Ogre::SceneNode* target : {node, scene.scene().getRootSceneNode()->createChildSceneNode(V(7, 8, 9))}) {
    RigidBodyState state(target);
    const V position = target->getPosition();
    const Ogre::Quaternion orientation = target->getOrientation();
    for (const btTransform& transform : cases) {
      state.setWorldTransform(transform);
      // Exact equality, because the node must not be written at all; a NaN that got through would
      // fail here too, as NaN equals nothing.
      EXPECT_EQ(target->getPosition(), position);
      EXPECT_EQ(target->getOrientation(), orientation);
    }
  }
}
