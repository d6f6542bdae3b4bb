// The merge seen through the engine's camera: the buckets draw what the
// children drew, triangles past the 16-bit restart index included, the
// hidden children leave the render walk, and picking still finds them.
#include "engine/core/PickingTestMeshes.h"
#include "engine/core/SuiteEngineWindow.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/lighting/TestLight.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/primitives/ZrvCubePrimitive.h"
#include "engine/primitives/ZrvSpherePrimitive.h"
#include "engine/scene/ZrvMerge.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreHardwareIndexBuffer.h>
#include <OgreMesh.h>
#include <OgreMovableObject.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubMesh.h>
#include <OgreViewport.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using V = Ogre::Vector3;

namespace {

// Poses pieces under one merge, renders them through the suite's shared window and checks single
// pixels, picking results or walk visits around mergeChildren. The order matters: pieces get
// material and pose first, unmerged pixels are read next, and only then does the merge bake and
// hide them. The fixture keeps merge, children and lamp between steps and takes them down after a
// test. Blue is the backdrop because no piece here is painted blue, so a pixel tells at once
// whether something was drawn on it.
const Ogre::ColourValue kBackground(0, 0, 1);

class MergeGlTest : public SuiteEngineTest {
 protected:
  // Its probes sit at pixels of the full-HD window.
  static void SetUpTestSuite() { window = SuiteEngineWindow::open(1920, 1080); }
  void SetUp() override {
    SuiteEngineTest::SetUp();
    // A fatal failure in the base SetUp returns from that method alone, so without this check the
    // lines below would go on to use an engine that may not be there.
    if (HasFatalFailure()) return;
    // Buckets are made during play; with the game stopped mergeChildren changes masks and nothing
    // else, as inEditModeOnlyTheMasksChange in ZrvMergeTest.cpp pins.
    engine->setRunning(true);
    engine->getGridNode()->setVisible(false);
    engine->getWindow()->getViewport(0)->setBackgroundColour(kBackground);
    merge = std::make_shared<ZrvMerge>();
    merge->setName("Merge");
    merge->init();
    merge->addToScene(nullptr);
    // Drops what start-up logged, so a later search for "Error" concerns the test itself.
    window->log.recorder().clear();
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after a failed SetUp, when there may be no engine to clean up.
    if (!engine) return;
    for (const auto& object : objects) object->clear();
    objects.clear();
    if (merge) merge->clear();
    merge.reset();
    if (lamp) {
      // The light manager is a shared instance, so what it was told about the lamp has to go here
      // too, before the next test runs.
      lamp->clear();
      ZrvLightManager::getInstance()->clear();
    }
    engine->setRunning(false);
  }

  template <class T>
  std::shared_ptr<T> child(std::shared_ptr<T> object, const std::string& material) {
    object->init();
    object->addToScene(merge->getNode());
    object->setTexture(material);
    objects.push_back(object);
    return object;
  }
  // The lit flag is passed on together with its inverse, so exactly one of the two arguments is
  // set.
  std::string colour(const Ogre::ColourValue& value, bool lit) const {
    return engine->getMaterialManager()->generateColorMaterial(value, false, lit, !lit, false);
  }
  void render() { engine->getRoot()->renderOneFrame(); }
  Ogre::ColourValue pixel(int x, int y) const { return GlTestWindow::pixelOf(*engine->getWindow(), x, y); }
  // The window pixel a world point shows at.
  std::pair<int, int> pixelOf(const V& world) const {
    // OGRE's matrix product with a vector divides by w, so clip holds -1 to 1 across the view.
    // Window rows count downwards, hence the flipped y: at 1920 by 1080, clip (0.5, 0.5) gives x =
    // 0.75 * 1920 = 1440 and y = 0.25 * 1080 = 270.
    const Ogre::Camera& camera = *engine->getCamera();
    const V clip = camera.getProjectionMatrix() * (camera.getViewMatrix() * world);
    return {static_cast<int>((clip.x * 0.5f + 0.5f) * engine->getWindow()->getWidth()),
            static_cast<int>((0.5f - clip.y * 0.5f) * engine->getWindow()->getHeight())};
  }
  static bool isBackground(const Ogre::ColourValue& seen) {
    // Sums the channel differences and ignores alpha. Pure red differs by 1 + 0 + 1 = 2, while a
    // rounding step of 1/255 stays far below the limit.
    return std::abs(seen.r - kBackground.r) + std::abs(seen.g - kBackground.g) + std::abs(seen.b - kBackground.b) <
           0.05f;
  }

  std::shared_ptr<ZrvMerge> merge;
  std::vector<std::shared_ptr<ZrvBase3D>> objects;
  std::shared_ptr<TestLight> lamp;
};

}  // namespace

TEST_F(MergeGlTest, theMergedSceneLooksAsTheUnmergedOneAtFiveProbePoints) {
  // A lamp above, in front and to the left, shining on every material.
  lamp = std::make_shared<TestLight>();
  lamp->setName("MergeLamp");
  lamp->addToScene(nullptr);
  lamp->setX(-400);
  lamp->setY(300);
  // Taking the camera's own z keeps the lamp on the viewer's side whichever way the engine points
  // the z axis.
  lamp->setZ(engine->getCamera()->getDerivedPosition().z);
  ZrvLightManager::getInstance()->setLightEffectAllMaterials("MergeLamp", true);

  // With the merge itself turned, pieces baked in world space instead of the merge's space would
  // show up rotated twice.
  merge->setRotation(V(0, 15, 0));
  const auto tilted = child(std::make_shared<ZrvCubePrimitive>(80, 80, 80), colour(Ogre::ColourValue::Red, true));
  tilted->setPosition(V(-160, 60, 0));
  tilted->setRotation(V(25, 35, 10));
  tilted->setScale(V(1, 1.5f, 0.6f));
  const auto tall = child(std::make_shared<ZrvSpherePrimitive>(), colour(Ogre::ColourValue::Green, true));
  tall->setPosition(V(150, 0, 0));
  tall->setScale(V(1, 2, 1));
  const auto mirrored = child(std::make_shared<ZrvCubePrimitive>(60, 60, 60), colour(Ogre::ColourValue(1, 1, 0), true));
  mirrored->setPosition(V(-20, -140, 40));
  mirrored->setRotation(V(0, 30, 0));
  // A negative scale reverses the triangles' winding; unless the merge turns them back, the bucket
  // would show this cube's inner sides.
  mirrored->setScale(V(-1, 1, 1));
  const auto faint = child(std::make_shared<ZrvCubePrimitive>(90, 90, 90), colour(Ogre::ColourValue::White, true));
  faint->setPosition(V(0, 140, -60));
  // Half transparent, so the comparison also covers a bucket that blends with what lies behind it.
  faint->setAlpha(0.5f);
  // The probes are computed from derived positions before any frame has been rendered, so the
  // graph is brought up to date by hand.
  engine->getRootSceneNode()->_update(true, false);

  // Each piece a little left of its centre, inside the face towards the
  // camera.
  std::vector<std::pair<int, int>> probes;
  for (const auto& piece : objects) {
    const auto [x, y] = pixelOf(piece->getNode()->_getDerivedPosition());
    probes.emplace_back(x - 30, y + 10);
  }
  // The sphere's upper shoulder, where its stretched normals face the light.
  probes.push_back(pixelOf(tall->getNode()->_getDerivedPosition() + V(-25, 60, 40)));
  render();
  // These colours must be read now, because the merge hides the pieces for good.
  std::vector<Ogre::ColourValue> unmerged;
  for (const auto& [x, y] : probes) unmerged.push_back(pixel(x, y));

  merge->mergeChildren();
  // Four different colours make four materials, and pieces of different materials cannot share a
  // bucket.
  ASSERT_EQ(merge->getBuckets().size(), 4u);
  render();
  for (std::size_t p = 0; p < probes.size(); ++p) {
    const auto [x, y] = probes[p];
    SCOPED_TRACE("probe " + std::to_string(p) + " at " + std::to_string(x) + ", " + std::to_string(y));
    // Two background pixels would match as well, so a probe that misses its piece has to fail
    // here.
    EXPECT_FALSE(isBackground(unmerged[p])) << "the probe looks at a piece";
    const Ogre::ColourValue merged = pixel(x, y);
    // The tolerance is three steps of 255: 0.500 against 0.510 is 127.5 against 130.05 and passes,
    // 0.515 gives 131.3 and fails.
    EXPECT_NEAR(merged.r * 255, unmerged[p].r * 255, 3);
    EXPECT_NEAR(merged.g * 255, unmerged[p].g * 255, 3);
    EXPECT_NEAR(merged.b * 255, unmerged[p].b * 255, 3);
  }
  EXPECT_FALSE(window->log.recorder().contains("Error"));
}

TEST_F(MergeGlTest, pickingFindsTheHiddenChildNeverABucket) {
  const auto piece = child(std::make_shared<ZrvCubePrimitive>(), colour(Ogre::ColourValue::Red, false));
  merge->mergeChildren();
  ASSERT_EQ(merge->getBuckets().size(), 1u);
  render();
  ASSERT_FALSE(isBackground(pixel(cx, cy))) << "the bucket draws the cube";
  for (const bool precise : {true, false}) {
    SCOPED_TRACE(precise);
    const std::vector<std::string> names =
        engine->getEntitiesUnderScreenPoint(cx, cy, SceneObject, precise, 0, false);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), piece->getEntityName());
    EXPECT_EQ(engine->getModelByEntityName(names.front()), piece.get());
    // rfind with start 0 matches at the beginning or not at all, so 0 means the name has the
    // buckets' prefix. Names behind the front one are checked too.
    for (const std::string& name : names) EXPECT_NE(name.rfind("ZrvMerge_", 0), 0u) << name;
  }
}

TEST_F(MergeGlTest, theRenderWalkNoLongerVisitsTheMergedPieces) {
  // Told each time OGRE's render walk hands the entity the camera.
  struct WalkCounter : Ogre::MovableObject::Listener {
    bool objectRendering(const Ogre::MovableObject*, const Ogre::Camera*) override {
      ++visits;
      // Returning false would keep the entity from being drawn in that frame and so change what is
      // measured.
      return true;
    }
    int visits = 0;
  } counter;
  const auto piece = child(std::make_shared<ZrvCubePrimitive>(), colour(Ogre::ColourValue::Red, false));
  // An object holds a single listener, so setting the counter would silently replace one already
  // there.
  ASSERT_EQ(piece->getEntity()->getListener(), nullptr);
  piece->getEntity()->setListener(&counter);
  render();
  // Proves the counter works; otherwise the zero expected after the merge would mean nothing.
  EXPECT_GT(counter.visits, 0) << "before the merge the walk reaches the piece";
  merge->mergeChildren();
  ASSERT_EQ(merge->getBuckets().size(), 1u);
  counter.visits = 0;
  render();
  render();
  // The counter lives on this test's stack while the entity lives on until TearDown, so the
  // pointer must be taken back first.
  piece->getEntity()->setListener(nullptr);
  EXPECT_EQ(counter.visits, 0);
  EXPECT_FALSE(isBackground(pixel(cx, cy))) << "the bucket draws the cube";
}

TEST_F(MergeGlTest, aTriangleOnVertex65535IsDrawnFromTheBucket) {
  // All but the last three vertices sit at one point far off; the last
  // triangle covers the window's centre, facing the camera (which looks
  // along +z when the engine flips z).
  std::vector<V> vertices(65536, V(0, 0, -1000));
  // Swapping the x signs swaps the winding. With the camera at positive z the corners run
  // counter-clockwise as seen from there; at negative z the factor -1 makes them do so from the
  // other side.
  const float facing = engine->getCamera()->getDerivedPosition().z > 0 ? 1.0f : -1.0f;
  vertices[65533] = V(-100 * facing, -100, 0);
  vertices[65534] = V(100 * facing, -100, 0);
  vertices[65535] = V(0, 100, 0);
  const std::vector<std::uint32_t> last{65533, 65534, 65535};
  const std::string red = colour(Ogre::ColourValue::Red, false);

  // A 16-bit index 0xFFFF restarts the primitive: drawn from such a buffer,
  // the triangle is lost.
  const auto narrow = child(std::make_shared<MeshObject>("narrow", makeTestMesh("narrow16", {}, {{vertices, last, false}})),
                            red);
  render();
  EXPECT_TRUE(isBackground(pixel(cx, cy))) << "GL restarts the primitive at 0xFFFF";
  // Drawn by its own entity and not merged, so it has to leave before the loop puts other
  // triangles on the same pixel.
  narrow->clear();
  merge->clear();

  for (const std::uint32_t count : {65535u, 65536u}) {
    SCOPED_TRACE(count);
    merge = std::make_shared<ZrvMerge>();
    merge->init();
    merge->addToScene(nullptr);
    // Takes the tail of the list, so the visible triangle stays on the last three vertices: 65535
    // of them end at index 65534, 65536 at 65535.
    std::vector<V> used(vertices.end() - count, vertices.end());
    child(std::make_shared<MeshObject>("wide", makeTestMesh("wide" + std::to_string(count), {},
                                                            {{used, {count - 3, count - 2, count - 1}, true}})),
          red);
    merge->mergeChildren();
    ASSERT_EQ(merge->getBuckets().size(), 1u);
    EXPECT_EQ(merge->getBuckets().front().mesh->getSubMesh(0)->indexData->indexBuffer->getType(),
              count == 65536 ? Ogre::HardwareIndexBuffer::IT_32BIT : Ogre::HardwareIndexBuffer::IT_16BIT);
    render();
    const Ogre::ColourValue seen = pixel(cx, cy);
    EXPECT_GT(seen.r, 0.8f);
    EXPECT_LT(seen.b, 0.2f);
    // Clearing leaves the child hidden, so red in the second round cannot come from the first
    // round's triangle.
    merge->clear();
  }
}
