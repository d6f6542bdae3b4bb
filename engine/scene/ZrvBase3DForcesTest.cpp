/*
 * Drives pushes, stopMotion, isCollidingWith and onCollision on cubes that own real Bullet bodies,
 * and reads the outcome back from the body or from the object's getters. An impulse shows in the
 * velocity at once, while a force waits in the body's total force until a frame is stepped, so the
 * force test is the one that runs frames. Where a test walks a table, its rows share objects or
 * names, so state is reset or the object cleared between rows.
 */
#include "engine/scene/PhysicsObjectTestFixture.h"

#include "engine/primitives/ZrvCubePrimitive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Zorvane3D;
using Testing::PhysicsObjectTest;
using V = Ogre::Vector3;

namespace {

// A NaN direction fails the length() > 0 test and would pass on unnormalised, so
// resolveForceVector has to refuse it before doing any arithmetic.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class ForcesTest : public PhysicsObjectTest {
 protected:
  void SetUp() override {
    // The base goes first because the next line already needs the engine. Without gravity, the
    // speeds read below come from the tests' own pushes.
    PhysicsObjectTest::SetUp();
    engine->setGravity(0, 0, 0);
  }
  V velocity(const ZrvBase3D& object) const { return of(object.getRigidBody()->getLinearVelocity()); }
  // The tolerance is absolute, 0.01 scene units per axis, which absorbs rounding in the
  // normalising and the turn.
  static void expectNear(const V& actual, const V& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-2f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-2f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-2f) << what;
  }
};

TEST_F(ForcesTest, anImpulsePushesAlongTheWorldTheTurnedLocalOrTheTargetDirection) {
  collider<ZrvCubePrimitive>("goal", V(0, 0, 500), true);
  struct Push {
    const char* what;
    float turnY;
    float values[7];
    int local;
    const char* target;
    // Scene units per second: 2 × power × the physics scale of 100.
    V velocity;
  };
  // The direction is normalised, so the 10 in the first row adds nothing: 1 × 3 × 100 × 2 = 600.
  // In the second, local z 1 is negated to (0, 0, -1), and a quarter turn about y carries that to
  // (-1, 0, 0). In the third, the goal lies 500 along z, which normalises to 1 and gives 200.
  const Push pushes[] = {
      {"power 3 along world y", 0, {0, 10, 0, 0, 0, 0, 3}, 0, "", V(0, 600, 0)},
      {"local -z of a cube turned a quarter", 90, {0, 0, 0, 0, 0, 1, 1}, 1, "", V(-200, 0, 0)},
      {"the target wins over the local direction", 0, {0, 0, 0, 1, 0, 0, 1}, 1, "goal", V(0, 0, 200)},
  };
  for (const Push& push : pushes) {
    auto cube = collider<ZrvCubePrimitive>("crate", V::ZERO);
    cube->setRotationY(push.turnY);
    const float* v = push.values;
    cube->applyCenteralImpulse(v[0], v[1], v[2], v[3], v[4], v[5], v[6], push.local, push.target);
    expectNear(velocity(*cube), push.velocity, push.what);
    // Scripts read script units: a hundredth.
    EXPECT_NEAR(cube->getLinearVelocityY(), push.velocity.y / 100, 1e-4f) << push.what;
    // Takes this crate's body out of the world before the next row puts another at the same spot.
    cube->clear();
  }
}

TEST_F(ForcesTest, nanArgumentsAnUnknownTargetOrAZeroDirectionChangeNothing) {
  auto cube = collider<ZrvCubePrimitive>("crate", V::ZERO);
  struct Push {
    float values[7];
    int local;
    const char* target;
  };
  // The NaN rows and the unknown target make resolveForceVector return false, so nothing is
  // applied. The zero direction does get through, but it is left unnormalised and 0 × 5 is still a
  // zero push.
  const Push pushes[] = {
      {{kNaN, 1, 0, 0, 0, 0, 1}, 0, ""}, {{0, 1, kNaN, 0, 0, 0, 1}, 0, ""}, {{0, 1, 0, kNaN, 0, 0, 1}, 1, ""},
      {{0, 1, 0, 0, 0, kNaN, 1}, 1, ""}, {{0, 1, 0, 0, 0, 0, kNaN}, 0, ""}, {{0, 1, 0, 0, 0, 0, 1}, 0, "nobody"},
      {{0, 0, 0, 0, 0, 0, 5}, 0, ""},
  };
  for (const Push& push : pushes) {
    const float* v = push.values;
    cube->applyCenteralImpulse(v[0], v[1], v[2], v[3], v[4], v[5], v[6], push.local, push.target);
    cube->applyCentralForce(v[0], v[1], v[2], v[3], v[4], v[5], v[6], push.local, push.target);
  }
  // One cube takes every row and no frame runs in between, so a push let through by an earlier row
  // would still show here.
  EXPECT_EQ(velocity(*cube), V::ZERO);
  EXPECT_EQ(of(cube->getRigidBody()->getTotalForce()), V::ZERO);
}

TEST_F(ForcesTest, forceAccumulatesAndStopMotionClearsEverything) {
  auto cube = collider<ZrvCubePrimitive>("crate", V::ZERO);
  const auto force = [&cube] { return of(cube->getRigidBody()->getTotalForce()); };
  cube->applyCentralForce(1, 0, 0, 0, 0, 0, 2, 0, "");
  // 1 × 2 × 100 × 2 = 400.
  EXPECT_NEAR(force().x, 400.0f, 1e-2f);
  cube->applyCentralForce(1, 0, 0, 0, 0, 0, 2, 0, "");
  EXPECT_NEAR(force().x, 800.0f, 1e-2f) << "the second push adds to the first";
  cube->applyCentralForce(0, 1, 0, 0, 0, 0, 1, 0, "");
  expectNear(force(), V(800, 200, 0), "a push along another axis keeps both");

  // The frame's step spends the sum, once.
  frames(1.0 / 60);
  const V moved = velocity(*cube);
  EXPECT_GT(moved.x, 0.0f);
  // The force was (800, 200, 0), so the speeds keep its ratio of 4 to 1 whatever the length of the
  // step.
  EXPECT_NEAR(moved.x / moved.y, 4.0f, 1e-3f);
  EXPECT_EQ(force(), V::ZERO);
  frames(1.0 / 60);
  // Five percent allows for a slight loss of speed; a force applied again would roughly double it.
  EXPECT_NEAR(velocity(*cube).x, moved.x, std::abs(moved.x) * 0.05f) << "nothing pushes in the next frame";

  // Gives the body both spin and speed, so that stopMotion has each of them to clear.
  cube->setAngularVelocityY(2);
  cube->applyCenteralImpulse(1, 0, 0, 0, 0, 0, 2, 0, "");
  cube->stopMotion();
  EXPECT_EQ(velocity(*cube), V::ZERO);
  EXPECT_EQ(of(cube->getRigidBody()->getAngularVelocity()), V::ZERO);
  EXPECT_EQ(of(cube->getRigidBody()->getTotalForce()), V::ZERO);
}

TEST_F(ForcesTest, collisionTestsSeeTouchingBodiesButNeverTheObjectItselfOrTwoStaticOnes) {
  auto left = collider<ZrvCubePrimitive>("left", V::ZERO);
  auto right = collider<ZrvCubePrimitive>("right", V(100, 0, 0));
  auto far = collider<ZrvCubePrimitive>("far", V(1000, 0, 0));
  EXPECT_TRUE(left->isCollidingWith("right"));
  EXPECT_TRUE(right->isCollidingWith("left"));
  EXPECT_TRUE(left->isCollidingWith(""));
  // An empty name asks about every listed object. The walk skips far itself, and the other two are
  // much further off than the one unit of slack in the bounds check.
  EXPECT_FALSE(far->isCollidingWith(""));
  EXPECT_FALSE(far->isCollidingWith("far"));
  EXPECT_FALSE(left->isCollidingWith("nobody"));

  // The cubes still touch; the answer changes because a pair of static objects is skipped before
  // any contact test.
  left->setStatic(1);
  right->setStatic(1);
  EXPECT_FALSE(left->isCollidingWith("right"));
  EXPECT_FALSE(right->isCollidingWith(""));
}

TEST_F(ForcesTest, candidatesOnAnotherLevelAreIgnoredAndThoseWithoutALevelAlwaysCount) {
  auto player = collider<ZrvCubePrimitive>("player", V::ZERO);
  auto elsewhere = collider<ZrvCubePrimitive>("wall", V(100, 0, 0));
  elsewhere->setLevel("cellar");
  player->setLevel("hall");
  engine->add3DObject(player.get());
  // The candidate's level is compared with the engine's current level, not with the player's own,
  // so the checks below mean something only once the current level is "hall".
  ASSERT_EQ(engine->getCurLevel(), "hall");
  EXPECT_FALSE(player->isCollidingWith("wall"));
  elsewhere->setLevel("");
  EXPECT_TRUE(player->isCollidingWith("wall"));
}

TEST_F(ForcesTest, aTouchRecordsThePlayerWhoseObjectOrPushedObjectItWasUnlessTheObjectIsOutsideTheSession) {
  struct Case {
    const char* rule;
    int instance, send, receive;
    const char* otherPlayer;
    const char* otherEffectedBy;
    const char* recorded;
  };
  // The touched object holds "before" to start with.
  const Case cases[] = {
      {"a player's object gives its player", 0, 1, 1, "p", "q", "p"},
      {"a pushed object passes its pusher on", 0, 1, 1, "", "q", "q"},
      {"an object of nobody's leaves the record", 0, 1, 1, "", "", "before"},
      {"sent only", 0, 1, 0, "p", "", "p"},
      {"received only", 0, 0, 1, "p", "", "p"},
      {"neither sent nor received", 0, 0, 0, "p", "q", "before"},
      {"an instance", 1, 1, 1, "p", "q", "before"},
      {"any non-zero switch counts", 0, 7, 0, "p", "", "p"},
  };
  auto touched = collider<ZrvCubePrimitive>("touched", V::ZERO);
  auto other = collider<ZrvCubePrimitive>("other", V(100, 0, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    touched->setMultiPlayerInstance(c.instance);
    touched->setMultiPlayerSend(c.send);
    touched->setMultiPlayerReceive(c.receive);
    touched->setEffectedByPlayerGuid("before");
    other->setPlayerGuid(c.otherPlayer);
    other->setEffectedByPlayerGuid(c.otherEffectedBy);
    touched->onCollision(other.get());
    EXPECT_EQ(touched->getEffectedByPlayerGuid(), c.recorded);
    EXPECT_EQ(other->getEffectedByPlayerGuid(), c.otherEffectedBy) << "the other object is told on its own";
  }
  touched->setEffectedByPlayerGuid("before");
  // The last row left instance 0 and send 7, so the session check would let this call through and
  // the null check alone keeps the record.
  touched->onCollision(nullptr);
  EXPECT_EQ(touched->getEffectedByPlayerGuid(), "before") << "no other object";
}

}  // namespace
