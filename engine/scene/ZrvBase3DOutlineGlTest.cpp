/*
 * Checks, against OGRE with an entity loaded, the bounding-box outline and the one-line render
 * report of a scene object. The outline tests drive the selection and gizmo switches, then read
 * back which outline object exists, its colour, material and box. They call updateGraph() before
 * asking for an outline, so that it is measured from current node transforms. The report tests
 * compare text, so a change to a field's name, order or spacing in describeRenderState() fails
 * them.
 */
#include "engine/scene/LookTestFixture.h"

#include <OgreEntity.h>
#include <OgreManualObject.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

const Ogre::ColourValue kYellow(1, 1, 0, 1);

// A box drawn as separate lines has 12 edges with 2 ends each, hence the 24 expected below. Call
// it only while an outline exists, since neither the pointer nor the section list is checked.
std::size_t outlineVertices(const ZrvBase3D& object) {
  return object.getBoundingBoxObject()->getSections().front()->getRenderOperation()->vertexData->vertexCount;
}

}  // namespace

TEST_F(LookGlTest, theOutlineFollowsSelectionAndTheGizmo) {
  auto object = withEntity();
  updateGraph();
  object->setSelected(true);
  Ogre::ManualObject* outline = object->getBoundingBoxObject();
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(outline->getName(), object->getEntity()->getName() + "_BoundingBox");
  EXPECT_EQ(outline->getQueryFlags(), 0u);
  EXPECT_EQ(outlineVertices(*object), 24u);
  EXPECT_EQ(object->getBoundingBoxColour(), Ogre::ColourValue::White);

  object->setGizmoSelected(true);
  EXPECT_EQ(object->getBoundingBoxObject(), outline) << "recoloured, not rebuilt";
  EXPECT_EQ(object->getBoundingBoxColour(), kYellow);
  object->setGizmoSelected(false);
  EXPECT_EQ(object->getBoundingBoxColour(), Ogre::ColourValue::White);

  // Two holders share one outline: dropping the selection leaves it standing while the gizmo flag
  // is on, and it goes when the second flag is cleared as well.
  object->setGizmoSelected(true);
  object->setSelected(false);
  EXPECT_NE(object->getBoundingBoxObject(), nullptr) << "the gizmo still holds it";
  object->setGizmoSelected(false);
  EXPECT_EQ(object->getBoundingBoxObject(), nullptr);

  object->setBoundingBoxEnabled(false);
  object->setSelected(true);
  EXPECT_EQ(object->getBoundingBoxObject(), nullptr);
}

TEST_F(LookGlTest, aRecolourKeepsTheOutlineUnlit) {
  auto object = withEntity();
  updateGraph();
  object->setSelected(true);
  // The material name is taken before the two recolours, so a recolour that switched to another
  // material would show up as a different name.
  const std::string white = object->getBoundingBoxObject()->getSections().front()->getMaterialName();
  object->setGizmoSelected(true);
  object->setGizmoSelected(false);
  EXPECT_EQ(object->getBoundingBoxObject()->getSections().front()->getMaterialName(), white);
}

TEST_F(LookGlTest, theOutlineEnclosesTheSubtreeInTheNodesSpace) {
  auto holder = placeTestObject("holder", Ogre::Vector3(500, 0, 0));
  // Offset and scale make the two spaces differ: in world space the child's cube spans x = 500 + 2
  // * 0 = 500 to 500 + 2 * 100 = 700, which the check below would reject.
  holder->getNode()->setScale(2, 2, 2);
  auto child = std::make_shared<TestSceneObject>("child");
  child->giveEntity();
  child->getNode()->setPosition(50, 0, 0);
  holder->addChild(child);
  updateGraph();
  holder->toggleBoundingBox(true, Ogre::ColourValue::White);
  ASSERT_NE(holder->getBoundingBoxObject(), nullptr);
  EXPECT_EQ(holder->getBoundingBoxObject()->getName(), holder->getName() + "_" + holder->getId() + "_BoundingBox");
  // The prefab cube is 100 across: in the holder's space it spans 0 to 100.
  const Ogre::AxisAlignedBox box = holder->getBoundingBoxObject()->getBoundingBox();
  expectNear(box.getMinimum(), Ogre::Vector3(0, -50, -50), 0.01f);
  expectNear(box.getMaximum(), Ogre::Vector3(100, 50, 50), 0.01f);
}

TEST_F(LookGlTest, aNodeScaledToZeroGetsNoOutline) {
  auto object = withEntity();
  // A scale of zero has no inverse, so a world-space box cannot be brought back into this node's
  // space.
  object->getNode()->setScale(0, 1, 1);
  updateGraph();
  object->setSelected(true);
  EXPECT_EQ(object->getBoundingBoxObject(), nullptr);
}

TEST_F(LookGlTest, theRenderStateReportOfAFreshObject) {
  auto object = std::make_shared<TestSceneObject>("box");
  EXPECT_EQ(object->describeRenderState(),
            "entity=null cloned=[] pending=[] listenerId=-1 texName=[] alpha=1.000000 visibleFlag=1 parentNode=none "
            "nodeInGraph=0");
}

TEST_F(LookGlTest, theRenderStateReportOfADefaultPass) {
  auto object = withEntity();
  makeMaterial("Plain");
  object->setTexture("Plain");
  const std::string report = object->describeRenderState();
  EXPECT_NE(report.find(" mat0=Plain "), std::string::npos) << report;
  // Blend factors are printed as OGRE's enum numbers: 0 is SBF_ONE and 1 is SBF_ZERO, an opaque
  // pass. With tus=0 the tex0 field is left out altogether.
  EXPECT_NE(report.find(" T0(Default)[P0 light=1 src=0 dst=1 depthW=1 diffA=1.000000 tus=0 gpu=ffp]"), std::string::npos)
      << report;
  EXPECT_NE(report.find(" texName=[Plain] alpha=1.000000 visibleFlag=1 parentNode="), std::string::npos) << report;
}
