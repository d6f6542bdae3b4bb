// Vertex drags with the gizmo reach the game document through the editor's
// recorder, one undo step per drag.
#include "editor/shell/GizmoVertexRecorder.h"

#include "engine/core/PickingTestMeshes.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/gizmo/GizmoTestFixture.h"
#include "engine/scene/TestSceneObject.h"

#include <OgreEntity.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Vertex 5 of submesh 1, the one the tests drag.
const Ogre::Vector3 kDragged(40, 30, 0);
// Three different offsets, so that swapped axes or a forgotten subtraction show up in the recorded
// values.
const Ogre::Vector3 kAxisOffset(1, 2, 3);

}  // namespace

// Joins the gizmo to the recorder through the engine's event listener. The offset attributes and
// the object's id both come from the same cube element, so what a drag changes on the mesh can be
// compared with what the document holds.
class GizmoVertexRecorderGlTest : public GizmoGlTest {
 protected:
  void SetUp() override {
    GizmoGlTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function; this stops before the
    // engine and store are used.
    if (HasFatalFailure()) return;
    recorder = engine->addEventListener(
        ZrvEventEnum::GizmoVerticesMoved,
        [this](std::shared_ptr<ZrvEvent> event) { recordGizmoVertices(*engine, *store, event); },
        ZrvListenerMode::Always);
    pugi::xml_node element = cubeElement();
    element.append_attribute("xAxis").set_value(kAxisOffset.x);
    element.append_attribute("yAxis").set_value(kAxisOffset.y);
    element.append_attribute("zAxis").set_value(kAxisOffset.z);
    // The history starts empty here, so the undo calls in the test meet only the drags.
    store->resetHistory();
    // Two submeshes: the first far to the left, the second with its vertex
    // 5 alone near the centre.
    object = placeTestObject("twoParts", Ogre::Vector3::ZERO);
    object->giveMesh(makeTestMesh("twoPartsMesh", {},
                                  {{{{-400, 0, 0}, {-400, 50, 0}, {-350, 0, 0}}, {0, 1, 2}},
                                   {{{300, 300, 0}, {300, 250, 0}, {250, 300, 0}, {-300, -300, 0}, {-250, -300, 0},
                                     kDragged},
                                    {0, 1, 2, 3, 4, 5}}}));
    // Ties the object to its element; without one the recorder would ignore its events.
    object->setXmlId(cubeElement().attribute("id").as_int());
    objects.push_back(object);
    gizmo->setGizmoType(GizmoType::Vertex);
    gizmo->attach(object.get());
    frames(2);
  }
  void TearDown() override {
    // The listener captures this fixture, so it goes before the base class tears down. The engine
    // may be null if SetUp failed early.
    if (engine) engine->removeEventListener(ZrvEventEnum::GizmoVerticesMoved, recorder);
    GizmoGlTest::TearDown();
  }

  // Selects the dragged vertex, then drags the gizmo's X axis by `pixels`
  // in two moves and lets go.
  void dragVertex(float pixels) {
    // The position is read afresh, so a second drag aims at where the first left the vertex.
    const Ogre::Vector2 at = screenOf(object->getEntity()->getParentSceneNode()->_getFullTransform() * currentPosition());
    moveTo(at);
    const std::vector<ZrvGizmo::VertexId> dragged{{1, 5}};
    // Makes sure the click will select vertex 5 of submesh 1 and nothing else.
    ASSERT_EQ(gizmo->getHoveredVertices(), dragged);
    click(at);
    frames(2);
    const Ogre::Vector2 axis = onGizmo(Ogre::Vector3(70, 0, 0));
    press(axis);
    ASSERT_TRUE(gizmo->isActive());
    // Both moves belong to one press, so a 40 pixel drag passes through 20 and must still end up
    // as one undo step.
    moveTo(axis + Ogre::Vector2(pixels * 0.5f, 0));
    moveTo(axis + Ogre::Vector2(pixels, 0));
    release(pointer);
    frames(2);
  }
  // Read from the mesh rather than the document, which gives the tests an independent value to
  // compare with.
  Ogre::Vector3 currentPosition() {
    Ogre::Vector3 position;
    EXPECT_TRUE(object->getVertexLocalPosition(1, 5, position));
    return position;
  }
  // A missing list yields an empty vector, since pugixml iterates a null node as having no
  // children. The handles point into the live document, so fetch them again after a drag or an
  // undo.
  std::vector<pugi::xml_node> recorded() {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node vertex : cubeElement().child("VertexList").children("Vertex")) out.push_back(vertex);
    return out;
  }

  std::shared_ptr<TestSceneObject> object;
  int recorder = -1;
};

TEST_P(GizmoVertexRecorderGlTest, aDragIsKeptInTheElementAsOneUndoStep) {
  dragVertex(40);
  const Ogre::Vector3 first = currentPosition();
  ASSERT_GT(first.x, kDragged.x);
  auto vertices = recorded();
  ASSERT_EQ(vertices.size(), 1u);
  EXPECT_EQ(vertices[0].attribute("num").as_int(), 1);
  // Three times vertex index 5.
  EXPECT_EQ(vertices[0].attribute("pos").as_int(), 15);
  const Ogre::Vector3 kept(vertices[0].attribute("x").as_float(), vertices[0].attribute("y").as_float(),
                           vertices[0].attribute("z").as_float());
  EXPECT_TRUE(kept.positionEquals(first - kAxisOffset, 1e-4f));

  dragVertex(30);
  vertices = recorded();
  ASSERT_EQ(vertices.size(), 1u) << "moving it again reuses its element";
  EXPECT_NEAR(vertices[0].attribute("x").as_float(), currentPosition().x - kAxisOffset.x, 1e-4f);

  // Had each move been its own step, one undo would leave x at the middle of the second drag
  // instead of its start.
  ASSERT_TRUE(store->undo());
  vertices = recorded();
  ASSERT_EQ(vertices.size(), 1u);
  EXPECT_NEAR(vertices[0].attribute("x").as_float(), first.x - kAxisOffset.x, 1e-4f) << "back to the first drag";
  // The first drag created the list, so undoing it must take away the elements and not just their
  // values.
  ASSERT_TRUE(store->undo());
  EXPECT_FALSE(cubeElement().child("VertexList")) << "the first drag's undo removes the list";
}

ZRV_BOTH_CAMERAS(GizmoVertexRecorderGlTest);
