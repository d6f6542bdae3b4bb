/*
 * Drives scene objects through their position, rotation, scale and translate setters and checks up
 * to three places against each other: the object's members, its Ogre node and, where one is
 * attached, its Bullet body. Expected turns are composed from Ogre's own axis rotations,
 * independent of the Euler helper the objects use. Some tests write straight to the node to stand
 * in for physics, since that leaves the members behind and shows which source a getter reads. The
 * last test repeats the setters on a cleared object, where only the members can hold a value.
 */
#include "engine/scene/SceneObjectTestFixture.h"
#include "engine/script/ZrvEulerHelper.h"

#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreSceneNode.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class TransformTest : public SceneObjectTest {
 protected:
  // An object with `body`, under a group at x 100 turned a quarter about y:
  // the object's own x points along world -z and its z along world x.
  std::shared_ptr<TestSceneObject> underTurnedGroup(OwnedBody& body) {
    group = place("group", {100, 0, 0});
    group->setRotation({0, 90, 0});
    auto object = make();
    object->setRigidBody(&body.body);
    object->addToScene(group->getNode());
    return object;
  }
  // Held by the fixture so that the parent outlives the helper that creates it, and so that a test
  // can move it after the object is attached.
  std::shared_ptr<TestSceneObject> group;
};

// qZ(roll) · qY(yaw) · qX(pitch), built from OGRE's axis rotations.
Ogre::Quaternion composedZyx(const Ogre::Vector3& angles) {
  // The rightmost factor acts first: pitch, then yaw, then roll, each about a fixed axis of the
  // parent space.
  return Ogre::Quaternion(Ogre::Degree(angles.z), Ogre::Vector3::UNIT_Z) *
         Ogre::Quaternion(Ogre::Degree(angles.y), Ogre::Vector3::UNIT_Y) *
         Ogre::Quaternion(Ogre::Degree(angles.x), Ogre::Vector3::UNIT_X);
}

// At yaw 90 pitch and roll turn about the same line, so many triples describe that turn; the case
// expects the one with both at zero.
const std::vector<Ogre::Vector3> kEulerCases = {
    {0, 45, 30}, {30, 45, 20}, {10, 20, 30}, {0, 90, 0}, {-90, 0, 0}};

}  // namespace

TEST_F(TransformTest, eulerAnglesComposeZYXAndReadBackExactly) {
  for (const Ogre::Vector3& angles : kEulerCases) {
    const std::string context = "angles " + std::to_string(angles.x) + ", " + std::to_string(angles.y) + ", " +
                                std::to_string(angles.z);
    const Ogre::Quaternion expected = composedZyx(angles);

    auto turned = make();
    turned->setRotation(angles);
    EXPECT_TRUE(sameTurn(turned->getNode()->getOrientation(), expected)) << context;
    expectNear(turned->getRotation(), angles, 0.01f, context);

    // The same turn given as a quaternion: with no body attached, the angles read are the members
    // that setOrientation decomposed.
    auto oriented = make();
    oriented->setOrientation(expected);
    expectNear(oriented->getRotation(), angles, 0.01f, context);
    EXPECT_TRUE(oriented->eulerMembersMatchNode()) << context;

    // A body exists and physics turned the node: the angles come from it.
    OwnedBody body;
    auto simulated = make();
    simulated->setRigidBody(&body.body);
    // Writing to the node directly bypasses the members, which still describe the identity, so the
    // getters have to decompose the node.
    simulated->getNode()->setOrientation(expected);
    EXPECT_FALSE(simulated->eulerMembersMatchNode()) << context;
    expectNear(simulated->getRotation(), angles, 0.01f, context);
    expectNear({simulated->getLocalRotationX(), simulated->getLocalRotationY(), simulated->getLocalRotationZ()},
               angles, 0.01f, context);
  }
}

TEST_F(TransformTest, anAngleEqualToTheOneReadWritesNothing) {
  // Locals are destroyed in reverse order, so a body declared before the object outlives this
  // handle to it.
  OwnedBody body;
  auto object = make();
  object->setRigidBody(&body.body);
  object->setRotationX(30);
  EXPECT_FLOAT_EQ(object->getRotationX(), 30);
  // Physics turned the node back: 30 differs from the angle read, so the
  // node turns again.
  object->getNode()->setOrientation(Ogre::Quaternion::IDENTITY);
  EXPECT_NEAR(object->getRotationX(), 0, 1e-4);
  object->setRotationX(30);
  EXPECT_TRUE(sameTurn(object->getNode()->getOrientation(), composedZyx({30, 0, 0})));
  // A node still matching the angles: the same angle again writes nothing.
  const Ogre::Quaternion nudged = composedZyx({30.5f, 0, 0});
  object->getNode()->setOrientation(nudged);
  object->setRotationX(30);
  // Compared exactly: had the setter written, the node would hold the 30 degree quaternion instead
  // of the nudged one.
  EXPECT_EQ(object->getNode()->getOrientation(), nudged);
}

TEST_F(TransformTest, localRotationWithABodyTurnsTheNodeAboutItsOwnAxis) {
  OwnedBody body;
  auto object = make();
  // Set before the body is attached, so the local turn starts from a node and members that agree.
  object->setRotation({0, 90, 0});
  object->setRigidBody(&body.body);
  object->setLocalRotationX(30);
  // The local turn multiplies on the right, which makes it a turn about the node's own x after the
  // yaw.
  const Ogre::Quaternion expected =
      Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y) * Ogre::Quaternion(Ogre::Degree(30), Ogre::Vector3::UNIT_X);
  EXPECT_TRUE(sameTurn(object->getNode()->getOrientation(), expected));
  // At yaw 90 the same turn could also be read as roll; the whole 30 must come back as pitch.
  EXPECT_NEAR(object->getLocalRotationX(), 30, 0.01);

  // Without a body the local setter writes the plain Euler angle, so getRotationY gives the same
  // 40.
  auto free = make();
  free->setLocalRotationY(40);
  EXPECT_FLOAT_EQ(free->getRotationY(), 40);
  EXPECT_TRUE(sameTurn(free->getNode()->getOrientation(), composedZyx({0, 40, 0})));
}

TEST_F(TransformTest, normalizeAngleBringsAnglesIntoTheHalfTurns) {
  // Both ends of the range stay as they are: 180 is not folded to -180, nor the reverse. 900
  // leaves a remainder of 180, and -190 gains 360 to become 170.
  const std::vector<std::pair<float, float>> cases = {
      {540, 180}, {-190, 170}, {-540, -180}, {180, 180}, {-180, -180}, {900, 180}, {45, 45}, {-720, 0}};
  for (const auto& [angle, expected] : cases) EXPECT_FLOAT_EQ(ZrvBase3D::normalizeAngle(angle), expected) << angle;
  EXPECT_LE(std::abs(ZrvBase3D::normalizeAngle(1e30f)), 180.0f) << "a huge angle takes no time";
}

TEST_F(TransformTest, orientationTextOfFourFiniteNumbersTurnsTheObject) {
  auto object = make();
  EXPECT_EQ(object->getOrientationStr(), "1.000000,0.000000,0.000000,0.000000");

  // The start differs from the identity, so a text that is ignored can be told from one that falls
  // back to the identity.
  const Ogre::Quaternion start = composedZyx({0, 40, 0});
  struct Case {
    std::string text;
    Ogre::Quaternion expected;
  };
  // Wrong piece counts and a zero length keep the start. The text with nan and inf must give the
  // identity, which shows the fallbacks 1 and 0 being used: a NaN passed on would have been
  // refused and left the start. The 1e30 case needs the length computed in double.
  const std::vector<Case> cases = {
      {"1,2,3", start},
      {"0,0,0,0", start},
      {"0,0,0,0,0", start},
      {"", start},
      {"nan,inf,0,0", Ogre::Quaternion::IDENTITY},
      {"abc,0,0,0", Ogre::Quaternion::IDENTITY},
      {"0,0,1,0", Ogre::Quaternion(0, 0, 1, 0)},
      {"2,0,0,0", Ogre::Quaternion::IDENTITY},
      {"1e30,1e30,1e30,1e30", Ogre::Quaternion(0.5f, 0.5f, 0.5f, 0.5f)},
  };
  for (const Case& c : cases) {
    // Each case begins from the same turn, so the result of one text cannot hide that the next did
    // nothing.
    object->setOrientation(start);
    object->setOrientationStr(c.text);
    EXPECT_TRUE(sameTurn(object->getOrientation(), c.expected)) << c.text;
    const Ogre::Vector3 angles = object->getRotation();
    EXPECT_TRUE(std::isfinite(angles.x) && std::isfinite(angles.y) && std::isfinite(angles.z)) << c.text;
    EXPECT_TRUE(object->eulerMembersMatchNode()) << c.text;
  }
}

TEST_F(TransformTest, aZeroOrNonFiniteQuaternionLeavesTheOrientation) {
  auto object = make();
  object->setRotation({10, 20, 30});
  const Ogre::Quaternion before = object->getOrientation();
  object->setOrientation(0, 0, 0, 0);
  object->setOrientation(Ogre::Quaternion(0, 0, 0, 0));
  object->setOrientation(Ogre::Quaternion(std::nanf(""), 0, 0, 1));
  // Refused before it is stored, so the infinity cannot enter a later orientation through the
  // remembered component.
  object->setOrientationX(std::numeric_limits<float>::infinity());
  // Half of this call takes effect: the position is written before the zero quaternion is refused,
  // which the last check of the test relies on.
  object->applyWorldTransform(Ogre::Vector3(1, 2, 3), Ogre::Quaternion(0, 0, 0, 0));
  EXPECT_EQ(object->getOrientation(), before);
  expectNear(object->getRotation(), {10, 20, 30}, 1e-3f);
  EXPECT_EQ(object->getPosition(), Ogre::Vector3(1, 2, 3));
}

TEST_F(TransformTest, aValueThatIsNotFiniteLeavesEveryTransformAsItWas) {
  using Setter = void (ZrvBase3D::*)(float);
  const Setter setters[] = {&ZrvBase3D::setX,          &ZrvBase3D::setY,           &ZrvBase3D::setZ,
                            &ZrvBase3D::setRotationX,  &ZrvBase3D::setRotationY,   &ZrvBase3D::setRotationZ,
                            &ZrvBase3D::setLocalRotationX, &ZrvBase3D::setLocalRotationY,
                            &ZrvBase3D::setLocalRotationZ, &ZrvBase3D::setScaleX,  &ZrvBase3D::setScaleY,
                            &ZrvBase3D::setScaleZ,     &ZrvBase3D::setTranslateX, &ZrvBase3D::setTranslateY,
                            &ZrvBase3D::setTranslateZ, &ZrvBase3D::setAxisX,       &ZrvBase3D::setAxisY,
                            &ZrvBase3D::setAxisZ};
  const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  auto object = make();
  // The starting values differ from the defaults, so a setter that reset the transform instead of
  // leaving it would be noticed.
  object->setPosition({1, 2, 3});
  object->setRotation({10, 20, 30});
  object->setScale({2, 2, 2});
  object->setAxisX(5);
  const Ogre::SceneNode& node = *object->getNode();
  // Read after the whole setup, including the pivot change, so the comparison covers only what the
  // refused values do.
  const Ogre::Vector3 position = node.getPosition();
  const Ogre::Quaternion orientation = node.getOrientation();
  // Each of the 18 setters is given all three values, 54 calls in all, with no reset in between.
  for (const Setter setter : setters) {
    for (const float value : values) (object.get()->*setter)(value);
  }
  // One bad component refuses the whole vector; if the finite ones were taken, the zeros beside it
  // would show in the checks below.
  object->setPosition({values[0], 0, 0});
  object->setRotation({0, values[1], 0});
  object->setScale({0, 0, values[2]});
  EXPECT_EQ(node.getPosition(), position);
  EXPECT_EQ(node.getOrientation(), orientation);
  EXPECT_EQ(node.getScale(), Ogre::Vector3(2, 2, 2));
  EXPECT_EQ(object->getScale(), Ogre::Vector3(2, 2, 2));
  expectNear(object->getRotation(), {10, 20, 30}, 1e-3f);
  EXPECT_EQ(object->getTranslateX(), 0.0f);
  EXPECT_EQ(object->getAxisX(), 5.0f);
  EXPECT_EQ(object->getAxisY(), 0.0f);
}

TEST_F(TransformTest, orientationComponentsCombineWithTheOnesLastGiven) {
  auto object = make();
  // With x, y and z still 0 the quaternion has zero length and is refused, yet the 0 for w is
  // remembered.
  object->setOrientationW(0);
  EXPECT_EQ(object->getOrientation(), Ogre::Quaternion::IDENTITY) << "all zero: nothing changes";
  // Combines with the remembered w of 0 to a half turn about y; a w of 1 would have made it a
  // quarter turn.
  object->setOrientationY(1);
  EXPECT_TRUE(sameTurn(object->getOrientation(), Ogre::Quaternion(0, 0, 1, 0)));
  // 180 and -180 are the same turn, so either sign is accepted.
  EXPECT_NEAR(std::abs(object->getRotationY()), 180, 0.01);
}

TEST_F(TransformTest, applyWorldTransformReadsTheAnglesBackWithTheDocumentsConvention) {
  auto object = make();
  object->applyWorldTransform({4, 5, 6}, composedZyx({0, 45, 30}));
  expectNear(object->getRotation(), {0, 45, 30}, 0.01f);
  EXPECT_EQ(object->getPosition(), Ogre::Vector3(4, 5, 6));
}

TEST_F(TransformTest, onlyTheComponentOrientationSettersTurnTheBody) {
  const Ogre::Quaternion turn = composedZyx({0, 45, 30});
  struct Case {
    const char* form;
    std::function<void(ZrvBase3D&)> set;
    bool turnsBody;
  };
  // The first two forms go through the component overload, which also turns the body; the other
  // three end in applyOrientation and stop at the node.
  const Case cases[] = {
      {"four numbers", [&](ZrvBase3D& o) { o.setOrientation(turn.x, turn.y, turn.z, turn.w); }, true},
      {"one component", [](ZrvBase3D& o) { o.setOrientationY(1); }, true},
      {"quaternion", [&](ZrvBase3D& o) { o.setOrientation(turn); }, false},
      {"text",
       [&](ZrvBase3D& o) {
         o.setOrientationStr(std::to_string(turn.w) + "," + std::to_string(turn.x) + "," + std::to_string(turn.y) +
                             "," + std::to_string(turn.z));
       },
       false},
      {"world transform", [&](ZrvBase3D& o) { o.applyWorldTransform(Ogre::Vector3(1, 2, 3), turn); }, false},
  };
  for (const Case& c : cases) {
    OwnedBody body;
    auto object = make();
    object->setRigidBody(&body.body);
    c.set(*object);
    // Checked first because, with a node left at the identity, the comparisons with the body below
    // would prove nothing.
    EXPECT_FALSE(sameTurn(object->getOrientation(), Ogre::Quaternion::IDENTITY)) << c.form << ": the node turns";
    const btQuaternion held = body.body.getWorldTransform().getRotation();
    const Ogre::Quaternion bodyTurn(held.w(), held.x(), held.y(), held.z());
    EXPECT_EQ(sameTurn(bodyTurn, object->getOrientation()), c.turnsBody) << c.form;
    // Beyond differing from the node, a body that should not turn must still be at the identity.
    EXPECT_EQ(sameTurn(bodyTurn, Ogre::Quaternion::IDENTITY), !c.turnsBody) << c.form;
  }
}

TEST_F(TransformTest, scaleAxisSettersRefuseZeroButSetScaleKeepsIt) {
  auto object = make();
  object->setScaleX(0);
  EXPECT_FLOAT_EQ(object->getScaleX(), 0.001f);
  EXPECT_FLOAT_EQ(object->getNode()->getScale().x, 0.001f);
  object->setScale({0, 1, 1});
  EXPECT_EQ(object->getScale(), Ogre::Vector3(0, 1, 1));
  EXPECT_EQ(object->getNode()->getScale(), Ogre::Vector3(0, 1, 1));
  // The node receives all three scale members, so the zero that setScale stored for x goes through
  // again; only the axis being set has its zero replaced.
  object->setScaleZ(3);
  EXPECT_EQ(object->getNode()->getScale(), Ogre::Vector3(0, 1, 3));
}

TEST_F(TransformTest, translateIsAnOffsetInEditModeAndAMoveWhileRunning) {
  auto object = make();
  object->setRotation({0, 90, 0});
  object->setScale({2, 1, 1});
  object->setTranslateX(5);
  // The second 5 equals the stored offset, so its delta is 0 and the object stays at 10 units.
  object->setTranslateX(5);
  // 5 × scale 2 along the object's own x, which points along world -z.
  expectNear(object->getPosition(), {0, 0, -10}, 1e-4f, "edit mode");
  // The difference is 3 - 5 = -2, times scale 2 gives -4, which takes z from -10 back to -6.
  object->setTranslateX(3);
  expectNear(object->getPosition(), {0, 0, -6}, 1e-4f, "back by the difference");

  play();
  auto running = make();
  running->setTranslateY(5);
  running->setTranslateY(5);
  expectNear(running->getPosition(), {0, 10, 0}, 1e-4f, "running");
  // The member keeps the last value given, not the 10 units travelled.
  EXPECT_FLOAT_EQ(running->getTranslateY(), 5);
}

TEST_F(TransformTest, translateTakesTheBodyToTheNodesWorldPosition) {
  OwnedBody body;
  auto object = underTurnedGroup(body);
  object->setScale({2, 1, 1});
  struct Step {
    const char* what;
    void (TestSceneObject::*set)(float);
    float value;
    Ogre::Vector3 world;
  };
  // The steps build on each other. Own x runs along world -z, so x 5 at scale 2 gives z -10; own z
  // runs along world x, so z 4 gives x 104; x 3 then returns 4 units to z -6.
  const Step edits[] = {
      {"x 5 (scale 2)", &TestSceneObject::setTranslateX, 5, {100, 0, -10}},
      {"y 3", &TestSceneObject::setTranslateY, 3, {100, 3, -10}},
      {"z 4", &TestSceneObject::setTranslateZ, 4, {104, 3, -10}},
      {"x 3: back by the difference", &TestSceneObject::setTranslateX, 3, {104, 3, -6}},
  };
  for (const Step& step : edits) {
    (object.get()->*step.set)(step.value);
    expectNear(body.origin(), step.world, 1e-3f, std::string("edit mode, ") + step.what);
    expectNear(body.origin(), object->getNode()->_getDerivedPosition(), 1e-3f, step.what);
  }

  play();
  // The stored offset is already 4, which in edit mode would move nothing; running, it adds
  // another 4 along world x, from 104 to 108.
  object->setTranslateZ(4);
  expectNear(body.origin(), {108, 3, -6}, 1e-3f, "running: z 4 moves again");
  object->setTranslateY(-3);
  expectNear(body.origin(), {108, 0, -6}, 1e-3f, "running: y -3");
  expectNear(body.origin(), object->getNode()->_getDerivedPosition(), 1e-3f, "running");
}

TEST_F(TransformTest, positionSettersMoveTheBodyToTheWorldPosition) {
  OwnedBody body;
  auto object = underTurnedGroup(body);
  // Local z 10 points along world x under the turned group, so the body belongs at 100 + 10.
  object->setPosition({0, 0, 10});
  updateGraph();
  expectNear(body.origin(), object->getNode()->_getDerivedPosition(), 1e-3f, "setPosition");
  expectNear(body.origin(), {110, 0, 0}, 1e-3f);
  object->setY(4);
  expectNear(body.origin(), {110, 4, 0}, 1e-3f, "setY");
  // The graph is not updated after the group moves, so the body reaches x 60 only if the world
  // position is worked out from the parents' present values and not from last frame's.
  group->setX(50);
  object->setX(0);
  expectNear(body.origin(), {60, 4, 0}, 1e-3f, "a parent moved since the last frame");
}

TEST_F(TransformTest, boundsCentreShiftTakesTheCentreThroughTheNodesTurnAndScale) {
  // A mesh whose bounds are centred on (1, 0, 0) of its own space.
  Ogre::MeshPtr offCentre = Ogre::MeshManager::getSingleton().createManual("offCentre", Ogre::RGN_DEFAULT);
  offCentre->_setBounds(Ogre::AxisAlignedBox({0, -1, -1}, {2, 1, 1}));
  OwnedBody body;
  auto object = place("box", {10, 0, 0});
  object->giveEntity("offCentre");
  object->setRotation({0, 90, 0});
  object->setScale({2, 2, 2});
  object->setRigidBody(&body.body);
  // Set again now that the body is attached, so that the body too starts from (10, 0, 0).
  object->setPosition({10, 0, 0});

  object->applyBoundsCenterShift();
  updateGraph();
  // The mesh's centre now sits where the node stood.
  const Ogre::Vector3 centre = object->getNode()->convertLocalToWorldPosition({1, 0, 0});
  expectNear(centre, {10, 0, 0}, 1e-4f);
  // The centre is 1 unit along own x, doubled by the scale and turned to world -z, so taking it
  // away moves node and body by +2 in z.
  expectNear(object->getPosition(), {10, 0, 2}, 1e-4f);
  expectNear(body.origin(), {10, 0, 2}, 1e-4f);

  object->setPosition({10, 0, 0});
  object->applyBoundsCenterShift();
  EXPECT_EQ(object->getPosition(), Ogre::Vector3(10, 0, 0)) << "once per object";
  // The object is cleared before its mesh leaves the manager, where a manually created mesh would
  // otherwise stay registered under this name.
  object->clear();
  Ogre::MeshManager::getSingleton().remove(offCentre);
}

TEST_F(TransformTest, boundsCentredOnTheOriginShiftNothing) {
  OwnedBody body;
  auto object = place("box", {3, 0, 0});
  object->giveEntity();
  object->setRigidBody(&body.body);
  object->applyBoundsCenterShift();
  EXPECT_EQ(object->getPosition(), Ogre::Vector3(3, 0, 0));
}

TEST_F(TransformTest, aClearedObjectKeepsItsTransformInItsMembers) {
  auto target = place("target", {0, 0, 10});
  auto object = place("box", {1, 2, 3});
  object->giveEntity();
  object->setAxisX(2);
  object->clear();
  // An assertion rather than an expectation: the rest of the test means nothing if a node is still
  // there.
  ASSERT_EQ(object->getNode(), nullptr);

  // Position has no member to fall back on, so these values are dropped and the getters read zero.
  object->setPosition({4, 5, 6});
  object->setX(1);
  object->setY(1);
  object->setZ(1);
  EXPECT_EQ(object->getPosition(), Ogre::Vector3::ZERO);
  EXPECT_EQ(object->getGizmoWorldPosition(), Ogre::Vector3::ZERO);

  // Rotation survives without a node: the angles stay in the members and getOrientation returns
  // the quaternion built from them.
  object->setRotation({10, 20, 30});
  expectNear(object->getRotation(), {10, 20, 30}, 1e-4f);
  EXPECT_TRUE(sameTurn(object->getOrientation(), composedZyx({10, 20, 30})));
  object->setRotationX(15);
  // With no node the local setter replaces the y angle outright, giving (15, 25, 30) together with
  // the x set just before.
  object->setLocalRotationY(25);
  expectNear(object->getRotation(), {15, 25, 30}, 1e-4f);
  object->setOrientation(composedZyx({0, 45, 30}));
  expectNear(object->getRotation(), {0, 45, 30}, 0.01f);
  object->setOrientationStr("0,0,1,0");
  EXPECT_TRUE(sameTurn(object->getOrientation(), Ogre::Quaternion(0, 0, 1, 0)));
  object->setOrientation(0, 0, 0, 1);
  // Joins z 1 with the remembered w of 1. The length is √2, so both become 0.707107, a quarter
  // turn about z.
  object->setOrientationZ(1);
  EXPECT_EQ(object->getOrientationStr(), "0.707107,0.000000,0.000000,0.707107");
  // There is no node to read, so this only rebuilds the quaternion from the members; the two calls
  // after it return at once.
  object->updateRotation();
  object->applyWorldTransform({1, 1, 1}, Ogre::Quaternion::IDENTITY);
  object->applyRenderPose({1, 1, 1}, Ogre::Quaternion::IDENTITY, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);

  object->setScale({2, 3, 4});
  object->setScaleX(5);
  EXPECT_EQ(object->getScale(), Ogre::Vector3(5, 3, 4));
  object->setTranslateZ(7);
  // The value is stored before the node is looked for, so it is kept although nothing moves.
  EXPECT_FLOAT_EQ(object->getTranslateZ(), 7);
  object->setAxisY(3);
  EXPECT_FLOAT_EQ(object->getAxisY(), 3);
  EXPECT_EQ(object->ensureAxisNode(), nullptr);
  EXPECT_EQ(object->computeAxisPivotWorldOffset(), Ogre::Vector3::ZERO);
  object->finalizeAxisPivot();
  object->destroyAxisNode();
  object->applyBoundsCenterShift();
  object->RotateTowards("target", 0, 0, 0, 1, 1, 1, 1);
  // Still the quarter turn set above, so none of the calls in between changed the orientation.
  EXPECT_NEAR(object->getNumericProp("orientationW"), 0.707107, 1e-5);
  object->setNumericProp("x", 3);
  EXPECT_EQ(object->getVisualNode(), nullptr);
}
