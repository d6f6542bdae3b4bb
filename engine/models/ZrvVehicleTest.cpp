// Vehicles built from a model's children: the build and its refusals, the
// ray caster, driving under keys and scripts, transforms and tear-down.
#include "engine/core/DocumentPlayFixture.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/models/ModelFixtures.h"
#include "engine/models/ZrvSubModel.h"
#include "engine/models/ZrvVehicle.h"
#include "engine/models/ZrvVehicleRaycaster.h"
#include "engine/multiplayer/ZrvMultiplayer.h"
#include "engine/scene/OfferedMembersProbe.h"

#include <OgreEntity.h>
#include <OgreSceneNode.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using V = Ogre::Vector3;

// The car: a body 200 x 80 x 400 at (0, 20, 0) and four wheels below it.
const std::vector<ModelFixtures::ObjPart>& kCar = ModelFixtures::carParts();

// The up axis within this many degrees of the world's.
float tiltDegrees(const Ogre::Quaternion& orientation) {
  // Rounding can push the product slightly past 1, where acos would give NaN.
  const float cosine = std::clamp((orientation * V::UNIT_Y).dotProduct(V::UNIT_Y), -1.0f, 1.0f);
  return std::acos(cosine) * 57.29578f;
}

// Offers two ways to a car. makeVehicle puts the objects together in code and leaves the build to
// the test's own setCollision call, while playCar writes a document, plays it and returns the
// vehicle found in the running game.
class VehicleTest : public DocumentPlayTest {
 protected:
  void SetUp() override {
    DocumentPlayTest::SetUp();
    // The model is written to the temporary folder first and the folder is then made known to
    // Ogre, so that "car.obj" can be found by its bare name.
    ModelFixtures::writeText(folder / "car.obj", ModelFixtures::objParts(kCar));
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(folder.path().string(), "FileSystem", "General");
  }
  void TearDown() override {
    // The order matters: the game stops first, the objects are cleared while the engine still
    // exists, and only then do the resource folder and the base fixture go.
    if (engine && engine->isRunning()) stopGame();
    for (auto& object : made) object->clear();
    made.clear();
    Ogre::ResourceGroupManager::getSingleton().removeResourceLocation(folder.path().string(), "General");
    DocumentPlayTest::TearDown();
  }

  // A vehicle named "car" at `position` with the car's parts as children,
  // made in code while the game state is as the test set it.
  ZrvVehicle& makeVehicle(const V& position = V(0, 100, 0), int children = 5, bool withFile = true) {
    auto vehicle = std::make_shared<ZrvVehicle>();
    vehicle->setName("car");
    if (withFile) vehicle->setFileName("car.obj");
    vehicle->init();
    vehicle->addToScene(nullptr);
    // Children are placed relative to this node, so a body part at height 20 under a vehicle at
    // 100 stands at 120 in the world.
    vehicle->getNode()->setPosition(position);
    made.push_back(vehicle);
    // Takes the first `children` parts of the car: part 0 is the body and parts 1 to 4 are the
    // wheels, so a count of 1 gives a body without wheels.
    for (int index = 0; index < children; ++index) addChild(*vehicle, index, kCar[static_cast<size_t>(index)].centre);
    return *vehicle;
  }
  ZrvSubModel& addChild(ZrvVehicle& vehicle, int part, const V& at, int xmlId = -1) {
    auto child = std::make_shared<ZrvSubModel>();
    child->setName(kCar[static_cast<size_t>(part)].name);
    // By default the ids rise with the part number, which keeps the children in the order that the
    // vehicle's default indices expect. A test passes its own id to change that order.
    child->setXmlId(xmlId >= 0 ? xmlId : 100 + part);
    child->setSubModelNumber(part);
    child->setFileName("car.obj");
    child->init();
    child->addToScene(vehicle.getNode());
    child->setPosition(at);
    made.push_back(child);
    return *child;
  }
  // Only for a vehicle that has been built: it needs a rigid body, and the cast relies on its
  // shape being a box.
  static btVector3 halfExtents(const ZrvVehicle& vehicle) {
    return static_cast<const btBoxShape*>(vehicle.getRigidBody()->getCollisionShape())->getHalfExtentsWithMargin();
  }
  // The key stays down over the following frames until it is let go by a second call with false.
  void hold(const char* key, bool down) {
    auto keyboard = engine->getKeyboard();
    keyboard->setKeyDown(keyboard->getKeyCode(key), down);
  }
  // The whole car as a document: a vehicle of the file with its five parts
  // as children, above a static ground box.
  std::string carDocument(const std::string& vehicleAttributes) {
    // The ground is 100 high and centred at -50, so its top lies at y 0 and the car starts above
    // it.
    std::string body = R"(<Cube name="Ground" y="-50" width="20000" height="100" depth="20000" collision="1" static="1"/>)"
                       R"(<Vehicle name="car" fileName="car.obj" y="70" collision="1" )" +
                       vehicleAttributes + ">";
    // The parts are written in kCar's order, so the number in subModelNumber matches both the mesh
    // part and the child's place.
    for (size_t index = 0; index < kCar.size(); ++index) {
      const V& at = kCar[index].centre;
      body += "<SubModel name=\"" + kCar[index].name + "\" fileName=\"car.obj\" subModelNumber=\"" +
              std::to_string(index) + "\" x=\"" + std::to_string(at.x) + "\" y=\"" + std::to_string(at.y) +
              "\" z=\"" + std::to_string(at.z) + "\"/>";
    }
    return body + "</Vehicle>";
  }
  // As playDocument, waiting longer for the program to load on a busy
  // machine.
  ZrvVehicle* playCar(const std::string& vehicleAttributes) {
    store->clear();
    // The checks here are EXPECT rather than ASSERT because an ASSERT can only be used in a
    // function that returns void.
    EXPECT_TRUE(store->addSourceFile("<Quillmoor3D>" + carDocument(vehicleAttributes) + "</Quillmoor3D>"));
    ::testing::internal::CaptureStdout();
    engine->play();
    EXPECT_TRUE(framesUntilLoaded()) << "the game did not load";
    // What the game printed while loading is taken from the capture and kept for the checks that
    // read the output afterwards.
    printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(engine->getPlayStatus(), Playing);
    EXPECT_EQ(luaErrors(), std::vector<std::string>{});
    // Null when no object is called "car" or when it is not a vehicle, so each caller asserts on
    // the result first.
    return dynamic_cast<ZrvVehicle*>(engine->getModelByName("car"));
  }
  // Scripts reach objects by id, so this looks up the id that the stored document holds for a
  // part's name. The result is empty when no node has that name.
  std::string idOf(const std::string& name) {
    return store->getMainSourceFile()
        ->find_node([&](const pugi::xml_node& node) { return name == node.attribute("name").value(); })
        .attribute("id")
        .value();
  }
  void frames(int count) {
    for (int index = 0; index < count; ++index) frame();
  }

  TempDir folder;
  // Keeps the objects made in code alive for as long as the test runs; TearDown clears each one
  // before letting it go.
  std::vector<std::shared_ptr<ZrvBase3D>> made;
};

}  // namespace

TEST_F(VehicleTest, buildsThatCannotProceedLogOneAbortLineAndBuildNothing) {
  struct Case {
    int children;
    int carBody;
    bool withFile;
    const char* line;
  };
  // Each row breaks one precondition: no children at all, an index below the range, an index one
  // past the last child, and a vehicle without a model file.
  const Case cases[] = {
      {0, 0, true, "[ZrvVehicle build] 'car' ABORT: carBody index 0 out of range (have 0 children)"},
      {5, -1, true, "[ZrvVehicle build] 'car' ABORT: carBody index -1 out of range (have 5 children)"},
      {5, 5, true, "[ZrvVehicle build] 'car' ABORT: carBody index 5 out of range (have 5 children)"},
      {5, 0, false, "[ZrvVehicle build] 'car' ABORT: missing entity "},
  };
  for (const Case& item : cases) {
    ZrvVehicle& vehicle = makeVehicle(V(0, 100, 0), item.children, item.withFile);
    vehicle.setCarBody(item.carBody);
    // Counting the lines before the build is tried lets the check below demand exactly one new
    // line, not merely that the message is somewhere in the log.
    const auto before = ogre.log().lines().size();
    vehicle.setCollision(1);
    const auto lines = ogre.log().lines();
    ASSERT_EQ(lines.size(), before + 1) << item.line;
    EXPECT_NE(lines.back().find(item.line), std::string::npos) << lines.back();
    if (!item.withFile) {
      EXPECT_EQ(lines.back().substr(lines.back().size() - 7), "entity ");
    }
    // A refused build must leave no half-made state: no raycast vehicle, no chassis and no
    // listener waiting for frames.
    EXPECT_EQ(vehicle.getRaycastVehicle(), nullptr);
    EXPECT_EQ(vehicle.getRigidBody(), nullptr);
    EXPECT_EQ(vehicle.getFrameListenerId(), -1);
    for (auto& object : made) object->clear();
    made.clear();
  }
}

TEST_F(VehicleTest, chassisAndWheelsAreShapedFromTheChildren) {
  ZrvVehicle& vehicle = makeVehicle();
  vehicle.setCollision(1);
  ASSERT_NE(vehicle.getRaycastVehicle(), nullptr);
  // Half of the body's 200 x 80 x 400.
  const btVector3 half = halfExtents(vehicle);
  EXPECT_NEAR(half.x(), 100, 1e-3);
  EXPECT_NEAR(half.y(), 40, 1e-3);
  EXPECT_NEAR(half.z(), 200, 1e-3);
  const btVector3 origin = vehicle.getRigidBody()->getWorldTransform().getOrigin();
  // The vehicle's height of 100 plus the body's offset of 20: the chassis is centred on the car
  // body, not on the vehicle's node.
  EXPECT_NEAR(origin.y(), 120, 1e-3);
  EXPECT_FLOAT_EQ(vehicle.getRigidBody()->getInvMass(), 1.0f / ZrvVehicle::kChassisMass);
  const btRaycastVehicle& bullet = *vehicle.getRaycastVehicle();
  ASSERT_EQ(bullet.getNumWheels(), 4);
  const btWheelInfo& frontLeft = bullet.getWheelInfo(0);
  EXPECT_NEAR(frontLeft.m_chassisConnectionPointCS.x(), 90, 1e-3);
  // The wheel is 30 below the body's centre, at -10 against 20. The connection point lies that
  // same distance above the wheel, at -30 + 30 = 0, and the 30 is the rest length.
  EXPECT_NEAR(frontLeft.m_chassisConnectionPointCS.y(), 0, 1e-3);
  EXPECT_NEAR(frontLeft.m_chassisConnectionPointCS.z(), 150, 1e-3);
  EXPECT_NEAR(frontLeft.m_suspensionRestLength1, 30, 1e-3);
  EXPECT_TRUE(frontLeft.m_bIsFrontWheel);
  EXPECT_FALSE(bullet.getWheelInfo(2).m_bIsFrontWheel);
  EXPECT_FLOAT_EQ(frontLeft.m_wheelsRadius, 50);
  EXPECT_EQ(vehicle.getWheelObject(3), engine->getModelByName("RearRight"));
  // Built in edit mode: the car body stays under the vehicle.
  EXPECT_EQ(vehicle.getDetachedCarBody(), nullptr);
}

TEST_F(VehicleTest, wheelGeometryFollowsPositionScaleAndSettings) {
  struct Case {
    const char* what;
    V wheelAt;
    V scale;
    float radius;
    float restLength;
    float damping;
    V connection;
    float expectedRest;
    float expectedRadius;
  };
  // In the first row the wheel is at 30 and the body at 20, a difference of 10. The rest length is
  // therefore 10 and the connection point is 10 + 10 = 20. In the second, a radius of 50 times the
  // largest scale of 3 gives 150.
  const Case cases[] = {
      {"wheel 10 above the body", V(90, 30, 150), V(1, 1, 1), 0, 0, 0.85f, V(90, 20, 150), 10, 50},
      {"radius 0 becomes 50, scaled by the largest axis", V(90, -10, 150), V(2, 1, 3), 0, 0, 0.85f,
       V(180, 0, 450), 30, 150},
      {"a radius scaled below 1 becomes 1", V(90, -10, 150), V(1, 1, 1), 0.25f, 0, 0.85f, V(90, 0, 150), 30, 1},
      {"one rest length for every wheel", V(90, -10, 150), V(1, 1, 1), 20, 12, 0.85f, V(90, 0, 150), 12, 20},
      {"tuning damping never reaches the wheels", V(90, -10, 150), V(1, 1, 1), 20, 0, 0.2f, V(90, 0, 150), 30, 20},
  };
  for (const Case& item : cases) {
    // Only the car body is made here, since the wheel follows with a position of its own for each
    // row.
    ZrvVehicle& vehicle = makeVehicle(V(0, 100, 0), 1);
    vehicle.getNode()->setScale(item.scale);
    addChild(vehicle, 1, item.wheelAt);
    vehicle.setFrontLeftWheelRadius(item.radius);
    vehicle.setWheelsSuspensionRestLength1(item.restLength);
    vehicle.setTurningSuspensionDamping(item.damping);
    // Scale, radius, rest length and damping are all set before this call, because this is where
    // the vehicle is built from them.
    vehicle.setCollision(1);
    ASSERT_NE(vehicle.getRaycastVehicle(), nullptr) << item.what;
    const btWheelInfo& wheel = vehicle.getRaycastVehicle()->getWheelInfo(0);
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(wheel.m_chassisConnectionPointCS[axis], item.connection[axis], 1e-3) << item.what << axis;
    }
    EXPECT_NEAR(wheel.m_suspensionRestLength1, item.expectedRest, 1e-3) << item.what;
    EXPECT_NEAR(wheel.m_wheelsRadius, item.expectedRadius, 1e-3) << item.what;
    EXPECT_FLOAT_EQ(wheel.m_wheelsDampingCompression, 4.5f) << item.what;
    EXPECT_FLOAT_EQ(wheel.m_wheelsDampingRelaxation, 4.5f) << item.what;
    // Indices 2..4 name no child: wheels at the car body's height, no object.
    EXPECT_EQ(vehicle.getWheelObject(1), nullptr);
    // Height 0 relative to the car body is what a wheel gets when its index finds no child.
    EXPECT_NEAR(vehicle.getRaycastVehicle()->getWheelInfo(1).m_chassisConnectionPointCS.y(), 0, 1e-3);
    // Clears this row's car before the next one is made, so that two objects named "car" never
    // stand in the scene together.
    for (auto& object : made) object->clear();
    made.clear();
  }
}

TEST_F(VehicleTest, childrenAreTakenByXmlIdAndGrandchildrenNever) {
  ZrvVehicle& vehicle = makeVehicle(V(0, 100, 0), 0);
  // The wheel is added first but has the higher id, 7 against the body's 3. Taken by id, the body
  // comes first and becomes child 0.
  addChild(vehicle, 1, V(90, -10, 150), 7);
  ZrvSubModel& body = addChild(vehicle, 0, V(0, 20, 0), 3);
  auto grandchild = std::make_shared<ZrvSubModel>();
  // Id 1 is lower than both children's, so this object would take the car body's place if
  // grandchildren were counted.
  grandchild->setXmlId(1);
  grandchild->setSubModelNumber(2);
  grandchild->setFileName("car.obj");
  grandchild->init();
  grandchild->addToScene(body.getNode());
  made.push_back(grandchild);
  vehicle.setCollision(1);
  ASSERT_NE(vehicle.getRaycastVehicle(), nullptr);
  // A half width of 100 belongs to the body's mesh, which shows that the child with id 3 was taken
  // as the car body.
  EXPECT_NEAR(halfExtents(vehicle).x(), 100, 1e-3);
  EXPECT_EQ(vehicle.getWheelObject(0), engine->getModelByName("FrontLeft"));
  EXPECT_EQ(vehicle.getWheelObject(1), nullptr);
}

TEST_F(VehicleTest, castRayAgreesWithBulletOnRotatedScaledBoxes) {
  btDynamicsWorld* world = engine->getBulletWorld();
  // The fixed seed makes every run test the same boxes and the same rays, so a failure can be
  // repeated.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(-1, 1);
  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  for (int index = 0; index < 8; ++index) {
    // The half sizes range from 20 to 50, 5 to 45 and 10 to 50. The scaling on the next statement
    // stretches two of the axes unevenly, up to double.
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(20 + 30 * std::fabs(unit(random)),
                                                            5 + 40 * std::fabs(unit(random)), 30 + 20 * unit(random))));
    shapes.back()->setLocalScaling(btVector3(1 + std::fabs(unit(random)), 1, 1 + std::fabs(unit(random))));
    btTransform transform;
    transform.setIdentity();
    transform.setOrigin(btVector3(300 * unit(random), 300 * unit(random), 300 * unit(random)));
    // Adding 2 keeps the axis's last component between 1 and 3, so the vector can never be too
    // short to normalise.
    transform.setRotation(btQuaternion(btVector3(unit(random), unit(random), unit(random) + 2).normalized(),
                                       3 * unit(random)));
    bodies.push_back(std::make_unique<btRigidBody>(0, nullptr, shapes.back().get()));
    // Set before the body joins the world, so that its broadphase box is worked out for this
    // place. castRay culls by that box.
    bodies.back()->setWorldTransform(transform);
    world->addRigidBody(bodies.back().get());
  }
  // With no chassis given, none of the boxes is left out.
  ZrvVehicleRaycaster raycaster(world, nullptr);
  int hits = 0;
  int strays = 0;
  for (int ray = 0; ray < 1000; ++ray) {
    const btVector3 from(400 * unit(random), 400 * unit(random), 400 * unit(random));
    const btVector3 to(400 * unit(random), 400 * unit(random), 400 * unit(random));
    bool inside = false;
    for (auto& body : bodies) {
      btVector3 local = body->getWorldTransform().inverse() * from;
      const btVector3 half = static_cast<btBoxShape*>(body->getCollisionShape())->getHalfExtentsWithMargin();
      // Uses the same half extents as the ray caster, margin included, so that both agree on what
      // counts as inside.
      inside |= std::fabs(local.x()) <= half.x() && std::fabs(local.y()) <= half.y() && std::fabs(local.z()) <= half.z();
    }
    // A ray that starts in a box passes through it in castRay by design, so such rays cannot be
    // compared with Bullet's answer.
    if (inside) continue;
    btCollisionWorld::ClosestRayResultCallback expected(from, to);
    world->rayTest(from, to, expected);
    btVehicleRaycaster::btVehicleRaycasterResult result;
    void* struck = raycaster.castRay(from, to, result);
    // The two may disagree in one direction only: Bullet may report a hit that castRay does not,
    // but never the other way round.
    if ((struck != nullptr) != expected.hasHit()) {
      // Bullet's convex ray test strays near a box's edges: its hit point
      // must then lie off the box by more than the tolerance.
      ASSERT_TRUE(expected.hasHit()) << ray;
      const btCollisionObject& object = *expected.m_collisionObject;
      const btVector3 local = object.getWorldTransform().inverse() * expected.m_hitPointWorld;
      const btVector3 half = static_cast<const btBoxShape*>(object.getCollisionShape())->getHalfExtentsWithMargin();
      const btVector3 outside = (local.absolute() - half).absolute();
      EXPECT_GT(outside.maxAxis() >= 0 ? outside[outside.maxAxis()] : 0, 1e-3 * (to - from).length()) << ray;
      ++strays;
      continue;
    }
    if (!struck) continue;
    ++hits;
    EXPECT_EQ(struck, expected.m_collisionObject) << ray;
    EXPECT_NEAR(result.m_distFraction, expected.m_closestHitFraction, 1e-3) << ray;
    // Bullet's normal, found by its convex caster, strays near edges too.
    if ((result.m_hitNormalInWorld - expected.m_hitNormalWorld.normalized()).length() >= 1e-3) ++strays;
  }
  // Guards the comparison itself: if nearly all rays missed, the checks in the loop would pass
  // without having tested much.
  EXPECT_GT(hits, 50);
  // A few differences near edges are tolerated, but twenty would point to a real disagreement.
  EXPECT_LT(strays, 20);
  // The world holds plain pointers, so the bodies must leave it before the vectors destroy them.
  for (auto& body : bodies) world->removeRigidBody(body.get());
}

TEST_F(VehicleTest, castRayIgnoresChassisGhostsNoContactBodiesAndBoxesItStartsIn) {
  btDynamicsWorld* world = engine->getBulletWorld();
  btBoxShape box(btVector3(10, 10, 10));
  btRigidBody chassis(0, nullptr, &box);
  btRigidBody noContact(0, nullptr, &box);
  noContact.setCollisionFlags(noContact.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  btCollisionObject ghost;
  ghost.setCollisionShape(&box);
  btRigidBody around(0, nullptr, &box);
  btTransform at;
  at.setIdentity();
  at.setOrigin(btVector3(0, 0, 0));
  // All four objects share one box at the origin, so the ray would strike any of them equally and
  // only the rules of exclusion decide.
  for (btCollisionObject* object : {static_cast<btCollisionObject*>(&chassis), static_cast<btCollisionObject*>(&noContact),
                                    &ghost, static_cast<btCollisionObject*>(&around)}) {
    object->setWorldTransform(at);
    if (auto* body = btRigidBody::upcast(object)) world->addRigidBody(body);
    else world->addCollisionObject(object);
  }
  ZrvVehicleRaycaster raycaster(world, &chassis);
  btVehicleRaycaster::btVehicleRaycasterResult result;
  result.m_distFraction = -1;
  // With this body out, only the chassis, the body without contact response and the ghost are
  // left, and the ray must pass all three.
  world->removeRigidBody(&around);
  EXPECT_EQ(raycaster.castRay(btVector3(0, 50, 0), btVector3(0, -50, 0), result), nullptr);
  world->addRigidBody(&around);
  EXPECT_EQ(raycaster.castRay(btVector3(0, 50, 0), btVector3(0, -50, 0), result), &around);
  // The ray runs from 50 to -50 and meets the top face at 10: (50 - 10) / 100 = 0.4.
  EXPECT_NEAR(result.m_distFraction, 0.4f, 1e-4);
  EXPECT_NEAR(result.m_hitNormalInWorld.y(), 1, 1e-5);
  // Starting at 5 puts the ray inside the box, whose half extent is 10, so it goes through without
  // a hit.
  EXPECT_EQ(raycaster.castRay(btVector3(0, 5, 0), btVector3(0, -50, 0), result), nullptr);
  // The objects are local to the test and must leave the world before they go out of scope.
  world->removeRigidBody(&chassis);
  world->removeRigidBody(&noContact);
  world->removeRigidBody(&around);
  world->removeCollisionObject(&ghost);
}

TEST_F(VehicleTest, aWholeDocumentDrivesUnderTheDirectionKeys) {
  ZrvVehicle* car = playCar(R"(autoKeys="1")");
  ASSERT_NE(car, nullptr);
  ASSERT_NE(car->getRaycastVehicle(), nullptr) << "collision must be applied after the children";
  EXPECT_EQ(logCount("ABORT"), 0);
  ASSERT_NE(car->getEntity(), nullptr);
  // Only the parts are to be seen; the parent carries the same model file and would otherwise draw
  // the car twice.
  EXPECT_FALSE(car->getEntity()->isVisible()) << "the vehicle's own mesh stays hidden";
  ZrvBase3D* body = car->getDetachedCarBody();
  ASSERT_NE(body, nullptr);
  // Gives the car time to drop and come to rest on its suspension before the distance is measured.
  frames(30);
  const float startZ = body->getZ();
  hold("Up", true);
  frame();
  for (int index = 0; index < 4; ++index) {
    // One frame is enough, as the driving rule hands the force to every wheel in the same update
    // that reads the key.
    EXPECT_FLOAT_EQ(car->getRaycastVehicle()->getWheelInfo(index).m_engineForce, 350000) << index;
  }
  // With the single frame above this makes 120 frames under throttle.
  frames(119);
  EXPECT_GT(body->getZ() - startZ, 500);
  EXPECT_LT(tiltDegrees(body->getNode()->getOrientation()), 10);
  hold("Up", false);
  frame();
  EXPECT_FLOAT_EQ(car->getRaycastVehicle()->getWheelInfo(0).m_engineForce, 0);
  hold("Up", true);
  hold("Down", true);
  frame();
  // Both keys are down and backward wins, so the force is the full negative one rather than zero.
  EXPECT_FLOAT_EQ(car->getRaycastVehicle()->getWheelInfo(3).m_engineForce, -350000);
  hold("Up", false);
  hold("Down", false);
  hold("Space", true);
  frame();
  for (int index = 0; index < 4; ++index) {
    // The wheels get the same 15000 that the vehicle's braking field holds: unlike the engine
    // force, it is not scaled.
    EXPECT_FLOAT_EQ(car->getRaycastVehicle()->getWheelInfo(index).m_brake, 15000) << index;
  }
  hold("Space", false);
}

TEST_F(VehicleTest, steeringSettlesAndIsClamped) {
  ZrvVehicle* car = playCar(R"(autoKeys="1")");
  ASSERT_NE(car, nullptr);
  hold("Right", true);
  frames(120);
  // The resting point of adding 0.05 and multiplying by 0.9 in each frame: 0.5 * 0.9 = 0.45.
  EXPECT_NEAR(car->getVehicleSteering(), 0.45f, 1e-3);
  EXPECT_FLOAT_EQ(car->getRaycastVehicle()->getSteeringValue(1), car->getVehicleSteering());
  car->setSteeringAmount(0.1f);
  frames(30);
  // With 0.1 a frame the steering would settle at 0.9, so the limit of 0.5235988 (30 degrees in
  // radians) holds it instead.
  EXPECT_FLOAT_EQ(car->getVehicleSteering(), 0.5235988f);
  hold("Left", true);
  frame();
  // The two keys add and subtract the same amount, which leaves only the decay of that frame.
  EXPECT_NEAR(car->getVehicleSteering(), 0.5235988f * 0.9f, 1e-5) << "both held: the steering decays";
  hold("Right", false);
  hold("Left", false);
}

TEST_F(VehicleTest, leftAndRightTurnTheCarByOppositeYaws) {
  ZrvVehicle* car = playCar(R"(autoKeys="1")");
  ASSERT_NE(car, nullptr);
  float yaws[2];
  const char* keys[2] = {"Left", "Right"};
  for (int side = 0; side < 2; ++side) {
    // From rest at the start, facing +z.
    car->stopMotion();
    car->setOrientation(0, 0, 0, 1);
    car->setNumericProp("x", 0);
    car->setNumericProp("z", 0);
    // Lets the car settle again after it has been moved, before the keys go down.
    frames(30);
    hold("Up", true);
    hold(keys[side], true);
    frames(90);
    hold("Up", false);
    hold(keys[side], false);
    yaws[side] = car->getDetachedCarBody()->getNode()->getOrientation().getYaw().valueDegrees();
  }
  EXPECT_GT(std::fabs(yaws[0]), 5);
  // A negative product means that the two yaws have opposite signs, whichever side is positive.
  EXPECT_LT(yaws[0] * yaws[1], 0);
  // The turns come from a simulation, so they need to match only within a quarter of the first
  // one's size.
  EXPECT_NEAR(std::fabs(yaws[0]), std::fabs(yaws[1]), 0.25f * std::fabs(yaws[0]));
}

TEST_F(VehicleTest, aKeySetNamedInAnotherCaseMovesNothingButSpaceActs) {
  ZrvVehicle* car = playCar(R"(autoKeys="1" autoKeysMode="wasd keys")");
  ASSERT_NE(car, nullptr);
  // Holds a forward key of two modes, a steering key and Space, so that a wrong match with either
  // mode would show up in the values below.
  for (const char* key : {"W", "Up", "D", "Space"}) hold(key, true);
  frame();
  EXPECT_FLOAT_EQ(car->getEngineForce(), 0);
  EXPECT_FLOAT_EQ(car->getVehicleSteering(), 0);
  EXPECT_FLOAT_EQ(car->getBreakingForce(), 15000);
  for (const char* key : {"W", "Up", "D", "Space"}) hold(key, false);
}

TEST_F(VehicleTest, scriptsDriveAndReceivedVehiclesKeepTheirSteering) {
  ZrvVehicle* car = playCar(R"(autoKeys="0")");
  ASSERT_NE(car, nullptr);
  const std::string lua = "objects[" + std::to_string(car->getXmlId()) + "]";
  run(lua + ".vehicleSteering = 0.3");
  frame();
  // 0.3 * 0.9 held as a float; Lua prints it as a double, which shows the float's rounding.
  EXPECT_EQ(eval(lua + ".vehicleSteering"), "0.27000001072884");
  run(lua + ".autoKeys = 1");
  run(lua + ".multiPlayerReceive = 1");
  // autoKeys was set to 1 just before, so the 0 comes from switching receiving on.
  EXPECT_EQ(eval(lua + ".autoKeys"), "0");
  run(lua + ".vehicleSteering = 0.3");
  frame();
  // Exactly what was set: a receiving vehicle skips the decay.
  EXPECT_FLOAT_EQ(car->getVehicleSteering(), 0.3f);
  run(lua + ".multiPlayerReceive = 0");
  // Switching receiving off does not bring the keys back.
  EXPECT_EQ(car->getAutoKeys(), 0);

  const std::vector<std::string> names = car->getMultiplayerProps();
  // Three of the 16 names are the vehicle's own and come last; the other 13 are those of the base
  // class.
  ASSERT_EQ(names.size(), 16u);
  EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
            (std::vector<std::string>{"engineForce", "breakingForce", "vehicleSteering"}));
  car->setNumericProp("engineForce", 1234);
  EXPECT_DOUBLE_EQ(car->getNumericProp("engineForce"), 1234);
}

TEST_F(VehicleTest, whileDrivingLuaXIsTheCarBodyAndWritingItBackMovesNothing) {
  ZrvVehicle* car = playCar(R"(autoKeys="0")");
  ASSERT_NE(car, nullptr);
  car->setEngineForce(3500);
  frames(40);
  const std::string lua = "objects[" + std::to_string(car->getXmlId()) + "]";
  ZrvBase3D* body = car->getDetachedCarBody();
  ASSERT_NE(body, nullptr);
  // The synchronised property reads the vehicle's node, while Lua's y on the next statement reads
  // the car body.
  EXPECT_DOUBLE_EQ(car->getNumericProp("z"), car->getNode()->getPosition().z);
  EXPECT_NEAR(std::stod(eval(lua + ".y")), body->getNode()->getPosition().y, 1e-3);
  // The body sits 20 above the node, so a difference of more than 10 shows that the two values
  // really have different sources.
  EXPECT_GT(std::fabs(std::stod(eval(lua + ".y")) - car->getNumericProp("y")), 10);
  car->setEngineForce(0);
  const V before = body->getNode()->getPosition();
  const V nodeBefore = car->getNode()->getPosition();
  // Each axis is read and written back in turn. If the setter placed the node at the value read
  // from the body, the car would jump by the distance between them.
  run(lua + ".x = " + lua + ".x " + lua + ".y = " + lua + ".y " + lua + ".z = " + lua + ".z");
  EXPECT_LT((body->getNode()->getPosition() - before).length(), 1e-3);
  EXPECT_LT((car->getNode()->getPosition() - nodeBefore).length(), 1e-3);
  run(lua + ".x = " + lua + ".x + 100");
  EXPECT_NEAR(body->getNode()->getPosition().x, before.x + 100, 1e-2);
  frame();
  // The looser tolerance leaves room for the physics to move the car a little in the frame after
  // the jump.
  EXPECT_NEAR(body->getNode()->getPosition().x, before.x + 100, 1);
}

TEST_F(VehicleTest, settingRotationTurnsTheChassisAtOnceAndKeepsItsSpeed) {
  ZrvVehicle* car = playCar(R"(autoKeys="0")");
  ASSERT_NE(car, nullptr);
  frames(10);
  btRigidBody* chassis = car->getRigidBody();
  chassis->setLinearVelocity(btVector3(0, 0, 300));
  car->setRotationY(90);
  const btQuaternion turned = chassis->getWorldTransform().getRotation();
  // A turn by 90 degrees has the sine of half the angle, about 0.707, in its y component. The
  // absolute value is taken because a quaternion and its negative are the same rotation.
  EXPECT_NEAR(std::fabs(turned.y()), std::sin(Ogre::Math::PI / 4), 1e-3);
  EXPECT_NEAR(chassis->getLinearVelocity().z(), 300, 1e-3);

  // Quaternions far from unit length are normalised; all-zero changes nothing.
  car->setOrientation(0, 0, 0, 5);
  btTransform transform = chassis->getWorldTransform();
  // A row longer than 1 would mean that the 5 had gone into the chassis as a scale.
  EXPECT_NEAR(transform.getBasis().getRow(0).length(), 1, 1e-5);
  EXPECT_NEAR(transform.getRotation().w(), 1, 1e-5);
  car->setOrientation(0, 0, 0, 0);
  // The all-zero quaternion has no direction to normalise to, so the previous orientation has to
  // stay.
  EXPECT_NEAR(chassis->getWorldTransform().getRotation().w(), 1, 1e-5);
}

TEST_F(VehicleTest, aPlaceOrTurnThatIsNotFiniteLeavesTheCarAndItsChassis) {
  ZrvVehicle* car = playCar(R"(autoKeys="0")");
  ASSERT_NE(car, nullptr);
  frames(2);
  const V position = car->getNode()->getPosition();
  const Ogre::Quaternion orientation = car->getNode()->getOrientation();
  const btTransform chassis = car->getRigidBody()->getWorldTransform();
  using Setter = void (ZrvBase3D::*)(float);
  // The setters are called through base class pointers, which reach the vehicle's overrides as
  // virtual calls. Six setters and three values make 18 calls.
  for (const Setter setter : {&ZrvBase3D::setX, &ZrvBase3D::setY, &ZrvBase3D::setZ, &ZrvBase3D::setRotationX,
                              &ZrvBase3D::setRotationY, &ZrvBase3D::setRotationZ}) {
    for (const float value : {std::nanf(""), INFINITY, -INFINITY}) (car->*setter)(value);
  }
  // Compared exactly, without a tolerance, because a refused value must not change a single bit.
  EXPECT_EQ(car->getNode()->getPosition(), position);
  EXPECT_EQ(car->getNode()->getOrientation(), orientation);
  EXPECT_EQ(car->getRigidBody()->getWorldTransform().getOrigin(), chassis.getOrigin());
  EXPECT_EQ(car->getRigidBody()->getWorldTransform().getRotation(), chassis.getRotation());
}

TEST_F(VehicleTest, scaleStaticAndPolygonSettingsKeepTheChassisUntilTheNextBuild) {
  ZrvVehicle* car = playCar(R"(autoKeys="0")");
  ASSERT_NE(car, nullptr);
  frames(5);
  btRigidBody* chassis = car->getRigidBody();
  const std::string lua = "objects[" + std::to_string(car->getXmlId()) + "]";
  run(lua + ".scaleX = 2 " + lua + ".static = 1 " + lua + ".polygonCollision = 1");
  // The same pointer, so the chassis was kept and not rebuilt behind the test's back.
  EXPECT_EQ(car->getRigidBody(), chassis);
  EXPECT_TRUE(chassis->isInWorld());
  // The node takes the new scale at once, although the chassis keeps its old size.
  EXPECT_FLOAT_EQ(car->getNode()->getScale().x, 2);
  EXPECT_EQ(eval(lua + ".static"), "1");
  frames(5);
  // Static and polygon are set back first, then collision goes off and on, which builds the
  // vehicle anew from its present scale.
  run(lua + ".static = 0 " + lua + ".polygonCollision = 0 " + lua + ".collision = 0 " + lua + ".collision = 1");
  ASSERT_NE(car->getRigidBody(), nullptr);
  // The body's half width of 100 times the scale of 2.
  EXPECT_NEAR(halfExtents(*car).x(), 200, 1e-3);
}

TEST_F(VehicleTest, thePausedGameLeavesTheDrivingRuleAlone) {
  ZrvVehicle* car = playCar(R"(autoKeys="0")");
  ASSERT_NE(car, nullptr);
  car->setVehicleSteering(0.3f);
  engine->setGameState(true, true, Paused);
  frames(3);
  // Three paused frames without any decay; had the rule run, 0.3 would have dropped to about 0.22.
  EXPECT_FLOAT_EQ(car->getVehicleSteering(), 0.3f);
  engine->setGameState(true, false, Playing);
  frame();
  // The first frame after the pause decays the steering once: 0.3 * 0.9.
  EXPECT_FLOAT_EQ(car->getVehicleSteering(), 0.27f);
}

TEST_F(VehicleTest, removingAWheelWhileDrivingLeavesItAlone) {
  ZrvVehicle* car = playCar(R"(autoKeys="0")");
  ASSERT_NE(car, nullptr);
  car->setEngineForce(3500);
  frames(5);
  // Takes a wheel and the car body away while the car is being driven. The frames that follow must
  // cope with both being gone.
  run("objects[" + idOf("FrontLeft") + "]:remove()");
  run("objects[" + idOf("Body") + "]:remove()");
  frames(5);
  // Torn down and let go, as stopping or live editing does.
  ZrvBase3D* wheel = engine->getModelByName("FrontRight");
  ASSERT_EQ(car->getWheelObject(1), wheel);
  wheel->clear();
  // Drops Lua's reference and forces a collection, so that the wheel object can really be
  // destroyed. `wheel` must not be used after this.
  run("objects[" + idOf("FrontRight") + "] = nil collectgarbage()");
  frames(5);
  // The vehicle must notice that the wheel is gone and answer null, not hand out a stale pointer,
  // while the rear wheel below is unaffected.
  EXPECT_EQ(car->getWheelObject(1), nullptr);
  EXPECT_NE(car->getWheelObject(2), nullptr);
  // The vehicle's own removal takes its chassis out of the world's step.
  run("objects[" + std::to_string(car->getXmlId()) + "]:remove()");
  frames(5);
  EXPECT_EQ(car->getRigidBody(), nullptr);
}

TEST_F(VehicleTest, collisionOffPutsTheCarBodyBackAndOnRebuildsFromTheFields) {
  ZrvVehicle* car = playCar(R"(autoKeys="0")");
  ASSERT_NE(car, nullptr);
  ZrvBase3D* body = engine->getModelByName("Body");
  frames(10);
  ASSERT_EQ(car->getDetachedCarBody(), body);
  car->setCollision(0);
  EXPECT_EQ(car->getRaycastVehicle(), nullptr);
  EXPECT_EQ(car->getRigidBody(), nullptr);
  EXPECT_EQ(body->getNode()->getParent(), car->getNode());
  // The place the part had in the document, relative to the vehicle, and not where the drive had
  // taken it.
  EXPECT_EQ(body->getNode()->getPosition(), V(0, 20, 0));
  EXPECT_EQ(body->getNode()->getOrientation(), Ogre::Quaternion::IDENTITY);
  car->setFrontLeftWheelRadius(35);
  car->setCollision(1);
  ASSERT_NE(car->getRaycastVehicle(), nullptr);
  // The radius was changed while there was no vehicle, so 35 can only have come from the field at
  // the rebuild.
  EXPECT_FLOAT_EQ(car->getRaycastVehicle()->getWheelInfo(0).m_wheelsRadius, 35);
  EXPECT_EQ(car->getDetachedCarBody(), body);

  // Out of the scene, the car body is back and no longer the physics'.
  car->removeFromScene();
  EXPECT_EQ(car->getDetachedCarBody(), nullptr);
  EXPECT_EQ(body->getNode()->getParent(), car->getNode());
  // If the physics still drove the car body, these frames would move it away from its place.
  frames(3);
  EXPECT_EQ(body->getNode()->getPosition(), V(0, 20, 0));
}

TEST_F(VehicleTest, aRemoteCarSlidingIntoItsReceivedPlaceDrawsItsBodyWithTheChassis) {
  ZrvVehicle* car = playCar(R"(autoKeys="0")");
  ASSERT_NE(car, nullptr);
  frames(10);
  ZrvBase3D* body = car->getDetachedCarBody();
  ASSERT_NE(body, nullptr);
  ZrvMultiplayer& session = *ZrvMultiplayer::getInstance();
  car->setGuid("remote-car");
  car->setMultiPlayerReceive(1);
  const V before = car->getNode()->getPosition();
  // Measured before the move, as this distance between body and chassis is what must survive the
  // smoothing.
  const V bodyFromChassis = body->getNode()->getPosition() - before;
  session.applyPropsWithSmoothing(*car, {{"x", before.x + 0.5}}, "remote-car", 0);
  frames(1);
  ASSERT_TRUE(session.isSmoothing("remote-car"));
  // The received place is 0.5 away, yet after one frame the car is still drawn within 0.1 of where
  // it was.
  EXPECT_LT(std::fabs(car->getNode()->getPosition().x - before.x), 0.1) << "drawn near the old place";
  EXPECT_LT(((body->getNode()->getPosition() - car->getNode()->getPosition()) - bodyFromChassis).length(), 0.05)
      << "the body is drawn where the chassis is";
  // The session is a shared instance that outlives this test, so the car has to be taken out of it
  // here.
  session.unregisterObject("remote-car");
}

TEST_F(VehicleTest, theRenderPoseCarriesTheCarBodyRigidly) {
  ZrvVehicle* car = playCar(R"(autoKeys="0")");
  ASSERT_NE(car, nullptr);
  frames(10);
  ZrvBase3D* body = car->getDetachedCarBody();
  ASSERT_NE(body, nullptr);
  const V physics = car->getNode()->getPosition();
  const V bodyBefore = body->getNode()->getPosition();
  const Ogre::Quaternion turn(Ogre::Degree(10), V::UNIT_Y);
  const V offset(5, 0, -3);
  // Passes the drawn pose of the vehicle, followed by the offset and turn that lead to it from the
  // physics pose; the latter two carry the detached body along.
  car->applyRenderPose(physics + offset, turn * car->getNode()->getOrientation(), offset, turn);
  EXPECT_LT((car->getNode()->getPosition() - (physics + offset)).length(), 1e-3);
  // The body's distance from the vehicle is turned first and then added to the new place, so the
  // two move as one rigid piece.
  EXPECT_LT((body->getNode()->getPosition() - (physics + offset + turn * (bodyBefore - physics))).length(), 1e-3);
  // The last call of a smoothing run: the physics pose itself.
  car->applyRenderPose(physics, car->getNode()->getOrientation(), V::ZERO, Ogre::Quaternion::IDENTITY);
  // Expects the same place as before: a zero offset and an identity turn do not move the body
  // back.
  EXPECT_LT((body->getNode()->getPosition() - (physics + offset + turn * (bodyBefore - physics))).length(), 1e-3);
}

TEST_F(VehicleTest, theLuaTypeOffersExactlyItsMembers) {
  const std::vector<std::string> expected = {
      "init", "addToScene", "getNode", "getVisualNode", "name", "xmlId", "guid", "multiPlayerInstance",
      "multiPlayerSend", "multiPlayerReceive", "level", "fileName", "collision", "static", "friction", "restitution",
      "x", "y", "z", "scaleX", "scaleY", "scaleZ", "rotationX", "rotationY", "rotationZ", "orientationX",
      "orientationY", "orientationZ", "orientationW", "texture", "alpha", "visible", "lightPicker", "shadowType",
      "castShadowsEnable", "gravityX", "gravityY", "gravityZ", "linearVelocityX", "linearVelocityY",
      "linearVelocityZ", "angularVelocityX", "angularVelocityY", "angularVelocityZ", "gizmoEnabled", "remove",
      "isCollidingWith", "resetCollision", "addRayCast", "removeAllRays", "rayHitObject", "stopMotion", "carBody",
      "frontLeftWheel", "frontRightWheel", "rearLeftWheel", "rearRightWheel", "frontLeftWheelRadius",
      "frontRightWheelRadius", "rearLeftWheelRadius", "rearRightWheelRadius", "engineForce", "breakingForce",
      "vehicleSteering", "engineForceAmount", "breakForceAmount", "handBreakAmount", "steeringAmount",
      "turningFrictionSlip", "turningSuspensionStiffness", "turningSuspensionDamping",
      "turningSuspensionCompression", "turningMaxSuspensionTravelCm", "turningMaxSuspensionForce",
      "wheelsDampingRelaxation", "wheelsDampingCompression", "wheelsSuspensionRestLength1", "wheelsRollInfluence",
      "autoKeys", "autoKeysMode", "setCustomVertex", "updateCustomVertices", "polygonCollision", "RotateTowards"};
  EXPECT_EQ(expected.size(), 84u);
  std::vector<std::string> candidates = expected;
  // Names that must not be reachable from Lua. They are offered as candidates, so the comparison
  // below fails if one of them is bound.
  for (const char* absent : {"width", "mass", "removeFromScene", "clear", "onMousePressed", "translateX", "xAxis"}) {
    candidates.emplace_back(absent);
  }
  // Compares the whole list, so a missing member fails as surely as an extra one. Binding a new
  // member means adding its name to `expected` and raising the count.
  EXPECT_EQ(offeredMembers(engine->getLua(), "ZrvVehicle", candidates), expected);
  EXPECT_EQ(eval("ZrvVehicle.new().autoKeysMode"), "Direction keys");
}
