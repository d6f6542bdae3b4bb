// The frame step's multiplayer collision pass: while a session is
// connected, both objects of every touching pair hear of each other, so
// shared objects remember which player's object pushed them.
#include "engine/models/ZrvCharacter.h"
#include "engine/multiplayer/RelaySessionFixture.h"
#include "engine/primitives/ZrvCubePrimitive.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using V = Ogre::Vector3;

namespace {

class CountingCube : public ZrvCubePrimitive {
 public:
  void onCollision(ZrvBase3D* other) override {
    ++collisions;
    ZrvCubePrimitive::onCollision(other);
  }
  int collisions = 0;
};

struct Identity {
  std::string player;
  std::string effectedBy;
  int instance = 0;
  int send = 1;
  int receive = 1;
};

class MultiplayerCollisionsTest : public RelaySessionTest {
 protected:
  void SetUp() override {
    RelaySessionTest::SetUp();
    // A floor of no object: what touches it only is credited to nobody.
    floor = std::make_unique<btRigidBody>(0.0f, nullptr, &floorShape);
    floor->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -50, 0)));
    engine->addRigidBodyToWorld(floor.get());
  }
  void TearDown() override {
    for (const auto& object : objects) object->clear();
    objects.clear();
    engine->removeCollisionObject(floor.get());
    RelaySessionTest::TearDown();
  }
  // A colliding cube of 100 units centred on `at`.
  template <class Cube = ZrvCubePrimitive>
  std::shared_ptr<Cube> cube(const std::string& name, const V& at, const Identity& identity, bool isStatic = false) {
    auto made = std::make_shared<Cube>();
    made->setName(name);
    made->init();
    made->addToScene(nullptr);
    made->setPosition(at);
    made->setStatic(isStatic ? 1 : 0);
    made->setCollision(1);
    stamp(*made, identity);
    objects.push_back(made);
    return made;
  }
  static void stamp(ZrvBase3D& object, const Identity& identity) {
    object.setPlayerGuid(identity.player);
    object.setEffectedByPlayerGuid(identity.effectedBy);
    object.setMultiPlayerInstance(identity.instance);
    object.setMultiPlayerSend(identity.send);
    object.setMultiPlayerReceive(identity.receive);
  }
  // A walking character standing on the floor at `x`: it has no body,
  // only its ghost.
  std::shared_ptr<ZrvCharacter> walker(float x) {
    auto hero = std::make_shared<ZrvCharacter>();
    hero->setName("hero");
    hero->init();
    hero->addToScene(nullptr);
    hero->setX(x);
    hero->setY(120);
    hero->setCollisionWidth(60);
    hero->setCollisionHeight(180);
    hero->setCollisionDepth(60);
    hero->setCharictar(1);
    hero->setCollision(1);
    stamp(*hero, {});
    objects.push_back(hero);
    return hero;
  }

  btBoxShape floorShape{btVector3(5000, 50, 5000)};
  std::unique_ptr<btRigidBody> floor;
  std::vector<std::shared_ptr<ZrvBase3D>> objects;
};

TEST_F(MultiplayerCollisionsTest, touchesAreCreditedOnlyWhileConnectedThroughBodiesAndACharactersGhost) {
  // A stack on the floor: a shared cube, a shared cube on it, player p's
  // instance on top.
  auto lower = cube("lower", V(0, 50, 0), {});
  auto upper = cube<CountingCube>("upper", V(0, 150, 0), {});
  auto instance = cube("instance", V(0, 250, 0), {"p", "its-own", 1});
  // An object outside the session under player q's instance.
  auto inert = cube("inert", V(500, 50, 0), {"", "its-own", 0, 0, 0});
  cube("other instance", V(500, 150, 0), {"q", "", 1});
  // Player r's fixed instance, reaching into the character's ghost.
  auto hero = walker(-500);
  ASSERT_EQ(hero->getRigidBody(), nullptr);
  ASSERT_NE(hero->getGhostObject(), nullptr);
  cube("fixed instance", V(-500 + 60, 100, 0), {"r", "", 1}, true);

  for (int index = 0; index < 120; ++index) frame();
  EXPECT_EQ(upper->collisions, 0) << "no connection, no collisions, however many contacts";
  EXPECT_EQ(lower->getEffectedByPlayerGuid(), "");
  EXPECT_EQ(hero->getEffectedByPlayerGuid(), "");

  joinPrivate();
  ASSERT_TRUE(framesUntil([&] {
    return upper->getEffectedByPlayerGuid() == "p" && lower->getEffectedByPlayerGuid() == "p" &&
           hero->getEffectedByPlayerGuid() == "r";
  })) << "upper: " << upper->getEffectedByPlayerGuid() << ", lower: " << lower->getEffectedByPlayerGuid()
      << ", character: " << hero->getEffectedByPlayerGuid();
  EXPECT_GT(upper->collisions, 0);
  // The instance's touch is its owner's business; the inert object takes
  // part in nothing.
  EXPECT_EQ(instance->getEffectedByPlayerGuid(), "its-own");
  EXPECT_EQ(inert->getEffectedByPlayerGuid(), "its-own");

  session.disconnect();
  ASSERT_TRUE(framesUntil([&] { return !session.isConnected(); }));
  const int heard = upper->collisions;
  for (int index = 0; index < 30; ++index) frame();
  EXPECT_EQ(upper->collisions, heard) << "the pass ends with the connection";
}

}  // namespace
