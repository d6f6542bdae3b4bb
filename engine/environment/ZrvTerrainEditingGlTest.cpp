// What a built terrain does: the Alt brush, the heightfield collider,
// shading and shadows.
#include "engine/environment/TerrainTestFixture.h"

#include "engine/input/ZrvKeyboard.h"
#include "engine/lighting/ZrvDirectionalLight.h"
#include "engine/input/ZrvMouseManager.h"
#include "engine/input/ZrvSyntheticInput.h"
#include "engine/script/binding/LuaBinding.h"

#include <OgreEntity.h>
#include <OgreGpuProgramParams.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <Terrain/OgreTerrainGroup.h>
#include <Terrain/OgreTerrainLayerBlendMap.h>
#include <Terrain/OgreTerrainMaterialGeneratorA.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <tuple>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The height of the collider's triangles, as contacts meet them, over the
// world point (x, z); relative to the body's origin.
std::optional<float> colliderHeight(const btRigidBody& body, float x, float z) {
  // Receives the shape's triangles from Bullet and solves for the barycentric weights a, b and c
  // of (x, z) in the XZ plane. The first triangle that contains the point sets the height; later
  // ones are ignored.
  struct Search : btTriangleCallback {
    float x = 0, z = 0;
    std::optional<float> height;
    void processTriangle(btVector3* t, int, int) override {
      // Twice the signed area of the triangle seen from above. Near zero the triangle is upright
      // or degenerate, and the divisions below would blow up.
      const float d = (t[1].z() - t[2].z()) * (t[0].x() - t[2].x()) + (t[2].x() - t[1].x()) * (t[0].z() - t[2].z());
      if (std::abs(d) < 1e-6f || height) return;
      const float a = ((t[1].z() - t[2].z()) * (x - t[2].x()) + (t[2].x() - t[1].x()) * (z - t[2].z())) / d;
      const float b = ((t[2].z() - t[0].z()) * (x - t[2].x()) + (t[0].x() - t[2].x()) * (z - t[2].z())) / d;
      const float c = 1.0f - a - b;
      // A point on an edge shared by two triangles can get a slightly negative weight in both
      // through rounding. The slack lets one of them claim it instead of leaving a hole.
      const float slack = -1e-4f;
      if (a < slack || b < slack || c < slack) return;
      height = a * t[0].y() + b * t[1].y() + c * t[2].y();
    }
  } search;
  const btVector3 origin = body.getWorldTransform().getOrigin();
  // Bullet passes the triangles in the shape's local space, so the body's origin is taken off the
  // point. The body is not rotated, so an offset is enough.
  search.x = x - origin.x();
  search.z = z - origin.z();
  // The query box reaches one unit to each side and a million up and down, so the height need not
  // be known beforehand.
  const btVector3 around(1, 0, 1);
  const btVector3 tall(0, 1e6f, 0);
  const btVector3 at(search.x, 0, search.z);
  static_cast<const btConcaveShape*>(body.getCollisionShape())
      ->processAllTriangles(&search, at - around - tall, at + around + tall);
  // Empty when no triangle lies over the point, for example beyond the collider's edge.
  return search.height;
}

class TerrainEditingTest : public TerrainTest {
 protected:
  // Undoes the input, camera and Z flip changes of a test while the engine is still there, then
  // lets the base fixture tear down.
  void TearDown() override {
    keyboard().clearKeys();
    mouse().setMouseButtonDown(OgreBites::BUTTON_LEFT, false);
    mouse().resetMouseWheelDelta();
    engine->setCameraControllerPaused(false);
    for (btRigidBody* box : boxes) {
      // A rigid body owns neither its motion state nor its shape, so both are deleted by hand,
      // after the body has left the world.
      engine->getBulletWorld()->removeRigidBody(box);
      delete box->getMotionState();
      delete box->getCollisionShape();
      delete box;
    }
    boxes.clear();
    engine->setEnableZAxisFlip(1);
    TerrainTest::TearDown();
  }
  ZrvKeyboard& keyboard() { return *engine->getKeyboard(); }
  ZrvMouseManager& mouse() { return *ZrvMouseManager::getInstance(); }
  // One frame of the terrain's own step with Alt held, the pointer at the
  // window's centre and the camera above the origin looking down.
  void brushFrame(float seconds) {
    keyboard().setKeyDown(keyboard().getKeyCode("Alt"), true);
    mouse().setMousePosition(cx, cy);
    engine->getCamNode()->setPosition(0, 3000, 0);
    // An OGRE camera looks along -Z; pitched by -90 degrees about X it looks along -Y, so the ray
    // through the window's centre meets the ground at the origin.
    engine->getCamNode()->setOrientation(Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X));
    Ogre::FrameEvent event{};
    event.timeSinceLastFrame = seconds;
    // The terrain's step is called directly instead of rendering a frame, so the elapsed time is
    // exactly what the test passed.
    terrains.back()->frameRenderingQueued(event);
  }
  void rollWheel(int steps) {
    OgreBites::MouseWheelEvent event{};
    event.y = steps;
    mouse().HandleMouseWheelEvent(event);
    // The zero-length frame lets the terrain's step pick up the wheel movement.
    brushFrame(0.0f);
  }
  // A 20-unit box dropped from `height` over (x, z), left to settle.
  btRigidBody* dropBox(float x, float z, float height) {
    // Bullet takes half extents, so a box lying flat has its origin 10 above the ground.
    auto* shape = new btBoxShape(btVector3(10, 10, 10));
    btTransform start;
    start.setIdentity();
    start.setOrigin(btVector3(x, height, z));
    btVector3 inertia;
    shape->calculateLocalInertia(1.0f, inertia);
    auto* box = new btRigidBody(1.0f, new btDefaultMotionState(start), shape, inertia);
    engine->getBulletWorld()->addRigidBody(box);
    // Recorded so that TearDown can free the box even when an assertion ends the test early.
    boxes.push_back(box);
    return box;
  }
  void settle() {
    // The time passed equals the fixed step, so a call advances one step; 600 of them make ten
    // simulated seconds.
    for (int step = 0; step < 600; ++step) engine->getBulletWorld()->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
  }
  static float restingHeight(const btRigidBody* box) { return box->getWorldTransform().getOrigin().y(); }

  std::vector<btRigidBody*> boxes;
};

TEST_F(TerrainEditingTest, theHeightBrushRaisesWithAFalloffLowersAlikeAndIsCutAtTheEdge) {
  auto terrain = makeTerrain(128, flat);
  Ogre::Terrain* built = terrain->getTerrain();
  ASSERT_EQ(built->getSize(), 129);
  // Of 128 gaps, 0.0625 is a radius of 8 vertices.
  terrain->setBrushSize(0.0625f);
  terrain->modifyTerrain(built, Ogre::Vector3::ZERO, 0.1f, true);
  EXPECT_NEAR(built->getHeightAtPoint(64, 64), 100.0f, 0.01f);
  // Half-way out the falloff leaves 1 - (4 / 8)² = 0.75 of the centre's 100. The same distance
  // along the other axis must give the same, and vertex 72, at the full radius, gets nothing.
  EXPECT_NEAR(built->getHeightAtPoint(68, 64), 75.0f, 0.01f);
  EXPECT_NEAR(built->getHeightAtPoint(64, 60), 75.0f, 0.01f);
  EXPECT_NEAR(built->getHeightAtPoint(72, 64), 0.0f, 0.01f);
  // The same stroke downwards must cancel the first one, both at the centre and on the slope.
  terrain->modifyTerrain(built, Ogre::Vector3::ZERO, 0.1f, false);
  EXPECT_NEAR(built->getHeightAtPoint(64, 64), 0.0f, 0.01f);
  EXPECT_NEAR(built->getHeightAtPoint(68, 64), 0.0f, 0.01f);
  // The first stroke is centred on the corner vertex (128, 0), since +Z maps to row 0. The other
  // two start outside the terrain, one of them far enough for an index computed from it to be
  // huge.
  for (const Ogre::Vector3& past : {Ogre::Vector3(2500, 0, 2500), Ogre::Vector3(-2600, 0, 2700),
                                    Ogre::Vector3(1e9f, 0, -1e9f)}) {
    terrain->modifyTerrain(built, past, 0.1f, true);
  }
  EXPECT_NEAR(built->getHeightAtPoint(128, 0), 100.0f, 0.01f) << "the corner under the brush";
}

TEST_F(TerrainEditingTest, theLayerBrushPaintsTheTopLayerFirstAndErasingHandsWeightDown) {
  auto terrain = makeTerrain(64, flat);
  Ogre::Terrain* built = terrain->getTerrain();
  // The base layer has no blend map, so three layers give maps 1 and 2.
  ASSERT_EQ(built->getLayerCount(), 3);
  Ogre::TerrainLayerBlendMap* grassMap = built->getLayerBlendMap(1);
  Ogre::TerrainLayerBlendMap* rockMap = built->getLayerBlendMap(2);
  std::size_t x = 0, y = 0;
  // Blend maps have their own resolution and row order, so the terrain's middle is converted to a
  // pixel first.
  grassMap->convertTerrainToImageSpace(0.5f, 0.5f, &x, &y);
  terrain->setBrushSize(0.1f);
  // The centre gains three times the amount passed, so 0.05 / 3 paints a weight of 0.05.
  terrain->modifyBlendMaps(built, Ogre::Vector3::ZERO, 0.05f / 3.0f, true);
  EXPECT_NEAR(rockMap->getBlendValue(x, y), 0.05f, 1e-3f);
  EXPECT_NEAR(grassMap->getBlendValue(x, y), 0.05f, 1e-3f);

  grassMap->setBlendValue(x, y, 0.5f);
  rockMap->setBlendValue(x, y, 0.5f);
  // Erasing 0.1 takes the rock from 0.5 to 0.4 and hands that 0.1 to the grass, which rises to 0.6
  // and then loses 0.1 itself. Without the hand-over the grass would end at 0.4.
  terrain->modifyBlendMaps(built, Ogre::Vector3::ZERO, 0.1f / 3.0f, false);
  EXPECT_NEAR(rockMap->getBlendValue(x, y), 0.4f, 1e-3f);
  EXPECT_NEAR(grassMap->getBlendValue(x, y), 0.5f, 1e-3f) << "0.6 after the hand-over, then its own erase";
}

TEST_F(TerrainEditingTest, theWheelResizesTheBrushWithinItsLimits) {
  makeTerrain(16, flat);
  ZrvTerrain& terrain = *terrains.back();
  rollWheel(10);
  EXPECT_NEAR(terrain.getBrushSize(), 0.021f, 1e-6f);
  // The step must use up the wheel movement, or the next frame would resize the brush again.
  EXPECT_EQ(mouse().getMouseWheelDelta(), 0.0f);
  // Far more steps than the range holds, so the size can only stop at the limit.
  rollWheel(100000);
  EXPECT_FLOAT_EQ(terrain.getBrushSize(), 0.1f);
  rollWheel(-100000);
  EXPECT_FLOAT_EQ(terrain.getBrushSize(), 0.001f);
}

TEST_F(TerrainEditingTest, altAndTheLeftButtonSculptInTheEditorOnlyAndAltUpResumesTheCamera) {
  auto terrain = makeTerrain(64, flat);
  terrain->setBrushSize(0.05f);
  Ogre::Terrain* built = terrain->getTerrain();
  // The button stays down for the whole test, so the running state and Alt are what make the
  // difference.
  mouse().setMouseButtonDown(OgreBites::BUTTON_LEFT, true);
  engine->setRunning(true);
  brushFrame(0.1f);
  EXPECT_FLOAT_EQ(built->getHeightAtPoint(32, 32), 0.0f) << "a running game is not sculpted";
  EXPECT_FALSE(terrain->isEditMode());
  engine->setRunning(false);
  brushFrame(0.1f);
  EXPECT_TRUE(terrain->isEditMode());
  EXPECT_GT(built->getHeightAtPoint(32, 32), 50.0f);
  EXPECT_TRUE(terrain->getEditMarker()->isVisible());
  keyboard().clearKeys();
  Ogre::FrameEvent event{};
  // With Alt up, one more step must leave edit mode and hide the marker, although the left button
  // is still held.
  terrain->frameRenderingQueued(event);
  EXPECT_FALSE(terrain->isEditMode());
  EXPECT_FALSE(terrain->getEditMarker()->isVisible());
}

TEST_F(TerrainEditingTest, altPressedInTheFirstFrameOfARebuiltTerrainIsAnOrdinaryKeyPress) {
  auto terrain = makeTerrain(16, flat);
  // Emptied after the first build, so that buildCount() sees the rebuild alone.
  window->log.recorder().clear();
  terrain->setGrassTile(20.0f);
  // The new tile size takes effect in a later frame. Stopping right after the build makes the next
  // frame the first one with the new terrain; five frames bound the wait.
  for (int frame = 0; frame < 5 && buildCount() == 0; ++frame) engine->getRoot()->renderOneFrame();
  ASSERT_EQ(buildCount(), 1);
  // OGRE draws no overlay in the new terrain's first frame: ImGui's frame
  // must not stay open for the key that comes between frames.
  engine->getRoot()->renderOneFrame();
  const int alt = keyboard().getKeyCode("Alt");
  // The key goes through the engine's event path rather than being set as held, as brushFrame
  // does, because the handling of the event itself is under test.
  engine->dispatchSyntheticKey(alt, ZrvSyntheticInput::modifierOf("Alt"), true);
  engine->getRoot()->renderOneFrame();
  EXPECT_TRUE(terrain->isEditMode());
  engine->dispatchSyntheticKey(alt, 0, false);
  engine->getRoot()->renderOneFrame();
  EXPECT_FALSE(terrain->isEditMode());
}

TEST_F(TerrainEditingTest, aRaisedCentreSurvivesARebuildThatKeepsTheHeightField) {
  auto terrain = makeTerrain(64, flat);
  terrain->setBrushSize(0.05f);
  terrain->modifyTerrain(terrain->getTerrain(), Ogre::Vector3::ZERO, 0.1f, true);
  // A new tile size rebuilds the terrain but has no bearing on its heights, so the sculpted 100
  // must still be there.
  terrain->setGrassTile(20.0f);
  endFrame();
  EXPECT_NEAR(terrain->getTerrain()->getHeightAtPoint(32, 32), 100.0f, 0.01f);
  terrain->setTerrainHeight(200.0f);
  endFrame();
  EXPECT_NEAR(terrain->getTerrain()->getHeightAtPoint(32, 32), 0.0f, 0.01f) << "a new height scale starts over";
}

TEST_F(TerrainEditingTest, boxesComeToRestOnTheHighAndTheLowHalfWhateverTheZFlip) {
  // Rows 0 to 31 are white and the rest black, so the terrain is a plateau beside a plain.
  const std::string halves = pictures.writePixels("halves.png", 65, 65, [](unsigned, unsigned y) {
    return y < 32 ? Ogre::ColourValue::White : Ogre::ColourValue::Black;
  });
  for (int flip : {1, 0}) {
    engine->setEnableZAxisFlip(flip);
    // Set before setCollision, which builds no body outside a running game.
    engine->setRunning(true);
    auto terrain = makeTerrain(64, halves);
    terrain->setCollision(1);
    ASSERT_NE(terrain->getTerrainBody(), nullptr);
    // Where the rendered terrain is high: the picture's top half.
    const float highZ = terrain->getTerrain()->getHeightAtWorldPosition(0, 0, 1250) > 100 ? 1250.0f : -1250.0f;
    ASSERT_NEAR(terrain->getTerrain()->getHeightAtWorldPosition(0, 0, highZ), 255.0f, 0.5f);
    btRigidBody* high = dropBox(0, highZ, 600);
    btRigidBody* low = dropBox(0, -highZ, 600);
    settle();
    // The plateau at 255 plus the half box of 10 gives 265; on the plain, 0 + 10 gives 10. A
    // collider with its rows the wrong way round would swap the two.
    EXPECT_NEAR(restingHeight(high), 265.0f, 1.0f) << "flip " << flip;
    EXPECT_NEAR(restingHeight(low), 10.0f, 1.0f) << "flip " << flip;
    terrain->clear();
    for (btRigidBody* box : {high, low}) {
      engine->getBulletWorld()->removeRigidBody(box);
      delete box->getMotionState();
      delete box->getCollisionShape();
      delete box;
    }
    // These boxes are already deleted; left in the list, TearDown would delete them a second time.
    boxes.clear();
  }
}

TEST_F(TerrainEditingTest, theColliderMeetsTheDrawnSurfaceBetweenVerticesToo) {
  // Heights that differ along both diagonals of every quad.
  const std::string bumps = pictures.writePixels("bumps.png", 17, 17, [](unsigned x, unsigned y) {
    // In the quad from (1, 1) to (2, 2) the corners are 0.9 and 0.7 on one diagonal, 0.5 and 0 on
    // the other. The centre is then 0.8 or 0.25 of the height range, depending on which diagonal
    // splits the quad, so a wrong split shows clearly.
    const float value = static_cast<float>((x * 7 + y * 13) % 11) / 10.0f;
    return Ogre::ColourValue(value, value, value);
  });
  engine->setRunning(true);
  auto terrain = makeTerrain(16, bumps, 1600.0f, 255.0f);
  // Off the origin, so that mixing up local and world X would show. The terrain now spans -760 to
  // 840 in X.
  terrain->setX(40.0f);
  terrain->setCollision(1);
  ASSERT_NE(terrain->getTerrainBody(), nullptr);
  const btRigidBody& body = *terrain->getTerrainBody();
  const btVector3 origin = body.getWorldTransform().getOrigin();
  // Vertices, edge middles and quad centres (where the two diagonals of a
  // quad differ most), then points anywhere.
  for (const auto& [x0, z0, step] : {std::tuple{-760.0f, -800.0f, 50.0f}, {-700.0f, -730.0f, 67.0f}}) {
    for (float x = x0; x < 840.0f; x += step) {
      for (float z = z0; z < 800.0f; z += step) {
        const std::optional<float> height = colliderHeight(body, x, z);
        ASSERT_TRUE(height) << x << ", " << z;
        // The shape's heights are relative to the middle of their range; the body's origin holds
        // that lift, and adding it gives world height.
        EXPECT_NEAR(*height + origin.y(), terrain->getTerrain()->getHeightAtWorldPosition(x, 0, z), 0.5f)
            << x << ", " << z;
      }
    }
  }
}

TEST_F(TerrainEditingTest, theColliderFollowsMovesAndIsMadeOnlyWhileTheGameRuns) {
  auto terrain = makeTerrain(16, flat);
  // The flag is taken but no body is made; once the game runs, the second call builds it.
  terrain->setCollision(1);
  EXPECT_EQ(terrain->getTerrainBody(), nullptr) << "edit mode";
  engine->setRunning(true);
  terrain->setCollision(1);
  ASSERT_NE(terrain->getTerrainBody(), nullptr);
  // Two ways of moving, a property and the gizmo, must both carry the existing body along.
  terrain->setX(300.0f);
  terrain->onGizmoMoved(Ogre::Vector3(300, 40, -200));
  const btVector3 origin = terrain->getTerrainBody()->getWorldTransform().getOrigin();
  EXPECT_FLOAT_EQ(origin.x(), 300.0f);
  // Flat ground at height 0 has no lift, so the body's Y is the terrain's own 40.
  EXPECT_FLOAT_EQ(origin.y(), 40.0f);
  EXPECT_FLOAT_EQ(origin.z(), -200.0f);
  EXPECT_FLOAT_EQ(terrain->getTerrain()->getPosition().z, -200.0f);
  terrain->setVisibility(0);
  EXPECT_NE(terrain->getTerrainBody(), nullptr) << "hidden, it still collides";
  terrain->removeFromScene();
  EXPECT_EQ(terrain->getTerrainBody(), nullptr);
}

TEST_F(TerrainEditingTest, shadingIsWhiteUnlitAndAWeakAmbientWithTintedEmissiveWhenLit) {
  auto terrain = makeTerrain(16, flat);
  const Ogre::MaterialPtr& material = terrain->getTerrain()->getMaterial();
  // The flag asks for the unlit look: false gives the weak ambient with the tint as
  // self-illumination, where blue is 64 / 255 = 0.251.
  terrain->applyShadingToTerrainMaterial(material, false, Ogre::ColourValue(48 / 255.0f, 48 / 255.0f, 64 / 255.0f));
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  EXPECT_EQ(pass->getAmbient(), Ogre::ColourValue(0.3f, 0.3f, 0.3f, 1));
  EXPECT_NEAR(pass->getSelfIllumination().b, 0.251f, 1e-3f);
  // The black tint passed here must be ignored, as unlit means white in both colours.
  terrain->applyShadingToTerrainMaterial(material, true, Ogre::ColourValue::Black);
  EXPECT_EQ(pass->getAmbient(), Ogre::ColourValue::White);
  EXPECT_EQ(pass->getSelfIllumination(), Ogre::ColourValue::White);
  const auto params = pass->getFragmentProgramParameters();
  ASSERT_TRUE(params->_findNamedConstantDefinition("ambient")) << "the generated programs read \"ambient\"";
}

TEST_F(TerrainEditingTest, aLitTerrainTakesTheSunAndItsProgramsTheAmbientOfItsPasses) {
  engine->setRunning(true);
  auto sun = std::make_shared<ZrvDirectionalLight>();
  sun->setRotationX(90);
  sun->setDiffuse(0.5f);
  sun->setAmbient(1);
  sun->setEffectAllMaterials(1);
  // The light's gizmo is off so that it cannot show up in the pixel read below.
  sun->setGizmoEnabled(0);
  sun->addToScene(nullptr);
  auto terrain = makeTerrain(16, flat);
  terrain->setTextureTile(2.0f);
  endFrame();
  const Ogre::ColourValue seen = centreFromAbove(1000.0f);
  EXPECT_GT(seen.r, 0.1f) << "lit, not black";
  // A grey or white surface would have equal red and green; the margin proves that the texture
  // takes part.
  EXPECT_GT(seen.r, seen.g + 0.05f) << "in the texture's colour";
  Ogre::Pass* pass = terrain->getTerrain()->getMaterial()->getTechnique(0)->getPass(0);
  EXPECT_EQ(pass->getAmbient(), Ogre::ColourValue(0.3f, 0.3f, 0.3f, 1));
  // The scene's ambient light scaled by the pass, plus its self-illumination, clamped to 1, is
  // what the program should receive.
  Ogre::ColourValue expected =
      pass->getAmbient() * engine->getSceneManager()->getAmbientLight() + pass->getSelfIllumination();
  expected.saturate();
  const auto params = pass->getFragmentProgramParameters();
  const Ogre::GpuConstantDefinition* ambient = params->_findNamedConstantDefinition("ambient");
  ASSERT_NE(ambient, nullptr);
  // physicalIndex is the constant's offset in the parameters' float buffer.
  const float* value = params->getFloatPointer(ambient->physicalIndex);
  EXPECT_NEAR(value[0], expected.r, 1e-4f);
  EXPECT_NEAR(value[1], expected.g, 1e-4f);
  EXPECT_NEAR(value[2], expected.b, 1e-4f);
  sun->clear();
}

TEST_F(TerrainEditingTest, aPickerNamingAMissingLightLeavesTheRunningTerrainInItsTexturesColour) {
  engine->setRunning(true);
  auto terrain = makeTerrain(16, flat);
  terrain->setTextureTile(2.0f);
  endFrame();
  // No light answers to this name, so the terrain must fall back to the unlit look and show the
  // texture's plain colour.
  terrain->setLightPicker("noSuchLight");
  const Ogre::ColourValue seen = centreFromAbove(1000.0f);
  EXPECT_NEAR(seen.r, kBaseColour.r, 0.06f);
  EXPECT_NEAR(seen.g, kBaseColour.g, 0.06f);
  EXPECT_NEAR(seen.b, kBaseColour.b, 0.06f);
}

TEST_F(TerrainEditingTest, aLightAddedAfterAnotherLeftLightsNeitherTheTerrainNorAScriptMadeObjectPickedForIt) {
  engine->setRunning(true);
  // Runs a script in the engine's Lua state and reports its error as a test failure.
  const auto run = [this](const std::string& code) {
    const auto result = LuaState::run(engine->getLua(), code, "=test");
    ASSERT_TRUE(result) << result.error;
  };
  run(R"(
    lamp = ZrvDirectionalLight.new()
    lamp.name = "Lamp"; lamp.rotationX = 90; lamp.diffuse = 1; lamp.ambient = 0; lamp.gizmoEnabled = 0
    lamp:addToScene()
    box = ZrvCube.new()
    box.name = "box"; box.x = 1500; box.y = 100
    box:init(); box:addToScene()
    box.lightPicker = "Lamp")");
  auto terrain = makeTerrain(16, flat);
  terrain->setTextureTile(2.0f);
  terrain->setLightPicker("Lamp");
  endFrame();
  const auto boxFromAbove = [this] {
    engine->getCamNode()->setPosition(1500, 1000, 0);
    engine->getRoot()->renderOneFrame();
    engine->getRoot()->renderOneFrame();
    return GlTestWindow::pixelOf(*engine->getWindow(), cx, cy);
  };
  const Ogre::ColourValue litTerrain = centreFromAbove(1000.0f);
  const Ogre::ColourValue litBox = boxFromAbove();

  // Removing the lamp and dropping the script's reference leaves both pickers naming a light that
  // is gone. The pictures taken next are the baseline for the torch.
  run("lamp:remove(); lamp = nil");
  const Ogre::ColourValue terrainBefore = centreFromAbove(1000.0f);
  const Ogre::ColourValue boxBefore = boxFromAbove();
  // Without these two checks the comparison below would also pass if neither object reacted to
  // light.
  EXPECT_GT(litTerrain.r, terrainBefore.r + 0.05f) << "the lamp lit the terrain";
  EXPECT_GT(litBox.r, boxBefore.r + 0.05f) << "the lamp lit the box";

  // The torch has another name than the pickers hold, and its pure green makes a leak stand out in
  // one channel.
  run(R"(
    torch = ZrvDirectionalLight.new()
    torch.name = "Torch"; torch.rotationX = 90; torch.color = "0x00FF00"; torch.diffuse = 1; torch.ambient = 0
    torch.gizmoEnabled = 0
    torch:addToScene())");
  const Ogre::ColourValue terrainAfter = centreFromAbove(1000.0f);
  const Ogre::ColourValue boxAfter = boxFromAbove();
  for (const auto& [before, after, what] : {std::tuple{terrainBefore, terrainAfter, "terrain"},
                                            std::tuple{boxBefore, boxAfter, "box"}}) {
    EXPECT_NEAR(after.r, before.r, 0.02f) << what;
    EXPECT_NEAR(after.g, before.g, 0.02f) << what << ": the torch lights it";
    EXPECT_NEAR(after.b, before.b, 0.02f) << what;
  }
  // The script's objects are released here, as no C++ handle in this test holds them.
  run("torch:remove(); torch = nil; box:clear(); box = nil");
}

TEST_F(TerrainEditingTest, shadowTypeNoneStopsReceivingWithoutARebuildAndKeepsTheShading) {
  auto terrain = makeTerrain(16, flat);
  terrain->setShadowType("Modulative");
  endFrame();
  // The profile belongs to OGRE's global terrain options, not to this terrain, so it can be read
  // before and after the change.
  auto* profile = dynamic_cast<Ogre::TerrainMaterialGeneratorA::SM2Profile*>(
      Ogre::TerrainGlobalOptions::getSingleton().getDefaultMaterialGenerator()->getActiveProfile());
  ASSERT_NE(profile, nullptr);
  EXPECT_TRUE(profile->getReceiveDynamicShadowsEnabled());
  window->log.recorder().clear();
  terrain->setShadowType("None");
  endFrame();
  EXPECT_FALSE(profile->getReceiveDynamicShadowsEnabled());
  // Changing what the profile receives must be enough, without building the terrain anew.
  EXPECT_EQ(buildCount(), 0);
  EXPECT_TRUE(terrain->reapplyShadingIfRegenerated()) << "OGRE made the material again";
  // The pass is fetched afresh because the material has been made again, and the unlit white must
  // have been put back on it.
  EXPECT_EQ(terrain->getTerrain()->getMaterial()->getTechnique(0)->getPass(0)->getAmbient(),
            Ogre::ColourValue::White);
}

}  // namespace
