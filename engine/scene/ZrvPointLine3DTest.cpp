/*
 * Checks the arrow's geometry through the world boxes of its parts, and its colour, mask and
 * clearing through the state of their Ogre entities. Most tests get a line from the fixture's
 * helper, which adds it to the scene and updates the node tree before anything is measured. The
 * fixture keeps each such line so that TearDown can clear it.
 */
#include "engine/scene/ZrvPointLine3D.h"

#include "engine/primitives/PrimitiveTestFixture.h"
#include "engine/primitives/ZrvCone.h"
#include "engine/primitives/ZrvCube.h"
#include "engine/primitives/ZrvCylinder.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class PointLineTest : public PrimitiveTest {
 protected:
  // Lines are cleared before the base fixture's own teardown runs, and the list is emptied so that
  // it holds no references past that point.
  void TearDown() override {
    for (const auto& line : lines) line->clear();
    lines.clear();
    PrimitiveTest::TearDown();
  }
  std::shared_ptr<ZrvPointLine3D> line(float length, float thickness, bool pointed, bool cubeTip,
                                       Ogre::ColourValue colour = Ogre::ColourValue::Red) {
    auto made = std::make_shared<ZrvPointLine3D>(length, Ogre::Vector3::ZERO, Ogre::Vector3::ZERO, colour, thickness,
                                                 pointed, cubeTip);
    made->addToScene(nullptr);
    // Brings the derived transforms of the whole tree up to date, since no frame is rendered here
    // to do it.
    engine->getRootSceneNode()->_update(true, false);
    lines.push_back(made);
    return made;
  }
  // Passing true makes Ogre derive the box again from the node's current transform instead of
  // returning the stored one.
  static Ogre::AxisAlignedBox worldBox(const ZrvBase3D& part) { return part.getEntity()->getWorldBoundingBox(true); }
  static std::string shown(const ZrvBase3D& part) { return part.getEntity()->getSubEntity(0)->getMaterialName(); }

  std::vector<std::shared_ptr<ZrvPointLine3D>> lines;
};

// Compares each coordinate within a thousandth, as the quarter turns of the parts leave small
// rounding errors.
void expectBox(const Ogre::AxisAlignedBox& box, const Ogre::Vector3& low, const Ogre::Vector3& high) {
  const float tolerance = 1e-3f;
  EXPECT_NEAR(box.getMinimum().x, low.x, tolerance);
  EXPECT_NEAR(box.getMinimum().y, low.y, tolerance);
  EXPECT_NEAR(box.getMinimum().z, low.z, tolerance);
  EXPECT_NEAR(box.getMaximum().x, high.x, tolerance);
  EXPECT_NEAR(box.getMaximum().y, high.y, tolerance);
  EXPECT_NEAR(box.getMaximum().z, high.z, tolerance);
}

}  // namespace

TEST_F(PointLineTest, shaftRunsAlongXAndTheConeOverlapsItsEnd) {
  auto arrow = line(100, 2, true, false);
  ASSERT_TRUE(arrow->getConeHead());
  EXPECT_FALSE(arrow->getCubeHead());
  expectBox(worldBox(*arrow->getShaft()), {0, -2, -2}, {100, 2, 2});
  // The head is 0.4 * 100 = 40 long and centred at 100 + 0.2 * 40 = 108, hence 88 to 128; its base
  // radius is 3 * 2 = 6.
  expectBox(worldBox(*arrow->getConeHead()), {88, -6, -6}, {128, 6, 6});
  EXPECT_FLOAT_EQ(arrow->getConeHead()->getTopRadius(), 0.0f);
  EXPECT_FLOAT_EQ(arrow->getConeHead()->getBottomRadius(), 6.0f);
}

TEST_F(PointLineTest, aBluntConeIsATubeOfThreeThicknesses) {
  auto arrow = line(100, 2, false, false);
  EXPECT_FLOAT_EQ(arrow->getConeHead()->getTopRadius(), 6.0f);
  // The same box as for the pointed cone, because only the top radius differs and the base already
  // sets the width.
  expectBox(worldBox(*arrow->getConeHead()), {88, -6, -6}, {128, 6, 6});
}

TEST_F(PointLineTest, aCubeTipTouchesTheShaftEnd) {
  auto arrow = line(100, 2, true, true);
  ASSERT_TRUE(arrow->getCubeHead());
  EXPECT_FALSE(arrow->getConeHead());
  // The side is 5 * 2 = 10, so the cube starts at the shaft's end and reaches 5 to each side of
  // the axis.
  expectBox(worldBox(*arrow->getCubeHead()), {100, -5, -5}, {110, 5, 5});
  EXPECT_EQ(worldBox(*arrow->getCubeHead()).getCenter(), Ogre::Vector3(105, 0, 0));
}

TEST_F(PointLineTest, theLinePlacesAndTurnsItsParts) {
  // Made without the helper, which always places its lines at the origin unrotated; it is added to
  // the list by hand so that TearDown still clears it.
  auto arrow = std::make_shared<ZrvPointLine3D>(50, Ogre::Vector3(10, 20, 30), Ogre::Vector3(0, 0, 90),
                                                Ogre::ColourValue::Green, 1, true, false);
  arrow->addToScene(nullptr);
  lines.push_back(arrow);
  engine->getRootSceneNode()->_update(true, false);
  // Turned +90 degrees about Z, the shaft runs up Y from the line's place.
  expectBox(worldBox(*arrow->getShaft()), {9, 20, 29}, {11, 70, 31});
}

TEST_F(PointLineTest, sameColourTwiceMakesTheMaterialOnce) {
  auto arrow = line(100, 2, true, false, Ogre::ColourValue(0, 0, 1, 0.5f));
  const std::string material = shown(*arrow->getShaft());
  EXPECT_EQ(shown(*arrow->getConeHead()), material);
  // With the material gone from the manager, generating it again would bring the name back, so its
  // absence after setColor() proves the early return.
  Ogre::MaterialManager::getSingleton().remove(material, Ogre::RGN_DEFAULT);
  arrow->setColor(Ogre::ColourValue(0, 0, 1, 0.5f));
  EXPECT_FALSE(Ogre::MaterialManager::getSingleton().resourceExists(material, Ogre::RGN_DEFAULT))
      << "an unchanged colour generates nothing";
  // Only alpha changes here, which shows that it counts as part of the colour and leads to another
  // material name.
  arrow->setColor(Ogre::ColourValue(0, 0, 1, 0.75f));
  EXPECT_NE(shown(*arrow->getShaft()), material);
  EXPECT_EQ(shown(*arrow->getConeHead()), shown(*arrow->getShaft()));
}

TEST_F(PointLineTest, aWhiteLineStillGetsItsColourMaterial) {
  auto white = line(100, 2, true, false, Ogre::ColourValue::White);
  // White equals the colour field's initial value, so this would fail if the constructor went
  // through setColor(), which returns early on an equal colour.
  EXPECT_EQ(shown(*white->getShaft()), white->createMaterial(Ogre::ColourValue::White));
  EXPECT_EQ(shown(*white->getConeHead()), shown(*white->getShaft()));
}

TEST_F(PointLineTest, maskReachesThePartsAndThePointEntityNeverShows) {
  auto arrow = line(100, 2, true, false);
  arrow->setMask(GizmoMoveAxis);
  EXPECT_EQ(arrow->getShaft()->getEntity()->getQueryFlags(), 8u);
  EXPECT_EQ(arrow->getConeHead()->getEntity()->getQueryFlags(), 8u);
  ASSERT_NE(arrow->getEntity(), nullptr);
  // Showing the line must reach the shaft while the point entity stays hidden.
  arrow->setVisibility(1);
  EXPECT_FALSE(arrow->getEntity()->isVisible());
  EXPECT_TRUE(arrow->getShaft()->getEntity()->isVisible());
  // Held as a raw pointer to compare identity: leaving the scene must not destroy the entity, or
  // re-entry would build another.
  Ogre::Entity* point = arrow->getEntity();
  arrow->removeFromScene();
  arrow->addToScene(nullptr);
  EXPECT_EQ(arrow->getEntity(), point) << "a second entry reuses the point entity";
}

TEST_F(PointLineTest, clearTakesThePartsDown) {
  auto arrow = line(100, 2, true, true);
  // Counted after the line is in the scene, so the point mesh is included: point, shaft and cube
  // make the three that must go.
  const std::size_t before = meshCount();
  // TearDown clears this line once more, so clear() also has to bear a second call.
  arrow->clear();
  EXPECT_EQ(meshCount(), before - 3);
  EXPECT_TRUE(arrow->getShaft()->isCleared());
  EXPECT_TRUE(arrow->getCubeHead()->isCleared());
}
