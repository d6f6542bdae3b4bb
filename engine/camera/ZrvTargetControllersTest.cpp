// The cameras that aim at a named object: look-at, hover, follow, spring.
#include "engine/camera/ZrvFollowController.h"
#include "engine/camera/ZrvHoverController.h"
#include "engine/camera/ZrvSpringController.h"
#include "engine/models/CharacterTestFixture.h"
#include "engine/models/ModelFixtures.h"

#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using V = Ogre::Vector3;

// Shares a camera and named targets among the tests, with the z mirror off unless a test turns it
// on, so expected points can be read straight from the target's position.
class TargetCameraTest : public CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    engine->enableZAxisFlip = false;
  }
  // A bodiless object named `name` standing at `at`.
  std::shared_ptr<ZrvModel> target(const V& at, const std::string& name = "target") {
    auto object = model<ZrvModel>("", name);
    object->getNode()->setPosition(at);
    return object;
  }
  Ogre::SceneNode& camera() { return *engine->getCamNode(); }
  // Where the camera's -Z axis points.
  V view() { return camera().getOrientation() * V::NEGATIVE_UNIT_Z; }
  V toward(const V& point) { return (point - camera().getPosition()).normalisedCopy(); }
};

}  // namespace

TEST_F(TargetCameraTest, lookAtTurnsTheCameraWithoutMovingIt) {
  target(V(300, 50, -200));
  ZrvLookAtController lookAt;
  lookAt.setLookAtObject("target");
  camera().setPosition(0, 100, 500);
  // A step of zero seconds is enough: the look-at camera turns at once, without easing.
  lookAt.update(0.0f);
  EXPECT_EQ(camera().getPosition(), V(0, 100, 500));
  EXPECT_TRUE(view().positionEquals(toward(V(300, 50, -200)), 1e-4f)) << view();

  lookAt.setLookAtObject("");
  lookAt.update(0.0f);
  EXPECT_TRUE(view().positionEquals(toward(V::ZERO), 1e-4f)) << "no name aims at the origin";
}

TEST_F(TargetCameraTest, aChildTargetIsPlacedFromItsParentBeforeOgreRefreshesIt) {
  auto parent = target(V(100, 0, 0), "parent");
  auto child = target(V::ZERO, "child");
  parent->getNode()->setScale(2, 2, 2);
  // An Ogre node has one parent at a time, so the child is detached before it is attached
  // elsewhere.
  child->getNode()->getParentSceneNode()->removeChild(child->getNode());
  parent->getNode()->addChild(child->getNode());
  child->getNode()->setPosition(5, 0, 0);
  ZrvLookAtController lookAt;
  lookAt.setLookAtObject("child");
  // The parent stands at x = 100 and doubles the child's 5, giving 110, and this has to hold
  // without a rendered frame in between.
  EXPECT_TRUE(lookAt.getTargetPosition().positionEquals(V(110, 0, 0), 1e-4f)) << lookAt.getTargetPosition();
  // Back under the root, the child no longer depends on its parent's node when the objects are
  // torn down.
  parent->getNode()->removeChild(child->getNode());
  engine->getSceneManager()->getRootSceneNode()->addChild(child->getNode());
}

TEST_F(TargetCameraTest, aModelIsAimedAtTheCentreOfItsShownPart) {
  // The box is centred at y = 50; the scale of 2 raises that to 100 and setX moves it to x = 10,
  // hence (10, 100, 0).
  write("tower.obj", ModelFixtures::objBox(V(20, 100, 20), V(0, 50, 0)));
  auto tower = model<ZrvModel>("tower.obj", "tower");
  tower->setSubModelNumber(0);
  tower->setScale(V(2, 2, 2));
  tower->setX(10);
  ASSERT_FALSE(tower->getSubModelBounds().isNull());
  ZrvHoverController hover;
  hover.setLookAtObject("tower");
  EXPECT_TRUE(hover.getTargetPosition().positionEquals(V(10, 100, 0), 1e-3f)) << hover.getTargetPosition();
}

TEST_F(TargetCameraTest, theZAxisFlipMirrorsTheTargetAndStartsTheOrbitBehind) {
  target(V(0, 0, 5));
  engine->enableZAxisFlip = true;
  ZrvHoverController hover;
  hover.setLookAtObject("target");
  EXPECT_EQ(hover.getTargetPosition(), V(0, 0, -5));
  // The wanted and the current pan both start at 180, so the orbit begins behind without a swing.
  EXPECT_EQ(hover.getPanAngle(), 180.0f);
  EXPECT_EQ(hover.getCurrentPanAngle(), 180.0f);
}

TEST_F(TargetCameraTest, hoverOrbitsATargetStandingAtTheOrigin) {
  target(V::ZERO);
  ZrvHoverController hover;
  hover.setLookAtObject("target");
  hover.setTiltAngle(0);
  hover.setDistance(100);
  // Enough frames for the eased angles to arrive; level and unpanned, the camera ends 100 units
  // along +Z and looks back along -Z.
  for (int frame = 0; frame < 200; ++frame) hover.update(1.0f / 60);
  EXPECT_TRUE(camera().getPosition().positionEquals(V(0, 0, 100), 1e-2f)) << camera().getPosition();
  EXPECT_TRUE(view().positionEquals(V(0, 0, -1), 1e-4f)) << view();
}

TEST_F(TargetCameraTest, hoverEasesTheTiltInsideItsLimits) {
  target(V(0, 0, 10));
  ZrvHoverController hover;
  hover.setLookAtObject("target");
  // 120 lies beyond the upper limit, so the tilt should climb without a step back and end at
  // exactly 90.
  hover.setTiltAngle(120);
  float previous = hover.getCurrentTiltAngle();
  for (int frame = 0; frame < 200; ++frame) {
    hover.update(1.0f / 60);
    EXPECT_GE(hover.getCurrentTiltAngle(), previous);
    previous = hover.getCurrentTiltAngle();
  }
  EXPECT_EQ(hover.getCurrentTiltAngle(), 90.0f);
}

TEST_F(TargetCameraTest, aNewPanSwingsOverSeveralFramesThenSnaps) {
  target(V(0, 0, 10));
  ZrvHoverController hover;
  hover.setLookAtObject("target");
  hover.setPanAngle(90);
  hover.update(1.0f / 60);
  // The first frame covers 90 / 9 = 10 degrees.
  EXPECT_FLOAT_EQ(hover.getCurrentPanAngle(), 10.0f) << "a ninth of the gap";
  int frames = 1;
  while (hover.getCurrentPanAngle() != 90.0f && frames < 1000) {
    const float before = hover.getCurrentPanAngle();
    hover.update(1.0f / 60);
    ++frames;
    if (hover.getCurrentPanAngle() != 90.0f) {
      // A frame that did not land on 90 must have begun more than 0.01 degrees away; from nearer,
      // the pan has to snap.
      EXPECT_GT(std::abs(90.0f - before), 0.01f);
    }
  }
  EXPECT_GT(frames, 10);
  EXPECT_LT(frames, 1000);
}

TEST_F(TargetCameraTest, followSwingsTheShortWayWhereThePanCrossesTheBack) {
  // Without the mirror the pan is the heading; under it the heading turned
  // about the mirror's plane (180 - heading), which crosses the back at 0.
  struct Case {
    bool mirrored;
    float from, to;
  };
  // Both cases swing the pan from 170 to -170: under the mirror a heading of 10 gives 180 - 10 =
  // 170, and -10 gives 190, the same direction as -170.
  for (const Case& c : {Case{false, 170, -170}, Case{true, 10, -10}}) {
    SCOPED_TRACE(c.mirrored ? "mirrored" : "plain");
    engine->enableZAxisFlip = c.mirrored;
    auto car = target(V(0, 0, 10), "car");
    car->getNode()->setOrientation(Ogre::Quaternion(Ogre::Degree(c.from), V::UNIT_Y));
    ZrvFollowController follow;
    follow.setLookAtObject("car");
    for (int frame = 0; frame < 300; ++frame) follow.update(1.0f / 60);
    const float settled = follow.getCurrentPanAngle();
    EXPECT_NEAR(settled, 170.0f, 0.02f) << "the camera is behind";

    car->getNode()->setOrientation(Ogre::Quaternion(Ogre::Degree(c.to), V::UNIT_Y));
    float least = settled;
    float most = settled;
    for (int frame = 0; frame < 300; ++frame) {
      follow.update(1.0f / 60);
      // Tracks the whole range of the swing, since the long way round would end at the same
      // direction and differ just in the ground it covers.
      least = std::min(least, follow.getCurrentPanAngle());
      most = std::max(most, follow.getCurrentPanAngle());
    }
    EXPECT_NEAR(most - least, 20.0f, 0.05f) << "20 degrees, not 340";
    // The pan may settle at 190 rather than -170; the remainder treats angles a full turn apart as
    // equal.
    EXPECT_NEAR(std::remainder(follow.getCurrentPanAngle() - (-170.0f), 360.0f), 0.0f, 0.02f);
    // The car leaves the scene and the fixture's list so that the second case can create its own
    // under the same name.
    car->clear();
    objects.pop_back();
  }
}

TEST_F(TargetCameraTest, followWithoutItsTargetKeepsThePanBehindAndMovesNothing) {
  ZrvFollowController follow;
  follow.setLookAtObject("nobody");
  camera().setPosition(1, 2, 3);
  follow.update(1.0f / 60);
  EXPECT_EQ(follow.getPanAngle(), -180.0f);
  EXPECT_EQ(camera().getPosition(), V(1, 2, 3));
}

TEST(SpringCamera, settersKeepTheSpringInItsLimits) {
  struct Case {
    void (ZrvSpringController::*set)(float);
    float (ZrvSpringController::*get)() const;
    float given;
    float stored;
  };
  // The table covers values above, below and inside a range as well as NaN, with 7 as the one that
  // is stored unchanged.
  const Case cases[] = {
      {&ZrvSpringController::setStiffness, &ZrvSpringController::getStiffness, 500, 100},
      {&ZrvSpringController::setStiffness, &ZrvSpringController::getStiffness, 0, 0.01f},
      {&ZrvSpringController::setStiffness, &ZrvSpringController::getStiffness, NAN, 0.01f},
      {&ZrvSpringController::setDamping, &ZrvSpringController::getDamping, 7, 7},
      {&ZrvSpringController::setMass, &ZrvSpringController::getMass, -3, 0.1f},
      {&ZrvSpringController::setMass, &ZrvSpringController::getMass, 5000, 1000},
  };
  for (const Case& c : cases) {
    ZrvSpringController spring;
    (spring.*c.set)(c.given);
    EXPECT_EQ((spring.*c.get)(), c.stored) << c.given;
  }
}

TEST_F(TargetCameraTest, theSpringStepsTheSameAtAnyFrameRate) {
  target(V(0, 0, 10));
  // A new spring starts without velocity and the camera returns to the same place, so runs do not
  // influence one another.
  const auto run = [&](int frames, float seconds) {
    ZrvSpringController spring;
    spring.setLookAtObject("target");
    camera().setPosition(500, 0, 0);
    for (int frame = 0; frame < frames; ++frame) spring.update(seconds);
    return camera().getPosition();
  };
  // Both runs last one second and take 60 sub-steps: 20 frames of 3, or 60 frames of 1.
  const V slow = run(20, 0.05f);
  const V fast = run(60, 1.0f / 60);
  EXPECT_TRUE(slow.positionEquals(fast, 0.01f)) << slow << " " << fast;
  EXPECT_TRUE(run(1, 1.0f).positionEquals(run(20, 1.0f / 60), 0.01f)) << "a long frame is 20 sub-steps";
  EXPECT_TRUE(run(1, 5.0f).positionEquals(run(1, 1.0f), 0.01f)) << "time beyond 20 sub-steps is dropped";
}

TEST_F(TargetCameraTest, theSpringKeepsAtMostTheLimitedVelocity) {
  target(V(0, 0, 10));
  ZrvSpringController spring;
  spring.setLookAtObject("target");
  spring.setMass(0.1f);
  spring.setStiffness(100);
  camera().setPosition(100000, 500, -990);
  // 100000 units off with stiffness 100 and mass 0.1, the first sub-step alone gives a speed near
  // 100 million, far over the limit.
  spring.update(1.0f / 60);
  EXPECT_NEAR(spring.getVelocity().length(), ZrvSpringController::MAX_VELOCITY_LIMIT, 0.5f);
  EXPECT_LT(spring.getVelocity().x, 0.0f) << "in the same direction";
}

TEST_F(TargetCameraTest, theDefaultSpringOvershootsThenSettlesAtRest) {
  target(V(0, 0, 10));
  ZrvSpringController spring;
  spring.setLookAtObject("target");
  // The target's z of 10 plus the default offset (0, 500, -1000).
  const V rest(0, 500, -990);
  camera().setPosition(rest + V(2000, 0, 0));
  bool overshot = false;
  V previous = camera().getPosition();
  for (int frame = 0; frame < 600; ++frame) {
    previous = camera().getPosition();
    spring.update(1.0f / 60);
    overshot = overshot || camera().getPosition().x < rest.x;
  }
  EXPECT_TRUE(overshot);
  EXPECT_LT(camera().getPosition().distance(rest), 1.0f) << camera().getPosition();
  // A small last step tells a settled camera from one that merely passes the rest point.
  EXPECT_LT(camera().getPosition().distance(previous), 0.01f);
}

TEST_F(TargetCameraTest, autoInitOnlyPlacesTheCameraAtRestOnItsFirstUpdate) {
  auto car = target(V(0, 0, 10), "car");
  car->getNode()->setScale(2, 2, 2);
  ZrvSpringController spring;
  spring.setLookAtObject("car");
  spring.setAutoInitCameraPosition(1);
  camera().setPosition(9999, 0, 0);
  spring.update(1.0f / 60);
  // The doubled scale doubles the offset: 2 * 500 up and 2 * 1000 back from z = 10.
  const V rest(0, 1000, 10 - 2000);
  EXPECT_TRUE(camera().getPosition().positionEquals(rest, 1e-3f)) << camera().getPosition();
  EXPECT_EQ(spring.getVelocity(), V::ZERO);
  // This update runs the spring itself; at the rest point with no velocity the force is zero.
  spring.update(1.0f / 60);
  EXPECT_TRUE(camera().getPosition().positionEquals(rest, 1e-3f)) << "at rest it stays";
}
