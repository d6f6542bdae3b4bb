// The editor's arrow of directional and spot lights under the gizmo.
#include "engine/lighting/ZrvDirectionalLight.h"
#include "engine/lighting/ZrvSpotLight.h"

#include "engine/app/ZrvEventManager.h"
#include "engine/gizmo/GizmoTestFixture.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/primitives/ZrvCylinder.h"
#include "engine/scene/ZrvPointLine3D.h"

#include <OgreEntity.h>

#include <OgreSceneNode.h>

#include <cmath>
#include <functional>
#include <memory>
#include <regex>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Tells a rewritten attribute from an untouched one: "0.000000" matches, while the document's
// original "0" does not.
bool sixDecimals(const std::string& text) { return std::regex_match(text, std::regex(R"(-?\d+\.\d{6})")); }

// Loads a small document with a spot light and a directional light into the store. Tests build the
// light object themselves and compare it with its element.
class LightArrowGlTest : public GizmoGlTest {
 protected:
  // The lamp has x and y but no z, which the drag test relies on to show that no coordinate is
  // added.
  static constexpr const char* kLights =
      R"(<Quillmoor3D><Level name="a"><SpotLight name="Lamp" x="0" y="0" rotationX="90" rotationY="0" rotationZ="0"/><DirectionalLight name="Sun"/></Level></Quillmoor3D>)";

  void SetUp() override {
    GizmoGlTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the setup would go on with a half-made fixture.
    if (HasFatalFailure()) return;
    // Loading happens with history off and the history is reset afterwards, so undo steps counted
    // in a test come from that test alone.
    store->setHistoryEnabled(false);
    store->clear();
    ASSERT_TRUE(store->addSourceFile(kLights));
    store->setHistoryEnabled(true);
    store->resetHistory();
  }
  void TearDown() override {
    ZrvLightManager::getInstance()->clear();
    GizmoGlTest::TearDown();
  }
  // Looked up afresh on each call, so a test reads the document as it stands, also after an undo.
  pugi::xml_node lampElement() { return store->getMainSourceFile()->first_child().child("Level").child("SpotLight"); }
  // The lamp as the edit-mode program makes it, bound to its element.
  std::shared_ptr<ZrvSpotLight> lamp(const std::function<void(ZrvSpotLight&)>& configure = {}) {
    auto made = std::make_shared<ZrvSpotLight>();
    made->setName("Lamp");
    made->setXmlId(lampElement().attribute("id").as_int());
    // Repeats the element's rotationX by hand, since the light is built here in code. `configure`
    // runs after it but before the light enters the scene.
    made->setRotationX(90);
    if (configure) configure(*made);
    made->addToScene(nullptr);
    return made;
  }
  // The arrow lies along its node's local X axis, so turning that axis by the node's orientation
  // gives the direction it points in.
  static Ogre::Vector3 arrowAxis(const ZrvDirectionalLightBase& light) {
    return light.getDebugModel()->getNode()->getOrientation() * Ogre::Vector3::UNIT_X;
  }
  static bool shown(const ZrvDirectionalLightBase& light) {
    return light.getDebugModel()->getShaft()->getEntity()->getVisible();
  }
};

}  // namespace

TEST_P(LightArrowGlTest, aLightOfTheDocumentGetsAHiddenArrowAndALightWithoutElementNone) {
  auto light = lamp();
  ASSERT_NE(light->getDebugModel(), nullptr);
  EXPECT_EQ(light->getDebugModel()->getName(), "SpotLightDebug_Lamp");
  EXPECT_EQ(light->getDebugModel()->getMask(), LightDebugModel);
  // The element's id leads to the arrow, not to the light, so selecting the element hands the
  // gizmo something it can move.
  EXPECT_EQ(engine->getObjByXmlId(light->getXmlId()), light->getDebugModel()) << "selecting the element finds it";
  EXPECT_FALSE(shown(*light));
  EXPECT_FALSE(light->getDebugModel()->isScaleSupported());

  auto loose = std::make_shared<ZrvDirectionalLight>();
  loose->addToScene(nullptr);
  EXPECT_EQ(loose->getDebugModel(), nullptr);
  loose->clear();
}

TEST_P(LightArrowGlTest, theArrowPointsWhereTheLightShinesWhateverTheAngles) {
  auto light = lamp([](ZrvSpotLight& l) { l.setRotationZ(90); });
  // Checked against a literal direction first, so an error shared by the arrow and getDirection
  // would still show. The check after the move compares the two.
  EXPECT_TRUE(arrowAxis(*light).positionEquals(Ogre::Vector3(1, 0, 0), 1e-5f)) << arrowAxis(*light);
  light->setX(40);
  EXPECT_TRUE(arrowAxis(*light).positionEquals(light->getDirection(), 1e-5f)) << "after a move too";
  EXPECT_FLOAT_EQ(light->getDebugModel()->getX(), 40.0f);
}

TEST_P(LightArrowGlTest, theGizmoShowsTheArrowAndEscapeOrAnotherObjectHidesIt) {
  auto light = lamp();
  auto other = cube(Ogre::Vector3(200, 0, 0));
  const struct {
    const char* what;
    std::function<void()> letGo;
  } endings[] = {
      {"Escape",
       [&] {
         key("Esc", true);
         key("Esc", false);
       }},
      {"detach", [&] { gizmo->detach(); }},
      {"another object", [&] { gizmo->attach(other.get()); }},
  };
  for (const auto& ending : endings) {
    // Attached anew for every ending, because each one lets the arrow go.
    gizmo->attach(light->getDebugModel());
    frame();
    ASSERT_TRUE(shown(*light)) << ending.what;
    ASSERT_TRUE(light->isFollowingArrow()) << ending.what;
    ending.letGo();
    frame();
    EXPECT_FALSE(shown(*light)) << ending.what;
    EXPECT_FALSE(light->isFollowingArrow()) << ending.what << ": the frame listener is gone";
    // Leaves the gizmo free for the next round, also after the ending that attached the cube.
    gizmo->detach();
  }
}

TEST_P(LightArrowGlTest, aDragMovesTheLightRewritesOnlyItsCoordinatesAndIsOneUndoStep) {
  auto light = lamp();
  gizmo->attach(light->getDebugModel());
  frames(2);
  ASSERT_TRUE(light->isFollowingArrow());
  const std::size_t steps = store->getHistory().getEntryCount();
  // The handles follow the arrow, which points down: its X axis runs down
  // the screen.
  const Ogre::Vector2 at = onGizmo(Ogre::Vector3(70, 0, 0));
  press(at);
  ASSERT_TRUE(gizmo->isActive());
  // Five moves of 10 pixels each, 50 in all, with the clock advanced by a tenth of a second before
  // every frame.
  for (int move = 1; move <= 5; ++move) {
    now += 0.1;
    moveTo(at + Ogre::Vector2(0, 10.0f * move));
    frame();
  }
  release(pointer);
  now += 0.1;
  frames(3);
  EXPECT_LT(light->getY(), -10.0f);
  EXPECT_FLOAT_EQ(light->getX(), 0.0f);
  EXPECT_FLOAT_EQ(light->getNode()->getPosition().y, light->getY());
  const pugi::xml_node element = lampElement();
  EXPECT_FLOAT_EQ(element.attribute("y").as_float(), light->getY());
  EXPECT_TRUE(sixDecimals(element.attribute("y").value())) << element.attribute("y").value();
  // The x value did not change but was still rewritten, from "0" to "0.000000".
  EXPECT_STREQ(element.attribute("x").value(), "0.000000");
  EXPECT_FALSE(element.attribute("z")) << "only the coordinates it had";
  EXPECT_FALSE(element.attribute("orientationW")) << "a move is no turn";
  // Five moves and a release add up to a single history entry, so one undo brings back the
  // original text "0".
  EXPECT_EQ(store->getHistory().getEntryCount(), steps + 1);
  ASSERT_TRUE(store->undo());
  EXPECT_EQ(std::string(lampElement().attribute("y").value()), "0");
}

TEST_P(LightArrowGlTest, aTurnWritesTheQuaternionAndLeavesTheAnglesAlone) {
  auto light = lamp();
  gizmo->attach(light->getDebugModel());
  frames(2);
  Ogre::SceneNode* arrowNode = light->getDebugModel()->getNode();
  const Ogre::Quaternion start = arrowNode->getOrientation();

  // The node is turned directly, without the gizmo, which shows that the light follows the arrow
  // itself.
  arrowNode->setOrientation(Ogre::Quaternion(Ogre::Degree(0.05f), Ogre::Vector3::UNIT_Z) * start);
  frame();
  EXPECT_FALSE(lampElement().attribute("orientationW")) << "a twentieth of a degree is noise";
  EXPECT_FALSE(light->usesOrientation());

  // Built from `start` and not from the current orientation, so the turn is 30 degrees and not
  // 30.05.
  arrowNode->setOrientation(Ogre::Quaternion(Ogre::Degree(30), Ogre::Vector3::UNIT_Z) * start);
  frame();
  const pugi::xml_node element = lampElement();
  for (const char* name : {"orientationX", "orientationY", "orientationZ", "orientationW"}) {
    EXPECT_TRUE(sixDecimals(element.attribute(name).value())) << name << " " << element.attribute(name).value();
  }
  EXPECT_STREQ(element.attribute("rotationX").value(), "90");
  EXPECT_STREQ(element.attribute("rotationZ").value(), "0");
  EXPECT_TRUE(light->usesOrientation());
  const Ogre::Vector3 axis = arrowNode->getOrientation() * Ogre::Vector3::UNIT_X;
  EXPECT_TRUE(light->getDirection().positionEquals(axis, 1e-4f)) << light->getDirection() << " " << axis;
  // An OGRE light shines along its node's negative Z axis, so three things must agree: the arrow,
  // getDirection and the light's own node.
  const Ogre::Vector3 shining = light->getNode()->getOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z;
  EXPECT_TRUE(shining.positionEquals(axis, 1e-4f));
}

TEST_P(LightArrowGlTest, aRingDragTurnsTheLightInOneUndoStep) {
  auto light = lamp();
  gizmo->attach(light->getDebugModel());
  gizmo->setGizmoType(GizmoType::Rotate);
  ASSERT_EQ(gizmo->getGizmoType(), GizmoType::Rotate);
  frames(2);
  const std::size_t steps = store->getHistory().getEntryCount();
  // A point on a circle of radius 100 about the Y axis, halfway between X and Z: 70.710678
  // squared, twice, is 10000.
  const Ogre::Vector2 at = onGizmo(Ogre::Vector3(70.710678f, 0, 70.710678f));
  press(at);
  ASSERT_TRUE(gizmo->isActive());
  // Read once the drag is active; it gives the screen direction in which the pointer has to move
  // to turn the ring.
  const Ogre::Vector2 direction = gizmo->getRotationScreenDir();
  for (int step = 1; step <= 4; ++step) {
    now += 0.1;
    // Rounded to whole pixels. The last of the four steps lies about 40 pixels from the start.
    moveTo(at + Ogre::Vector2(std::round(direction.x * 10.0f * step), std::round(direction.y * 10.0f * step)));
    frame();
  }
  release(pointer);
  now += 0.1;
  frames(3);
  EXPECT_TRUE(light->usesOrientation());
  EXPECT_TRUE(sixDecimals(lampElement().attribute("orientationW").value()));
  EXPECT_STREQ(lampElement().attribute("rotationX").value(), "90");
  EXPECT_EQ(store->getHistory().getEntryCount(), steps + 1);
  ASSERT_TRUE(store->undo());
  // The attribute did not exist before the drag, so undoing must remove it, not merely restore a
  // value.
  EXPECT_FALSE(lampElement().attribute("orientationW"));
}

TEST_P(LightArrowGlTest, theArrowCannotBeScaled) {
  auto light = lamp();
  gizmo->attach(light->getDebugModel());
  gizmo->setGizmoType(GizmoType::Scale);
  // The arrow reports that it cannot be scaled, so the gizmo ends up on Move. Rotate is still
  // accepted afterwards.
  EXPECT_EQ(gizmo->getGizmoType(), GizmoType::Move);
  gizmo->setGizmoType(GizmoType::Rotate);
  EXPECT_EQ(gizmo->getGizmoType(), GizmoType::Rotate);
}

TEST_P(LightArrowGlTest, clearingTheLightRemovesItsArrowAndListeners) {
  auto light = lamp();
  gizmo->attach(light->getDebugModel());
  frame();
  // Kept for its address only: after the clear it is compared but never read through.
  ZrvBase3D* arrow = light->getDebugModel();
  light->clear();
  EXPECT_EQ(light->getDebugModel(), nullptr);
  EXPECT_NE(engine->getObjByXmlId(lampElement().attribute("id").as_int()), arrow);
  EXPECT_FALSE(light->isFollowingArrow());
  // The gizmo was attached to the arrow when the light was cleared, so these frames would run into
  // any listener still using it.
  frames(2);
}

ZRV_BOTH_CAMERAS(LightArrowGlTest);
