/*
 * Tests the callback alone with hand-made contact points, then through a real collision world with
 * two boxes.
 */
#include "engine/physics/ZrvContactResultCallback.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <memory>

using namespace Zorvane3D;

TEST(ZrvContactResultCallback, startsWithoutAHitAndTheDefaultFilter) {
  const ZrvContactResultCallback callback;
  EXPECT_FALSE(callback.hit);
  EXPECT_EQ(callback.m_collisionFilterGroup, 1);
  EXPECT_EQ(callback.m_collisionFilterMask, -1);
  EXPECT_EQ(callback.m_closestDistanceThreshold, 0);
}

TEST(ZrvContactResultCallback, pointsWithinADistanceOfOneAreHits) {
  struct Case {
    float distance;
    bool hit;
  };
  // 1.0 itself counts as a hit and 1.001 does not. Each case takes a new callback, since an
  // earlier hit would stay set.
  for (const Case c : {Case{-3, true}, Case{0, true}, Case{1.0f, true}, Case{1.001f, false}, Case{50, false}}) {
    ZrvContactResultCallback callback;
    btManifoldPoint point(btVector3(0, 0, 0), btVector3(0, 0, 0), btVector3(0, 1, 0), c.distance);
    EXPECT_EQ(callback.addSingleResult(point, nullptr, 0, 0, nullptr, 0, 0), 0);
    EXPECT_EQ(callback.hit, c.hit) << c.distance;
  }
}

TEST(ZrvContactResultCallback, contactPairTestOfTwoObjectsTellsWhetherTheyTouch) {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btCollisionWorld world(&dispatcher, &broadphase, &configuration);
  btBoxShape box(btVector3(1, 1, 1));
  btCollisionObject a;
  btCollisionObject b;
  a.setCollisionShape(&box);
  b.setCollisionShape(&box);
  world.addCollisionObject(&a);
  world.addCollisionObject(&b);

  for (const float gap : {-0.5f, 0.5f}) {
    // The boxes reach 1 from their centres, so they meet at a distance of 2. At 2.5 the gap of 0.5
    // is within the callback's limit, and a miss means the world reported no point.
    b.getWorldTransform().setOrigin(btVector3(2 + gap, 0, 0));
    ZrvContactResultCallback callback;
    world.contactPairTest(&a, &b, callback);
    EXPECT_EQ(callback.hit, gap < 0) << gap;
  }
  // The objects are declared after the world and destroyed before it, so they must leave it first.
  world.removeCollisionObject(&b);
  world.removeCollisionObject(&a);
}
