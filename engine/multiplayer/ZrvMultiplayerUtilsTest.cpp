// Property deltas of local objects and received property sets applied to
// objects: scene objects on the timed engine, a vehicle on the document-play
// fixture.
#include "engine/core/DocumentPlayFixture.h"
#include "engine/models/ZrvVehicle.h"
#include "engine/multiplayer/ZrvMultiplayerUtils.h"
#include "engine/scene/SceneObjectTestFixture.h"

#include <OgreSceneNode.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using json = nlohmann::json;

namespace {

// buildDelta adds these six to each delta that is not null, so a delta's size is its property
// count plus 6.
const std::vector<std::string> kIdentityMembers = {"guid",          "originalGuid",         "playerGuid",
                                                   "multiPlayerInstance", "effectedByPlayerGuid", "playerName"};

// The property names of a delta without the identity members, sorted so that a test can compare
// them with a plain list. A null delta has no members and gives an empty list.
std::vector<std::string> propertyNamesOf(const json& delta) {
  std::vector<std::string> names;
  for (auto member = delta.begin(); member != delta.end(); ++member) {
    if (std::find(kIdentityMembers.begin(), kIdentityMembers.end(), member.key()) == kIdentityMembers.end()) {
      names.push_back(member.key());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A scene object whose position along x can read as broken, as a body
// gone wild can leave it.
class BreakableSceneObject : public TestSceneObject {
 public:
  using TestSceneObject::TestSceneObject;
  // buildDelta reads values through this method alone, so overriding it is enough to fake a broken
  // x. While brokenX is empty, the real position is read.
  double getNumericProp(const std::string& name) override {
    return name == "x" && brokenX ? *brokenX : TestSceneObject::getNumericProp(name);
  }
  std::optional<double> brokenX;
};

// Keeps one object together with the memory that buildDelta asks its caller to hold. The memory
// lasts from one delta to the next within a test, and each test starts with it empty.
class MultiplayerDeltaTest : public SceneObjectTest {
 protected:
  // Each identity member gets a text of its own, so a mix-up between two of them shows in the
  // tests.
  void SetUp() override {
    SceneObjectTest::SetUp();
    object = place("box", {10, 20, 30});
    object->setGuid("box-guid");
    object->setOriginalGuid("box-original");
    object->setPlayerGuid("owner");
    object->setPlayerName("Ada");
    object->setMultiPlayerInstance(1);
  }
  // The object is let go before the base fixture takes down what its SetUp made.
  void TearDown() override {
    object.reset();
    SceneObjectTest::TearDown();
  }
  // Each call also updates the memory, so tests call it once and drop the result to set a
  // baseline.
  json delta() { return ZrvMultiplayerUtils::buildDelta(*object, lastSent, lastEffectedBy); }
  void apply(const json& props, double lookAhead = 0) { ZrvMultiplayerUtils::applyProps(*object, props, lookAhead); }

  std::shared_ptr<TestSceneObject> object;
  ZrvMultiplayerUtils::SentValues lastSent;
  std::string lastEffectedBy;
};

}  // namespace

// With an empty memory no property has a last value to compare with, so each finite one is sent,
// whatever its threshold.
TEST_F(MultiplayerDeltaTest, theFirstDeltaHoldsEveryPropertyAndTheIdentity) {
  object->setEffectedByPlayerGuid("pusher");
  const json first = delta();
  ASSERT_TRUE(first.is_object());
  // 13 properties and 6 identity members make 19; only the 13 go into the memory.
  EXPECT_EQ(first.size(), 19u);
  EXPECT_EQ(lastSent.size(), 13u);
  for (const std::string& name : object->getMultiplayerProps()) EXPECT_TRUE(first.contains(name)) << name;
  EXPECT_EQ(first["x"], 10.0);
  // The values are stored as doubles, so even a whole number such as 10 is a floating-point number
  // in the JSON.
  EXPECT_TRUE(first["x"].is_number_float());
  EXPECT_EQ(first["orientationW"], 1.0);
  EXPECT_EQ(first["guid"], "box-guid");
  EXPECT_EQ(first["originalGuid"], "box-original");
  EXPECT_EQ(first["playerGuid"], "owner");
  EXPECT_EQ(first["multiPlayerInstance"], 1);
  EXPECT_EQ(first["effectedByPlayerGuid"], "pusher");
  EXPECT_EQ(first["playerName"], "Ada");
  EXPECT_EQ(lastEffectedBy, "pusher");
}

TEST_F(MultiplayerDeltaTest, smallMovesAddUpUntilTheyPassTheThreshold) {
  delta();
  object->setX(10.0015f);
  EXPECT_TRUE(delta().is_null()) << "0.0015 is within 0.002";
  object->setX(10.003f);
  const json moved = delta();
  EXPECT_EQ(propertyNamesOf(moved), std::vector<std::string>{"x"});
  // The one property that moved and the six identity members.
  EXPECT_EQ(moved.size(), 7u);
  // The object holds floats, so the memory has 10.003f widened to a double, which is not the
  // double 10.003.
  EXPECT_DOUBLE_EQ(lastSent["x"], static_cast<double>(10.003f));
}

// Only Y passes its threshold here. W drops by about 0.0006 * 0.0006 / 2 = 0.00000018, far below
// 0.0005, yet it is sent too, because a receiver needs all four parts to set the turn at once.
TEST_F(MultiplayerDeltaTest, anyTurnPastItsThresholdSendsTheWholeQuaternion) {
  delta();
  object->setOrientation(0, 0.0004f, 0, 1);
  EXPECT_TRUE(delta().is_null()) << "0.0004 is within 0.0005";
  object->setOrientation(0, 0.0006f, 0, 1);
  const json turned = delta();
  EXPECT_EQ(propertyNamesOf(turned),
            (std::vector<std::string>{"orientationW", "orientationX", "orientationY", "orientationZ"}));
  EXPECT_NEAR(turned["orientationY"].get<double>(), 0.0006, 1e-7);
  // The memory takes over all four parts that were sent, including those that had not passed the
  // threshold themselves.
  EXPECT_DOUBLE_EQ(lastSent["orientationW"], turned["orientationW"].get<double>());
}

// The affected-by guid counts as a change of its own: with no property moved, a new guid still
// gives a delta, and the same guid gives null.
TEST_F(MultiplayerDeltaTest, nothingChangedGivesNullAndKeepsTheMemory) {
  object->setEffectedByPlayerGuid("pusher");
  delta();
  const auto sent = lastSent;
  EXPECT_TRUE(delta().is_null());
  EXPECT_EQ(lastSent, sent);
  EXPECT_EQ(lastEffectedBy, "pusher");

  object->setEffectedByPlayerGuid("other");
  const json touched = delta();
  ASSERT_TRUE(touched.is_object());
  EXPECT_EQ(touched.size(), 6u) << "the identity members alone";
  EXPECT_EQ(touched["effectedByPlayerGuid"], "other");
  EXPECT_EQ(lastEffectedBy, "other");
  // No property was sent, so the property memory must be as it was.
  EXPECT_EQ(lastSent, sent);
}

// The finite check comes before the memory is looked up, so a broken x is neither sent nor
// remembered, and the other properties go out as usual.
TEST_F(MultiplayerDeltaTest, aPositionThatIsNotFiniteIsNeverSent) {
  BreakableSceneObject broken("broken");
  broken.init();
  broken.addToScene(nullptr);
  broken.brokenX = std::numeric_limits<double>::quiet_NaN();
  const json first = ZrvMultiplayerUtils::buildDelta(broken, lastSent, lastEffectedBy);
  EXPECT_FALSE(first.contains("x"));
  EXPECT_TRUE(first.contains("y"));
  EXPECT_FALSE(lastSent.contains("x"));
  // Everything else was sent by the first delta, so with x skipped nothing is left and the result
  // is null.
  for (const double value : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
    broken.brokenX = value;
    EXPECT_TRUE(ZrvMultiplayerUtils::buildDelta(broken, lastSent, lastEffectedBy).is_null()) << value;
  }
  // x was never remembered, so its first finite value is sent at once, with no threshold to pass.
  broken.brokenX = 5;
  EXPECT_EQ(propertyNamesOf(ZrvMultiplayerUtils::buildDelta(broken, lastSent, lastEffectedBy)),
            std::vector<std::string>{"x"});
}

// The new position is the received one plus velocity times look-ahead. The velocity received with
// it goes before the object's own.
TEST_F(MultiplayerDeltaTest, positionsMoveAheadAlongTheReceivedOrTheirOwnVelocity) {
  struct Case {
    const char* name;
    json props;
    double lookAhead;
    // Set on the object before the call; it counts only when the props bring no numeric velocity.
    float ownVelocity;
    float x;
  };
  // In numbers: 1 + 2 * 0.1 = 1.2 and 1 + 3 * 0.1 = 1.3. In the last case 3e38 + 3e38 * 0.25 =
  // 3.75e38 is more than a float can hold (about 3.4e38), so the position is refused and x stays
  // at 10.
  const std::vector<Case> cases = {
      {"received velocity", {{"x", 1}, {"linearVelocityX", 2}}, 0.1, 0, 1.2f},
      {"own velocity", {{"x", 1}}, 0.1, 3, 1.3f},
      {"no look-ahead", {{"x", 1}}, 0, 3, 1},
      {"a negative look-ahead is none", {{"x", 1}, {"linearVelocityX", 2}}, -0.5, 0, 1},
      {"a velocity of the wrong type is the object's", {{"x", 1}, {"linearVelocityX", "2"}}, 0.1, 3, 1.3f},
      {"past the float range the position stays", {{"x", 3e38}, {"linearVelocityX", 3e38}}, 0.25, 0, 10},
  };
  for (const Case& c : cases) {
    // Both values are set anew, because the case before may have written its own position and
    // velocity into the object.
    object->setX(10);
    object->setLinearVelocityX(c.ownVelocity);
    apply(c.props, c.lookAhead);
    EXPECT_NEAR(object->getX(), c.x, 1e-5) << c.name;
  }
  // Left by the last case: 3e38 alone still fits a float, so the velocity is taken although the
  // position was refused.
  EXPECT_FLOAT_EQ(object->getLinearVelocityX(), 3e38f) << "the velocity itself is applied";
}

// The object is not restored between the sets, so a change made by one of them would show in the
// checks that follow.
TEST_F(MultiplayerDeltaTest, wrongTypesAndUnknownNamesChangeNothing) {
  // A turn other than the identity, so a reset by the all-zero quaternion could not go unnoticed.
  object->setRotation({0, 30, 0});
  const Ogre::Quaternion turn = object->getOrientation();
  // The sets fail for different reasons: a boolean or a text is no number, rotationX is not among
  // the synchronised names, the guids and the instance mark are not read by applyProps, an array
  // and a bare text are no object, and a zero quaternion is ignored by setOrientation.
  const std::vector<json> sets = {{{"x", true}},
                                  {{"x", "12"}},
                                  {{"rotationX", 1}},
                                  {{"guid", "another"}},
                                  {{"playerGuid", "another"}, {"multiPlayerInstance", 0}},
                                  json::array({1, 2}),
                                  json("x"),
                                  {{"orientationX", 0}, {"orientationY", 0}, {"orientationZ", 0}, {"orientationW", 0}},
                                  {{"playerName", 5}, {"effectedByPlayerGuid", false}}};
  for (const json& props : sets) {
    apply(props, 0.5);
    EXPECT_EQ(object->getPosition(), Ogre::Vector3(10, 20, 30)) << props.dump();
    EXPECT_TRUE(sameTurn(object->getOrientation(), turn)) << props.dump();
    EXPECT_EQ(object->getGuid(), "box-guid") << props.dump();
    EXPECT_EQ(object->getPlayerGuid(), "owner") << props.dump();
    EXPECT_EQ(object->getMultiPlayerInstance(), 1) << props.dump();
    EXPECT_EQ(object->getPlayerName(), "Ada") << props.dump();
  }
}

// Four numeric members go through setOrientation in one step. With one missing, each member that
// came is written by setNumericProp, just like any other property.
TEST_F(MultiplayerDeltaTest, aWholeTurnIsAppliedAtOnceAndAPartialOneMemberByMember) {
  apply({{"orientationX", 0}, {"orientationY", 0}, {"orientationZ", 0}, {"orientationW", 2}});
  EXPECT_TRUE(sameTurn(object->getOrientation(), Ogre::Quaternion::IDENTITY)) << "(0, 0, 0, 2) is normalised";
  apply({{"orientationX", 0.5}, {"orientationY", 0.5}, {"orientationZ", 0.5}, {"orientationW", 0.5}});
  EXPECT_TRUE(sameTurn(object->getOrientation(), Ogre::Quaternion(0.5, 0.5, 0.5, 0.5)));

  // Does by hand what the partial set should do, so the two turns can be compared exactly.
  auto oneByOne = place("oneByOne", {0, 0, 0});
  oneByOne->setNumericProp("orientationX", 0.1);
  oneByOne->setNumericProp("orientationY", 0.2);
  oneByOne->setNumericProp("orientationZ", 0.3);
  auto received = place("received", {0, 0, 0});
  ZrvMultiplayerUtils::applyProps(*received, {{"orientationX", 0.1}, {"orientationY", 0.2}, {"orientationZ", 0.3}},
                                  0);
  EXPECT_EQ(received->getOrientation(), oneByOne->getOrientation());
}

// An empty affected-by guid is a value like any other and clears the old one.
TEST_F(MultiplayerDeltaTest, theAffectedByGuidAndACleanedPlayerNameAreApplied) {
  apply({{"effectedByPlayerGuid", "pusher"}});
  EXPECT_EQ(object->getEffectedByPlayerGuid(), "pusher");
  apply({{"effectedByPlayerGuid", ""}});
  EXPECT_EQ(object->getEffectedByPlayerGuid(), "");

  const std::string nineteen(19, 'n');
  // The limit is 20 bytes and é takes two. After 19 letters it would end at byte 21, so it is
  // dropped whole; after 18 it ends at byte 20 and stays, and the z is cut. Control bytes go
  // before the count, so 25 tabs cost nothing and 19 letters still leave room for the 'a'.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"A\tB", "AB"},
      {std::string(30, 'n'), std::string(20, 'n')},
      {nineteen + "\xc3\xa9", nineteen},
      {std::string(18, 'n') + "\xc3\xa9z", std::string(18, 'n') + "\xc3\xa9"},
      {std::string("\x01\x1f\x7f", 3) + "Bo\n", "Bo"},
      {std::string(25, '\t') + nineteen + "\x7f" + "ab", nineteen + "a"},
      {"", ""},
  };
  for (const auto& [sent, applied] : names) {
    apply({{"playerName", sent}});
    // A failure shows the length, since the names themselves hold control bytes.
    EXPECT_EQ(object->getPlayerName(), applied) << sent.size();
  }
}

namespace {

// The same memory as above, held for a vehicle, which brings driving values besides the properties
// of a plain object.
class MultiplayerVehicleDeltaTest : public DocumentPlayTest {
 protected:
  void SetUp() override {
    DocumentPlayTest::SetUp();
    vehicle = std::make_shared<ZrvVehicle>();
    vehicle->setName("car");
    vehicle->init();
    vehicle->addToScene(nullptr);
    // The node is there only once the vehicle is in the scene. The height of 100 comes back as y
    // in the first delta.
    vehicle->getNode()->setPosition(0, 100, 0);
  }
  // The vehicle is cleared and released while the base fixture still stands.
  void TearDown() override {
    vehicle->clear();
    vehicle.reset();
    DocumentPlayTest::TearDown();
  }

  std::shared_ptr<ZrvVehicle> vehicle;
  ZrvMultiplayerUtils::SentValues lastSent;
  std::string lastEffectedBy;
};

}  // namespace

TEST_F(MultiplayerVehicleDeltaTest, aVehicleSendsItsDrivingValuesPastTheirOwnThresholds) {
  const json first = ZrvMultiplayerUtils::buildDelta(*vehicle, lastSent, lastEffectedBy);
  EXPECT_EQ(first.size(), 22u) << "sixteen properties and six identity members";
  EXPECT_EQ(first["y"], 100.0);
  // The same step of 0.0015 for both values: it is past the 0.001 of the steering but within the
  // 0.01 of the engine force, so only the steering is sent.
  vehicle->setVehicleSteering(vehicle->getVehicleSteering() + 0.0015f);
  vehicle->setEngineForce(vehicle->getEngineForce() + 0.0015f);
  const json driven = ZrvMultiplayerUtils::buildDelta(*vehicle, lastSent, lastEffectedBy);
  EXPECT_EQ(propertyNamesOf(driven), std::vector<std::string>{"vehicleSteering"});

  // The position is looked ahead as for any object: 4 + 8 * 0.5 = 8. The engine force is no
  // position and is written as it came.
  ZrvMultiplayerUtils::applyProps(*vehicle, {{"engineForce", 900}, {"x", 4}, {"linearVelocityX", 8}}, 0.5);
  EXPECT_FLOAT_EQ(vehicle->getEngineForce(), 900);
  EXPECT_FLOAT_EQ(vehicle->getNode()->getPosition().x, 8) << "a vehicle's x is its node's";
}
