/*
 * Checks the identity and state that scene objects share with the multiplayer session: guid
 * registration, numeric properties set by name, Lua values turned into text, and player names
 * inherited through the scene graph. The registry is reached through the ZrvMultiplayer singleton,
 * so setGuid() and the destructor of one object can affect what another has registered, and the
 * guid tests depend on the order of those calls. Property tests write by name and read back
 * through the accessors, or the other way round. The name tests build parent chains out of scene
 * nodes.
 */
#include "engine/multiplayer/ZrvMultiplayer.h"
#include "engine/scene/SceneObjectTestFixture.h"

#include <OgreSceneNode.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using MultiplayerIdentityTest = SceneObjectTest;

// Gives null for a guid that nobody holds, which the tests use to see that a registration is gone.
ZrvBase3D* registeredUnder(const std::string& guid) { return ZrvMultiplayer::getInstance()->getModelByGuid(guid); }

}  // namespace

TEST_F(MultiplayerIdentityTest, aNewGuidReplacesTheOldOneInTheRegistry) {
  auto object = make();
  object->setGuid("guid-a");
  EXPECT_EQ(registeredUnder("guid-a"), object.get());
  object->setGuid("guid-b");
  EXPECT_EQ(registeredUnder("guid-a"), nullptr);
  EXPECT_EQ(registeredUnder("guid-b"), object.get());
  // An empty guid withdraws the old registration and makes no new one, so looking up the empty
  // string finds nothing.
  object->setGuid("");
  EXPECT_EQ(registeredUnder("guid-b"), nullptr);
  EXPECT_EQ(registeredUnder(""), nullptr);
}

TEST_F(MultiplayerIdentityTest, aGuidTakenOverStaysWithTheSecondObject) {
  auto first = make("first");
  auto second = make("second");
  first->setGuid("shared");
  second->setGuid("shared");
  EXPECT_EQ(registeredUnder("shared"), second.get());
  // The first object still carries the guid "shared", but the registry points to the second, so
  // its destruction must leave the entry alone.
  first.reset();
  EXPECT_EQ(registeredUnder("shared"), second.get()) << "destroying the first keeps the second";

  auto third = make("third");
  third->setGuid("shared");
  // The entry for "shared" belongs to the third object by now. setGuid() compares the registered
  // object with itself before it unregisters, so the second merely adds "other".
  second->setGuid("other");
  EXPECT_EQ(registeredUnder("shared"), third.get()) << "a new guid gives up only the object's own registration";
  EXPECT_EQ(registeredUnder("other"), second.get());
  second.reset();
  EXPECT_EQ(registeredUnder("other"), nullptr) << "the destructor unregisters its own guid";
  third.reset();
  EXPECT_EQ(registeredUnder("shared"), nullptr);
}

// The order is compared too. The rotation angles can be set by name but are not in this list;
// orientation is carried by its four quaternion components.
TEST_F(MultiplayerIdentityTest, thirteenSynchronisedPropertyNames) {
  const std::vector<std::string> names = make()->getMultiplayerProps();
  EXPECT_EQ(names, (std::vector<std::string>{"x", "y", "z", "orientationX", "orientationY", "orientationZ",
                                             "orientationW", "linearVelocityX", "linearVelocityY", "linearVelocityZ",
                                             "angularVelocityX", "angularVelocityY", "angularVelocityZ"}));
}

TEST_F(MultiplayerIdentityTest, numericPropertiesGoThroughTheAccessors) {
  auto object = make();
  object->setNumericProp("x", 5);
  object->setNumericProp("y", -2);
  // 3.5 and 0.25 are exact in a float, so the trip from double to float and back loses nothing.
  object->setNumericProp("linearVelocityZ", 3.5);
  object->setNumericProp("angularVelocityX", 0.25);
  EXPECT_EQ(object->getPosition(), Ogre::Vector3(5, -2, 0));
  EXPECT_DOUBLE_EQ(object->getNumericProp("linearVelocityZ"), 3.5);
  EXPECT_FLOAT_EQ(object->getAngularVelocityX(), 0.25f);
  // Names must match exactly: "X" fails on case and "rotation" is a mere prefix. Reading an
  // unknown name gives 0.
  for (const std::string name : {"posX", "X", "", "rotation", "xx"}) {
    EXPECT_EQ(object->getNumericProp(name), 0.0) << name;
    object->setNumericProp(name, 9);
  }
  EXPECT_EQ(object->getPosition(), Ogre::Vector3(5, -2, 0)) << "unknown names write nothing";

  // Two fresh objects take the same angle, one by name and one directly; since both ways end in
  // the same setter, the orientations must be equal without a tolerance.
  auto byName = make();
  auto direct = make();
  byName->setNumericProp("rotationY", 90.0);
  direct->setRotationY(90.0f);
  EXPECT_EQ(byName->getNode()->getOrientation(), direct->getNode()->getOrientation());
  EXPECT_EQ(byName->getRotation(), direct->getRotation());
  EXPECT_NEAR(byName->getNumericProp("rotationY"), 90.0, 1e-4);
}

TEST_F(MultiplayerIdentityTest, remoteValuesThatAreNoFiniteFloatAreIgnored) {
  auto object = make();
  object->setPosition({1, 2, 3});
  object->setRotation({10, 20, 30});
  object->setOrientationX(0.1f);
  // Taken after all the valid writes, so any later difference comes from the rejected values.
  const Ogre::Quaternion orientation = object->getOrientation();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  for (const std::string name : {"x", "z", "rotationY", "orientationW", "orientationX", "linearVelocityX"}) {
    // 1e300 is a finite double but far above the largest float, about 3.4e38, so it is dropped
    // like NaN and the infinities.
    for (const double value : {nan, infinity, -infinity, 1e300}) object->setNumericProp(name, value);
  }
  EXPECT_EQ(object->getPosition(), Ogre::Vector3(1, 2, 3));
  EXPECT_EQ(object->getOrientation(), orientation);
  EXPECT_FLOAT_EQ(object->getLinearVelocityX(), 0);
  // Zero is finite and does reach the setter; the component must still read back as a finite
  // number.
  object->setNumericProp("orientationW", 0);
  EXPECT_TRUE(std::isfinite(object->getOrientationW()));
}

TEST_F(MultiplayerIdentityTest, luaValuesAsText) {
  // Floats lose their fraction toward zero and are clamped to 32 bits: -2.9 gives -2, and 2^31, a
  // float in Lua, gives 2147483647. Integers are cut to their low 32 bits instead: 4294967301 is
  // 2^32 + 5 and gives 5.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"true", ""},          {"7", "7"},           {"3.99", "3"},        {"-2.9", "-2"},
      {"1e20", "2147483647"}, {"-1e20", "-2147483648"}, {"0/0", "0"},   {"1/0", "2147483647"},
      {"'abc'", "abc"},     {"nil", ""},           {"{}", ""},           {"print", ""},
      {"2^31", "2147483647"}, {"4294967301", "5"},
  };
  for (const auto& [expression, text] : cases) {
    auto result = LuaState::run(engine->getLua(), "return " + expression);
    ASSERT_TRUE(result) << result.error;
    const LuaValue value = result.values.empty() ? LuaValue() : result.values.front();
    EXPECT_EQ(ZrvBase3D::solObjectToString(value), text) << expression;
  }
  EXPECT_EQ(ZrvBase3D::solObjectToString(LuaValue()), "");
}

// The nearest name wins: with Ada on top the bottom object reads Ada, then Bo once the middle one
// has a name, then its own Cy.
TEST_F(MultiplayerIdentityTest, thePlayerNameIsFoundUpTheSceneGraph) {
  auto top = place("top", {0, 0, 0});
  auto middle = make("middle");
  auto bottom = make("bottom");
  middle->addToScene(top->getNode());
  bottom->addToScene(middle->getNode());
  EXPECT_EQ(bottom->getResolvedPlayerName(), "");
  top->setPlayerName("Ada");
  EXPECT_EQ(bottom->getResolvedPlayerName(), "Ada");
  middle->setPlayerName("Bo");
  EXPECT_EQ(bottom->getResolvedPlayerName(), "Bo");
  bottom->setPlayerName("Cy");
  EXPECT_EQ(bottom->getResolvedPlayerName(), "Cy");
}

TEST_F(MultiplayerIdentityTest, aParentDestroyedUnclearedLeavesNoNameBehind) {
  auto parent = make("parent");
  parent->setPlayerName("Ada");
  parent->addToScene(nullptr);
  auto child = make("child");
  child->addToScene(parent->getNode());
  ASSERT_EQ(child->getResolvedPlayerName(), "Ada");
  // The parent goes without clear(). The child's node must end up without a parent, because the
  // name lookup climbs from node to node and would otherwise reach a destroyed object.
  parent.reset();
  EXPECT_EQ(child->getParentObject(), nullptr);
  EXPECT_EQ(child->getResolvedPlayerName(), "");
  EXPECT_EQ(child->getNode()->getParent(), nullptr);
}

// 2 and -1 come back unchanged, so the switches are neither clamped nor reduced to true and false.
TEST_F(MultiplayerIdentityTest, identityStringsAndSwitchesAreStoredAsGiven) {
  auto object = make();
  object->setOriginalGuid("orig");
  object->setPlayerGuid("player");
  object->setEffectedByPlayerGuid("pusher");
  object->setMultiPlayerInstance(2);
  object->setMultiPlayerSend(-1);
  object->setMultiPlayerReceive(1);
  EXPECT_EQ(object->getOriginalGuid(), "orig");
  EXPECT_EQ(object->getPlayerGuid(), "player");
  EXPECT_EQ(object->getEffectedByPlayerGuid(), "pusher");
  EXPECT_EQ(object->getMultiPlayerInstance(), 2);
  EXPECT_EQ(object->getMultiPlayerSend(), -1);
  EXPECT_EQ(object->getMultiPlayerReceive(), 1);
}
