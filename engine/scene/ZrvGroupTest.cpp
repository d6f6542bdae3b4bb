// The group's collider: one explicit box, or a compound of its members'
// boxes placed as the members are drawn.
#include "engine/scene/ZrvGroup.h"

#include "engine/core/PickingTestMeshes.h"
#include "engine/core/TimedEngineFixture.h"

#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using V = Ogre::Vector3;

namespace {

// Each test starts with a running game and an empty group already in the scene. Members are added
// through member(), which also keeps them for the cleanup.
class GroupTest : public TimedEngineTest {
 protected:
  void SetUp() override {
    TimedEngineTest::SetUp();
    setupScene();
    Ogre::MaterialManager::getSingleton().create("defaultMaterial", Ogre::RGN_DEFAULT);
    // The compound is only built while the engine runs, so the game has to be started before a
    // test switches collision on.
    play();
    group = std::make_shared<ZrvGroup>();
    group->setName("Group");
    group->init();
    group->addToScene(nullptr);
  }
  void TearDown() override {
    // The group and its members are cleared while the engine still exists; the base TearDown comes
    // last.
    group->clear();
    for (const auto& member : members) member->clear();
    TimedEngineTest::TearDown();
  }

  // A member showing a box mesh from `low` to `high`, hung under `parent`.
  std::shared_ptr<MeshObject> member(ZrvBase3D& parent, const V& low, const V& high, const V& position) {
    // The number of members so far makes each mesh name unique within a test.
    const std::string meshName = "groupMember" + std::to_string(members.size());
    // The corners are made around the origin from half the size, then shifted to the middle. From
    // (-1, 0, -3) to (1, 4, 3) the half size is (1, 2, 3) and the shift (0, 2, 0).
    std::vector<V> corners = testBoxCorners((high - low) * 0.5f);
    for (V& corner : corners) corner += (low + high) * 0.5f;
    auto object = std::make_shared<MeshObject>("member", makeTestMesh(meshName, {}, {{corners, testBoxTriangles()}}));
    parent.addChild(object);
    object->getNode()->setPosition(position);
    members.push_back(object);
    return object;
  }
  // Null means either no body or a body with a plain shape, so a test that expects the explicit
  // box checks the body separately.
  const btCompoundShape* compound() const {
    const btRigidBody* body = group->getRigidBody();
    if (!body || !body->getCollisionShape()->isCompound()) return nullptr;
    return static_cast<const btCompoundShape*>(body->getCollisionShape());
  }
  static V halfExtentsOf(const btCompoundShape& shape, int child) {
    const auto* box = static_cast<const btBoxShape*>(shape.getChildShape(child));
    // Bullet keeps a box's dimensions with the collision margin taken off; this call adds it back
    // and gives the full half size.
    const btVector3 half = box->getHalfExtentsWithMargin();
    return {half.x(), half.y(), half.z()};
  }
  static V centreOf(const btCompoundShape& shape, int child) {
    const btVector3 origin = shape.getChildTransform(child).getOrigin();
    return {origin.x(), origin.y(), origin.z()};
  }
  static void expectNear(const V& actual, const V& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << actual;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << actual;
    EXPECT_NEAR(actual.z, expected.z, 1e-3) << actual;
  }

  std::shared_ptr<ZrvGroup> group;
  std::vector<std::shared_ptr<MeshObject>> members;
};

}  // namespace

TEST_F(GroupTest, aScaledMemberGivesAScaledBoxAroundItsMesh) {
  auto part = member(*group, V(-1, 0, -3), V(1, 4, 3), V(10, 0, 0));
  part->getNode()->setScale(2, 2, 2);
  group->setSubModelCollision(1);
  group->setCollision(1);
  const btCompoundShape* shape = compound();
  ASSERT_NE(shape, nullptr);
  ASSERT_EQ(shape->getNumChildShapes(), 1);
  // Half of the mesh's size (2, 4, 6) is (1, 2, 3), doubled by the member's scale. The centre is
  // (10, 0, 0) plus twice the mesh's own centre (0, 2, 0).
  expectNear(halfExtentsOf(*shape, 0), V(2, 4, 6));
  expectNear(centreOf(*shape, 0), V(10, 4, 0));
}

TEST_F(GroupTest, boxesFollowTheTurnsAndScalesOfEveryLevel) {
  auto part = member(*group, V(-1, -1, -1), V(1, 1, 1), V(10, 0, 0));
  part->getNode()->setOrientation(Ogre::Quaternion(Ogre::Degree(90), V::UNIT_Y));
  member(*part, V(-1, -1, -1), V(1, 1, 1), V(5, 0, 0));
  group->setSubModelCollision(1);
  group->setCollision(1);
  const btCompoundShape* shape = compound();
  ASSERT_NE(shape, nullptr);
  ASSERT_EQ(shape->getNumChildShapes(), 2);
  // The member's turn carries its own member round with it.
  expectNear(centreOf(*shape, 1), V(10, 0, -5));
}

TEST_F(GroupTest, aMirroredMemberKeepsItsSizeAndTheGroupsScaleCounts) {
  auto part = member(*group, V(-1, -1, -1), V(1, 1, 1), V(3, 0, 0));
  part->getNode()->setScale(-2, 1, 1);
  group->getNode()->setScale(2, 2, 2);
  group->setSubModelCollision(1);
  group->setCollision(1);
  const btCompoundShape* shape = compound();
  ASSERT_NE(shape, nullptr);
  // The scales multiply to (-4, 2, 2); the size uses their absolute values on a half side of 1.
  // The centre is the member's x of 3 times the group's scale of 2.
  expectNear(halfExtentsOf(*shape, 0), V(4, 2, 2));
  expectNear(centreOf(*shape, 0), V(6, 0, 0));
}

TEST_F(GroupTest, anEmptyGroupGetsItsExplicitBoxAndASizeChangeRebuildsIt) {
  group->setCollisionWidth(40);
  group->setSubModelCollision(1);
  group->setCollision(1);
  ASSERT_NE(group->getRigidBody(), nullptr);
  // The body exists but is no compound: with no members the group fell back to its box, which
  // makes the cast below valid. A width of 40 gives a half side of 20.
  ASSERT_EQ(compound(), nullptr);
  const auto* box = static_cast<const btBoxShape*>(group->getRigidBody()->getCollisionShape());
  EXPECT_NEAR(box->getHalfExtentsWithMargin().x(), 20.0f, 1e-3);

  // A new body enters the broadphase under a new id (its storage may be
  // the old body's).
  const int before = group->getRigidBody()->getBroadphaseHandle()->m_uniqueId;
  // The setter alone must replace the body, without collision being switched off and on again.
  group->setCollisionWidth(60);
  ASSERT_NE(group->getRigidBody(), nullptr);
  EXPECT_NE(group->getRigidBody()->getBroadphaseHandle()->m_uniqueId, before);
  box = static_cast<const btBoxShape*>(group->getRigidBody()->getCollisionShape());
  EXPECT_NEAR(box->getHalfExtentsWithMargin().x(), 30.0f, 1e-3);
}

TEST_F(GroupTest, switchingOnTwiceKeepsTheBodyAndOffRemovesIt) {
  member(*group, V(-1, -1, -1), V(1, 1, 1), V::ZERO);
  group->setSubModelCollision(1);
  group->setCollision(1);
  const btRigidBody* body = group->getRigidBody();
  ASSERT_NE(body, nullptr);
  // Asking for the state it already has returns early, so the same body must still be there.
  group->setCollision(1);
  EXPECT_EQ(group->getRigidBody(), body);
  group->setCollision(0);
  EXPECT_EQ(group->getRigidBody(), nullptr);
}

TEST_F(GroupTest, nothingIsBuiltWhileTheGameIsStopped) {
  engine->setGameState(false, false, Stopped);
  member(*group, V(-1, -1, -1), V(1, 1, 1), V::ZERO);
  group->setSubModelCollision(1);
  group->setCollision(1);
  EXPECT_EQ(group->getRigidBody(), nullptr);
  // The request is remembered although no body was made, because a stopped game is an ordinary
  // false answer and not an exception.
  EXPECT_EQ(group->getCollision(), 1);
}
