// Vertex mode: picking the vertex group under the pointer, selecting it with
// a press over the object and dragging it with the move axes.
#include "engine/gizmo/GizmoTestFixture.h"

#include "engine/app/ZrvGizmoVertexEvent.h"
#include "engine/core/PickingTestMeshes.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/primitives/ZrvSphere.h"
#include "engine/scene/TestSceneObject.h"
#include "engine/scene/ZrvPointLine3D.h"

#include <OgreEntity.h>
#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <OgreViewport.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The cube corner every test grabs, in the cube's own space.
const Ogre::Vector3 kCorner(50, 50, 50);

}  // namespace

class GizmoVertexGlTest : public GizmoGlTest {
 protected:
  // Its probes sit at pixels of the full-HD window.
  static void SetUpTestSuite() { window = SuiteEngineWindow::open(1920, 1080); }
  void SetUp() override {
    GizmoGlTest::SetUp();
    if (HasFatalFailure()) return;
    movedListener = engine->addEventListener(
        ZrvEventEnum::GizmoVerticesMoved,
        [this](std::shared_ptr<ZrvEvent> event) {
          if (auto vertices = std::dynamic_pointer_cast<ZrvGizmoVertexEvent>(event)) moves.push_back(vertices->getVertices());
        },
        ZrvListenerMode::Always);
  }
  void TearDown() override {
    if (engine) engine->removeEventListener(ZrvEventEnum::GizmoVerticesMoved, movedListener);
    GizmoGlTest::TearDown();
  }

  // An object under the scene root showing a mesh built from the submeshes
  // (its own: it goes with the object), with the gizmo attached in vertex
  // mode.
  std::shared_ptr<TestSceneObject> meshObject(const std::vector<TestSubMesh>& subMeshes) {
    const std::string name = "vertexTestMesh" + std::to_string(meshCount++);
    auto object = placeTestObject(name, Ogre::Vector3::ZERO);
    object->giveMesh(makeTestMesh(name, {}, subMeshes));
    objects.push_back(object);
    attachInVertexMode(*object);
    return object;
  }
  void attachInVertexMode(ZrvBase3D& object) {
    gizmo->setGizmoType(GizmoType::Vertex);
    gizmo->attach(&object);
    frames(2);
  }
  // Looks at the origin from above, in front and to the right, so that the
  // cube's corner (50, 50, 50) shows apart from the gizmo's handles.
  void lookDownAtTheCorner() { lookFrom(Ogre::Vector3(250, 350, 600), Ogre::Vector3::ZERO); }
  // A cube at the origin, seen from above its corner, with the gizmo
  // attached in vertex mode.
  std::shared_ptr<ZrvCube> cubeInVertexMode() {
    lookDownAtTheCorner();
    auto box = cube();
    attachInVertexMode(*box);
    return box;
  }
  Ogre::Vector2 screenOfLocal(const ZrvBase3D& object, const Ogre::Vector3& local) {
    return screenOf(object.getEntity()->getParentSceneNode()->_getFullTransform() * local);
  }
  // Hovers the cube's corner and presses there to select its group.
  void selectCorner(const ZrvBase3D& object) {
    const Ogre::Vector2 at = screenOfLocal(object, kCorner);
    moveTo(at);
    click(at);
    frames(2);
  }
  // Local positions or normals of the vertices.
  using Reader = bool (ZrvBase3D::*)(int, int, Ogre::Vector3&) const;
  static std::vector<Ogre::Vector3> read(const ZrvBase3D& object, const std::vector<ZrvGizmo::VertexId>& vertices,
                                         Reader reader) {
    std::vector<Ogre::Vector3> out;
    for (const auto& [submesh, vertex] : vertices) {
      Ogre::Vector3 value;
      EXPECT_TRUE((object.*reader)(submesh, vertex, value));
      out.push_back(value);
    }
    return out;
  }
  static std::vector<Ogre::Vector3> positionsOf(const ZrvBase3D& object, const std::vector<ZrvGizmo::VertexId>& vertices) {
    return read(object, vertices, &ZrvBase3D::getVertexLocalPosition);
  }
  static std::vector<Ogre::Vector3> normalsOf(const ZrvBase3D& object, const std::vector<ZrvGizmo::VertexId>& vertices) {
    return read(object, vertices, &ZrvBase3D::getVertexNormal);
  }
  static bool allEqual(const std::vector<Ogre::Vector3>& values) {
    for (const Ogre::Vector3& value : values) {
      if (!value.positionEquals(values.front(), 1e-5f)) return false;
    }
    return !values.empty();
  }
  // Drags the gizmo's X move axis by `pixels` across the screen.
  void dragXAxis(float pixels) {
    const Ogre::Vector2 at = onGizmo(Ogre::Vector3(70, 0, 0));
    press(at);
    ASSERT_EQ(gizmo->getActiveElement(), GizmoActiveElement::XAxis);
    moveTo(at + Ogre::Vector2(pixels * 0.5f, 0));
    moveTo(at + Ogre::Vector2(pixels, 0));
  }

  int meshCount = 0;
  std::vector<std::vector<MovedVertex>> moves;
  int movedListener = -1;
};

TEST_P(GizmoVertexGlTest, aVertexIsPickedWithinTwentyPixels) {
  // One vertex on the line of sight through the window's centre, the rest
  // far off.
  meshObject({{{Ogre::Vector3::ZERO, {400, 300, 0}, {-400, 300, 0}}, {0, 1, 2}}});
  const Ogre::Vector2 centreOfView = screenOf(Ogre::Vector3::ZERO);
  struct Case {
    float offset;
    bool picked;
  };
  for (const Case c : {Case{20, true}, Case{21, false}, Case{-20, true}, Case{-21, false}}) {
    SCOPED_TRACE(c.offset);
    gizmo->updateVertexHover(centreOfView + Ogre::Vector2(0, c.offset));
    EXPECT_EQ(gizmo->getHoveredVertices().size(), c.picked ? 1u : 0u);
    EXPECT_EQ(gizmo->getVertexMarker()->getVisibility(), c.picked);
  }
}

TEST_P(GizmoVertexGlTest, tiesGoToTheLowerSubmeshThenTheLowerVertex) {
  // Every vertex listed first and second lies on the line of sight through
  // the centre, at different depths: all at the same distance on screen.
  struct Case {
    const char* name;
    std::vector<TestSubMesh> subMeshes;
    ZrvGizmo::VertexId expected;
  };
  const Case cases[] = {
      {"two submeshes",
       {{{{300, 300, 0}, {0, 0, -100}, {-300, 300, 0}}, {0, 1, 2}}, {{{0, 0, 0}, {300, -300, 0}, {-300, -300, 0}}, {0, 1, 2}}},
       {0, 1}},
      {"one submesh", {{{{0, 0, -50}, {0, 0, 0}, {300, 300, 0}}, {0, 1, 2}}}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto object = meshObject(c.subMeshes);
    int submesh = -1;
    int vertex = -1;
    Ogre::Vector3 local;
    ASSERT_TRUE(gizmo->findClosestVertexToScreen(screenOf(Ogre::Vector3::ZERO), submesh, vertex, local));
    EXPECT_EQ(ZrvGizmo::VertexId(submesh, vertex), c.expected);
    gizmo->detach();
  }
}

TEST_P(GizmoVertexGlTest, aVertexBehindTheCameraIsNeverPicked) {
  // A vertex 100 behind the eye, on the line of sight, would be mirrored
  // onto the window's centre.
  const Ogre::Vector3 behind = view().eye - 100.0f * view().forward;
  meshObject({{{behind, {400, 300, 0}, {-400, 300, 0}}, {0, 1, 2}}});
  int submesh = -1;
  int vertex = -1;
  Ogre::Vector3 local;
  EXPECT_FALSE(gizmo->findClosestVertexToScreen(centre(), submesh, vertex, local));
  EXPECT_EQ(submesh, -1);
}

TEST_P(GizmoVertexGlTest, aCornerMovesWholeWithoutTearingItsFaces) {
  auto box = cubeInVertexMode();
  moveTo(screenOfLocal(*box, kCorner));
  const std::vector<ZrvGizmo::VertexId> corner = gizmo->getHoveredVertices();
  ASSERT_EQ(corner.size(), 3u) << "one vertex per face meeting there";
  EXPECT_TRUE(allEqual(positionsOf(*box, corner)));
  EXPECT_FALSE(allEqual(normalsOf(*box, corner))) << "face normals before the edit";
  EXPECT_TRUE(gizmo->getVertexMarker()->getVisibility());
  EXPECT_TRUE(gizmo->getVertexNormalLine()->getVisibility());

  selectCorner(*box);
  EXPECT_EQ(gizmo->getSelectedVertices(), corner);
  Ogre::Vector3 centroid;
  ASSERT_TRUE(gizmo->getPickedVerticesCentroid(centroid));
  EXPECT_TRUE(centroid.positionEquals(box->getNode()->_getFullTransform() * kCorner, 1e-3f));

  dragXAxis(40);
  release(pointer);
  const std::vector<Ogre::Vector3> moved = positionsOf(*box, corner);
  EXPECT_TRUE(allEqual(moved)) << "the faces stay joined";
  // Along x, towards where the pointer went: the screen's right shows -x in
  // the mirrored picture.
  EXPECT_GT(handedness() * moved.front().x, handedness() * kCorner.x);
  EXPECT_FLOAT_EQ(moved.front().y, kCorner.y);
  EXPECT_FLOAT_EQ(moved.front().z, kCorner.z);
  EXPECT_TRUE(allEqual(normalsOf(*box, corner))) << "finalised: one smooth normal at the corner";
  EXPECT_FALSE(moves.empty());
}

TEST_P(GizmoVertexGlTest, everyStepThatMovesFiresOneEventWithWhatItWrote) {
  auto box = cubeInVertexMode();
  selectCorner(*box);
  const std::vector<ZrvGizmo::VertexId> corner = gizmo->getSelectedVertices();
  ASSERT_EQ(corner.size(), 3u);

  gizmo->moveSelectedVertices(Ogre::Vector3(1e-7f, 0, 0));
  EXPECT_TRUE(moves.empty()) << "a step below 1e-6 writes nothing";
  EXPECT_TRUE(allEqual(positionsOf(*box, corner)));
  EXPECT_EQ(positionsOf(*box, corner).front(), kCorner);

  gizmo->moveSelectedVertices(Ogre::Vector3(0, 4, 0));
  ASSERT_EQ(moves.size(), 1u);
  ASSERT_EQ(moves[0].size(), corner.size());
  for (std::size_t i = 0; i < corner.size(); ++i) {
    EXPECT_EQ(moves[0][i].submeshIndex, corner[i].first);
    EXPECT_EQ(moves[0][i].vertexIndex, corner[i].second);
    EXPECT_EQ(moves[0][i].position, kCorner + Ogre::Vector3(0, 4, 0));
  }

  moves.clear();
  dragXAxis(30);
  const std::size_t steps = moves.size();
  EXPECT_GE(steps, 1u);
  EXPECT_LE(steps, 2u) << "one event per pointer move at most";
  release(pointer);
  EXPECT_EQ(moves.size(), steps);
}

TEST_P(GizmoVertexGlTest, aWorldStepBecomesLocalThroughTheNodeThatDrawsTheVertices) {
  struct Case {
    const char* name;
    Ogre::Vector3 pivot;
  };
  for (const Case& c : {Case{"no pivot", Ogre::Vector3::ZERO}, Case{"pivot offset", Ogre::Vector3(30, -20, 10)}}) {
    SCOPED_TRACE(c.name);
    lookDownAtTheCorner();
    auto box = cube();
    box->setScaleX(2);
    box->setAxisX(c.pivot.x);
    box->setAxisY(c.pivot.y);
    box->setAxisZ(c.pivot.z);
    attachInVertexMode(*box);
    const Ogre::Vector3 drawn = box->getEntity()->getParentSceneNode()->_getFullTransform() * kCorner;
    moveTo(screenOf(drawn));
    ASSERT_EQ(gizmo->getHoveredVertices().size(), 3u);
    const Ogre::Vector3 marker = gizmo->getVertexMarker()->getNode()->_getDerivedPosition();
    EXPECT_TRUE(marker.positionEquals(drawn, 1e-2f)) << "the marker sits on the drawn vertex";
    click(screenOf(drawn));
    const std::vector<ZrvGizmo::VertexId> corner = gizmo->getSelectedVertices();
    ASSERT_EQ(corner.size(), 3u);
    gizmo->moveSelectedVertices(Ogre::Vector3(10, 0, 0));
    for (const Ogre::Vector3& position : positionsOf(*box, corner)) {
      EXPECT_NEAR(position.x, kCorner.x + 5.0f, 1e-4f);
      EXPECT_NEAR(position.y, kCorner.y, 1e-4f);
      EXPECT_NEAR(position.z, kCorner.z, 1e-4f);
    }
    gizmo->detach();
    box->clear();
  }
}

TEST_P(GizmoVertexGlTest, aPressAwayFromEveryVertexKeepsTheSelection) {
  auto box = cubeInVertexMode();
  selectCorner(*box);
  const std::vector<ZrvGizmo::VertexId> corner = gizmo->getSelectedVertices();
  ASSERT_EQ(corner.size(), 3u);
  // Over the cube's middle, far from every corner.
  const Ogre::Vector2 middle = screenOfLocal(*box, Ogre::Vector3(0, 50, 0));
  moveTo(middle);
  EXPECT_TRUE(gizmo->getHoveredVertices().empty());
  EXPECT_FALSE(gizmo->getVertexMarker()->getVisibility());
  click(middle);
  EXPECT_EQ(gizmo->getSelectedVertices(), corner);
  engine->dispatchSyntheticMouseButton(px(middle.x), px(middle.y), OgreBites::BUTTON_RIGHT, true);
  engine->dispatchSyntheticMouseButton(px(middle.x), px(middle.y), OgreBites::BUTTON_RIGHT, false);
  EXPECT_EQ(gizmo->getSelectedVertices(), corner);
}

TEST_P(GizmoVertexGlTest, anAxisPressWithoutASelectionStartsNoDrag) {
  auto box = cube();
  attachInVertexMode(*box);
  ASSERT_TRUE(gizmo->getSelectedVertices().empty());
  press(onGizmo(Ogre::Vector3(70, 0, 0)));
  EXPECT_FALSE(gizmo->isActive());
  release(pointer);
}

TEST_P(GizmoVertexGlTest, everyVertexDragEndsWithOneFinalisationWhicheverListenerEndsIt) {
  auto box = cubeInVertexMode();
  selectCorner(*box);
  const std::vector<ZrvGizmo::VertexId> corner = gizmo->getSelectedVertices();
  ASSERT_EQ(corner.size(), 3u);
  dragXAxis(30);
  EXPECT_FALSE(allEqual(normalsOf(*box, corner))) << "not finalised while the drag runs";
  // Whatever ends the drag first finalises it.
  gizmo->resetMouseDown();
  const std::vector<Ogre::Vector3> finalised = normalsOf(*box, corner);
  EXPECT_TRUE(allEqual(finalised));
  // The release that follows belongs to the same drag: no second
  // finalisation, which would smooth the corner moved since anew.
  std::vector<ZrvBase3D::VertexWrite> further;
  for (const auto& [submesh, vertex] : corner) further.push_back({vertex, kCorner + Ogre::Vector3(0, 80, 0)});
  box->writeVertexPositions(0, further);
  release(pointer);
  EXPECT_EQ(normalsOf(*box, corner), finalised);

  // Letting go of the object in the middle of a drag finalises it too.
  gizmo->detach();
  box->clear();
  auto other = cube();
  attachInVertexMode(*other);
  selectCorner(*other);
  ASSERT_EQ(gizmo->getSelectedVertices(), corner);
  dragXAxis(30);
  EXPECT_FALSE(allEqual(normalsOf(*other, corner)));
  gizmo->detach();
  EXPECT_TRUE(allEqual(normalsOf(*other, corner)));
  release(pointer);
}

TEST_P(GizmoVertexGlTest, hoveringDoesNothingOutsideVertexModeOrWhileDisabled) {
  auto box = cubeInVertexMode();
  const Ogre::Vector2 at = screenOfLocal(*box, kCorner);
  gizmo->setGizmoType(GizmoType::Move);
  moveTo(at);
  EXPECT_TRUE(gizmo->getHoveredVertices().empty());
  EXPECT_FALSE(gizmo->getVertexMarker()->getVisibility());
  gizmo->setGizmoType(GizmoType::Vertex);
  engine->setRunning(true);
  moveTo(at + Ogre::Vector2(1, 0));
  moveTo(at);
  EXPECT_TRUE(gizmo->getHoveredVertices().empty());
  engine->setRunning(false);
}

TEST_P(GizmoVertexGlTest, aRebuiltMeshIsReadAfresh) {
  auto box = cubeInVertexMode();
  moveTo(screenOfLocal(*box, kCorner));
  ASSERT_EQ(gizmo->getHoveredVertices().size(), 3u);
  // Twice the size: the old corner position holds no vertex any more.
  box->setWidth(200);
  box->setHeight(200);
  box->setDepth(200);
  frames(1);
  moveTo(screenOfLocal(*box, kCorner));
  EXPECT_TRUE(gizmo->getHoveredVertices().empty());
  moveTo(screenOfLocal(*box, 2.0f * kCorner));
  EXPECT_EQ(gizmo->getHoveredVertices().size(), 3u);
}

TEST_P(GizmoVertexGlTest, theYellowMarkerIsDrawnOnTheHoveredVertex) {
  auto box = cubeInVertexMode();
  engine->enableGrid(false);
  engine->getWindow()->getViewport(0)->setBackgroundColour(Ogre::ColourValue::Black);
  const Ogre::Vector2 corner = screenOfLocal(*box, kCorner);
  // A few pixels out from the corner, away from the cube's centre: inside the
  // marker, off the box's own edges, which meet at the corner itself.
  const Ogre::Vector2 beside = corner + 4.0f * (corner - screenOfLocal(*box, Ogre::Vector3::ZERO)).normalisedCopy();
  const auto drawnAtCorner = [&] {
    // Two frames: the window copy may still hold the frame before the last.
    frames(2);
    return GlTestWindow::pixelOf(*engine->getWindow(), static_cast<unsigned>(px(beside.x)),
                                 static_cast<unsigned>(px(beside.y)));
  };
  const auto yellow = [](const Ogre::ColourValue& colour) { return colour.r > 0.7f && colour.g > 0.7f && colour.b < 0.3f; };
  const Ogre::ColourValue before = drawnAtCorner();
  EXPECT_FALSE(yellow(before)) << "nothing hovered yet: " << before;
  moveTo(corner);
  ASSERT_EQ(gizmo->getHoveredVertices().size(), 3u);
  const Ogre::ColourValue shown = drawnAtCorner();
  EXPECT_TRUE(yellow(shown)) << shown;
  moveTo(corner + Ogre::Vector2(300, 0));
  EXPECT_FALSE(yellow(drawnAtCorner())) << "hidden once no vertex is near";
  engine->enableGrid(true);
}

TEST_P(GizmoVertexGlTest, anObjectOutlivesTheGizmoThatListenedToIt) {
  auto box = cubeInVertexMode();
  const Ogre::Vector2 at = screenOfLocal(*box, kCorner);
  engine->setupGizmo();
  gizmo = engine->getGizmo();
  moveTo(at);
  click(at);
  EXPECT_TRUE(gizmo->getHoveredVertices().empty()) << "the new gizmo is not in vertex mode on this object";
  attachInVertexMode(*box);
  moveTo(at + Ogre::Vector2(1, 0));
  moveTo(at);
  EXPECT_EQ(gizmo->getHoveredVertices().size(), 3u);
}

ZRV_BOTH_CAMERAS(GizmoVertexGlTest);
