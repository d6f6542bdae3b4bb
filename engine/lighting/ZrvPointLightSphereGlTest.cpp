// The editor's sphere of a point light under the transform gizmo.
#include "engine/gizmo/GizmoTestFixture.h"

#include "engine/lighting/ZrvLightManager.h"
#include "engine/lighting/ZrvPointLight.h"
#include "engine/primitives/ZrvSphere.h"

#include <OgreSceneNode.h>
#include <gtest/gtest.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Runs each case with a gizmo, a document that holds one point light, and a lamp object tied to
// that element by its id. A move can therefore be followed from the sphere to the light and on to
// the XML attribute.
class PointLightSphereTest : public GizmoGlTest {
 protected:
  static constexpr const char* kLampGame =
      R"(<Quillmoor3D><Level name="a"><PointLight name="lamp" x="0" y="0" radius="250"/></Level></Quillmoor3D>)";

  void SetUp() override {
    GizmoGlTest::SetUp();
    // A fatal failure in the base set-up only returns from that function, so it has to be checked
    // before the store is used.
    if (HasFatalFailure()) return;
    // History is off while the document is swapped and reset afterwards, so loading the lamp
    // leaves nothing to undo.
    store->setHistoryEnabled(false);
    store->clear();
    ASSERT_TRUE(store->addSourceFile(kLampGame));
    store->setHistoryEnabled(true);
    store->resetHistory();
    lamp = std::make_shared<ZrvPointLight>();
    lamp->setName("lamp");
    // The id must be set before addToScene: a light without one gets no sphere, and every case
    // here needs the sphere.
    lamp->setXmlId(element().attribute("id").as_int());
    lamp->setGizmoEnabled(1);
    lamp->init();
    lamp->addToScene(nullptr);
    ASSERT_TRUE(lamp->getDebugModel());
    sphere = lamp->getDebugModel();
  }
  void TearDown() override {
    // The gizmo was handed a raw pointer to the sphere, so it lets go before the sphere is
    // released.
    if (gizmo) gizmo->detach();
    sphere.reset();
    lamp.reset();
    ZrvLightManager::getInstance()->clear();
    GizmoGlTest::TearDown();
  }

  pugi::xml_node element() { return store->getMainSourceFile()->first_child().child("Level").child("PointLight"); }
  // What the gizmo does to a stand-in in one drag step.
  void nudgeSphere(const Ogre::Vector3& by) {
    sphere->getNode()->translate(by, Ogre::Node::TS_WORLD);
    frame();
  }

  std::shared_ptr<ZrvPointLight> lamp;
  std::shared_ptr<ZrvSphere> sphere;
};

}  // namespace

TEST_P(PointLightSphereTest, theSphereShowsOnlyWhileTheGizmoHoldsItAndEscapeOrPlayHideIt) {
  EXPECT_FALSE(sphere->getVisibility()) << "hidden until attached";
  // The lamp's radius is 250 and its fall-off 300 by default, so 300 shows which of the two sizes
  // the sphere.
  EXPECT_FLOAT_EQ(sphere->getRadius(), 300.0f) << "the falloff distance";
  gizmo->attach(sphere.get());
  EXPECT_TRUE(sphere->getVisibility());
  key("Esc", true);
  key("Esc", false);
  EXPECT_EQ(gizmo->getAttachedObj(), nullptr);
  EXPECT_FALSE(sphere->getVisibility()) << "Escape detaches";
  gizmo->attach(sphere.get());
  gizmo->attach(documentCube().get());
  EXPECT_FALSE(sphere->getVisibility()) << "another object attached";
  gizmo->attach(sphere.get());
  engine->fireEvents(ZrvEventEnum::GizmoDetached, std::make_shared<ZrvEvent>(ZrvEventEnum::GizmoDetached));
  EXPECT_FALSE(sphere->getVisibility()) << "a detach without an attach elsewhere, as Play sends";
}

TEST_P(PointLightSphereTest, theLightFollowsMovesOfMoreThanATolerancePerAxisAndRewritesOnlyItsExistingCoordinates) {
  gizmo->attach(sphere.get());
  const std::string xBefore = element().attribute("x").value();
  nudgeSphere({0.0005f, 0, 0});
  EXPECT_FLOAT_EQ(lamp->getX(), 0.0f) << "a move of 0.0005 changes nothing";
  EXPECT_EQ(std::string(element().attribute("x").value()), xBefore);
  // The two nudges add up: 0.0005 + 0.0015 = 0.002. The light takes the whole offset from its old
  // place, so a move too small to count at first is not lost.
  nudgeSphere({0.0015f, 0, 0});
  EXPECT_NEAR(lamp->getX(), 0.002f, 1e-6f);
  EXPECT_NEAR(lamp->getNode()->getPosition().x, 0.002f, 1e-6f);
  EXPECT_NEAR(element().attribute("x").as_float(), 0.002f, 1e-6f);
  EXPECT_TRUE(element().attribute("y"));
  EXPECT_FALSE(element().attribute("z")) << "a coordinate the element lacks is not added";
  EXPECT_FALSE(element().attribute("rotationX"));
  EXPECT_FALSE(element().attribute("scaleX"));
}

TEST_P(PointLightSphereTest, aDragOfTheSphereMovesTheLightInOneUndoStep) {
  gizmo->attach(sphere.get());
  frames(2);
  const std::size_t steps = store->getHistory().getEntryCount();
  const Ogre::Vector2 at = onGizmo(Ogre::Vector3(70, 0, 0));
  press(at);
  ASSERT_TRUE(gizmo->isActive());
  // Ten moves of 4 pixels, each with its own frame and 0.1 on the clock, so an entry written per
  // frame would show up as many steps instead of one.
  for (int move = 1; move <= 10; ++move) {
    now += 0.1;
    moveTo(at + Ogre::Vector2(4.0f * move, 0));
    frame();
  }
  release(pointer);
  now += 0.1;
  frames(3);
  EXPECT_GT(lamp->getX(), 1.0f);
  EXPECT_NEAR(element().attribute("x").as_float(), lamp->getX(), 1e-4f);
  EXPECT_EQ(store->getHistory().getEntryCount(), steps + 1);
  ASSERT_TRUE(store->undo());
  // Compared as text: undo brings back the attribute as it was written, not just an equal number.
  EXPECT_EQ(std::string(element().attribute("x").value()), "0");
}

TEST_P(PointLightSphereTest, rotateAndScaleFallBackToMoveOnTheSphere) {
  gizmo->attach(sphere.get());
  for (const GizmoType type : {GizmoType::Rotate, GizmoType::Scale}) {
    gizmo->setGizmoType(type);
    EXPECT_EQ(gizmo->getGizmoType(), GizmoType::Move) << static_cast<int>(type);
  }
}

ZRV_BOTH_CAMERAS(PointLightSphereTest);
