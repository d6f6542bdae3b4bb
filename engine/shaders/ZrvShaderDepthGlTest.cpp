#include "engine/shaders/ShaderTestScene.h"

#include "engine/input/ZrvMouseManager.h"

#include <OgreCamera.h>
#include <OgreGpuProgramParams.h>
#include <OgreRenderWindow.h>
#include <OgreViewport.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The depth picture of screen shaders and the values every shader gets each
// frame, in a running game on the shared engine window.
class ShaderDepthGlTest : public ShaderSceneTest {
 protected:
  void SetUp() override {
    ShaderSceneTest::SetUp();
    if (HasFatalFailure()) return;
    farClip = engine->getCamera()->getFarClipDistance();
    // The plane fills the view at a distance of 500.
    planeNode->setScale(100, 100, 1);
    engine->setRunning(true);
  }
  void TearDown() override {
    engine->setRunning(false);
    engine->getCamera()->setFarClipDistance(farClip);
    ShaderSceneTest::TearDown();
    for (int frame = 0; frame < 2; ++frame) engine->getRoot()->renderOneFrame();
  }
  ZrvShader& screen(const std::string& name, const std::vector<std::string>& body) {
    ZrvShader& made = shader(name, body, {}, false);
    made.setTarget("Screen");
    made.init();
    return made;
  }
  float centreRed() {
    for (int frame = 0; frame < 4; ++frame) engine->getRoot()->renderOneFrame();
    return GlTestWindow::pixelOf(*engine->getWindow(), cx, cy).r;
  }
  // A box of its own transparent material between the camera and the
  // plane, 250 away from the camera.
  void addGlass(const std::string& material) {
    Ogre::MaterialPtr glass = engine->getMaterialManager()->resetOrCreateMaterial(material);
    Ogre::Pass* pass = glass->getTechnique(0)->getPass(0);
    pass->setLightingEnabled(false);
    pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    pass->setDepthWriteEnabled(false);
    pass->setDiffuse(1, 1, 1, 0.5f);
    glassMaterial = material;
    glassBox = scene().createEntity(Ogre::SceneManager::PT_CUBE);
    glassBox->setMaterialName(material);
    glassNode = scene().getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, 250));
    glassNode->attachObject(glassBox);
  }
  void removeGlass() {
    glassNode->detachAllObjects();
    scene().destroySceneNode(glassNode);
    scene().destroyEntity(glassBox);
    MaterialManager::releaseMaterialResource(glassMaterial);
  }

  float farClip = 0.0f;
  std::string glassMaterial;
  Ogre::Entity* glassBox = nullptr;
  Ogre::SceneNode* glassNode = nullptr;
};

const std::vector<std::string> kShowDepth = {"outColor = vec4(vec3(zrvSampleDepth(uv)), 1.0);"};

// The picture holds distance / far clip in four bytes. Read through the
// window's eight bits the depth itself is only good to a step of 1/255, so
// the shader also shows the fraction of the depth times 255 and times
// 65025: each is the depth to one byte further, and a formula off by as
// little as 1e-5 of the range shows there.
TEST_F(ShaderDepthGlTest, thePictureHoldsDistanceOverFarClipToItsThirdByte) {
  struct Plane {
    float farClip, distance;
  };
  const Plane planes[] = {{1000, 500}, {1000, 123}, {1000, 777}, {1000000, 500}};
  struct Lens {
    const char* body;
    double scale;
    float tolerance;
  };
  const Lens lenses[] = {
      {"outColor = vec4(vec3(zrvSampleDepth(uv)), 1.0);", 1.0, 0.75f / 255},
      {"outColor = vec4(vec3(fract(zrvSampleDepth(uv) * 255.0)), 1.0);", 255.0, 1.5f / 255},
      {"outColor = vec4(vec3(fract(zrvSampleDepth(uv) * 65025.0)), 1.0);", 65025.0, 5.0f / 255},
  };
  for (const Plane& plane : planes) {
    engine->getCamera()->setFarClipDistance(plane.farClip);
    // The camera stands at z = 500, looking down -z.
    planeNode->setPosition(0, 0, 500 - plane.distance);
    for (const Lens& lens : lenses) {
      ZrvShaderManager::getInstance()->clear();
      shaders.clear();
      screen("Depth", {lens.body});
      const double depth = static_cast<double>(plane.distance) / plane.farClip * lens.scale;
      EXPECT_NEAR(centreRed(), depth - std::floor(depth), lens.tolerance)
          << plane.distance << " of " << plane.farClip << ", times " << lens.scale;
    }
  }
}

TEST_F(ShaderDepthGlTest, nothingDrawnReadsAsTheFarEnd) {
  engine->getCamera()->setFarClipDistance(1000);
  planeNode->setVisible(false);
  screen("Depth", kShowDepth);
  EXPECT_NEAR(centreRed(), 1.0f, 0.01f);
}

TEST_F(ShaderDepthGlTest, aSkyIsLeftOutOfTheDepthPicture) {
  engine->getCamera()->setFarClipDistance(1000);
  planeNode->setVisible(false);
  // 300 in front of the camera: z + 300 = 0.
  scene().setSkyPlane(true, Ogre::Plane(Ogre::Vector3::UNIT_Z, -300), kWhite, 1000, 1);
  const float sky = centreRed();
  screen("Depth", kShowDepth);
  const float depth = centreRed();
  scene().setSkyPlane(false, Ogre::Plane(), "");
  EXPECT_NEAR(sky, 1.0f, 0.01f) << "the sky draws";
  EXPECT_NEAR(depth, 1.0f, 0.01f);
}

TEST_F(ShaderDepthGlTest, transparentObjectsStayOutOfTheDepthPictureUnlessAShaderWantsThem) {
  engine->getCamera()->setFarClipDistance(1000);
  addGlass("ShaderTestGlass");
  screen("Depth", kShowDepth);
  EXPECT_NEAR(centreRed(), 0.5f, 0.01f);
  removeGlass();

  addGlass("ShaderTestGlassKept");
  ZrvShader& keeping = shader("Keeping", kShowDepth, {}, false);
  keeping.setTarget("Screen");
  keeping.setExcludeTransparentFromDepth(0);
  keeping.init();
  // The box's front face is 200 away: its half size of 50 in front of 250.
  EXPECT_NEAR(centreRed(), 0.2f, 0.01f);
  removeGlass();
}

TEST_F(ShaderDepthGlTest, theCameraPositionIsWhereTheUserSeesTheSceneFrom) {
  // The camera node stands at z = 500; mirrored in z, as the programs
  // start, the user sees the scene from z = -500.
  for (const bool flip : {false, true}) {
    SCOPED_TRACE(flip ? "mirrored" : "unmirrored");
    engine->setEnableZAxisFlip(flip ? 1 : 0);
    ZrvShader& reader = screen(flip ? "EyeMirrored" : "Eye", {"outColor = vec4(cameraPosition, 1.0);"});
    ASSERT_TRUE(reader.isBuilt());
    ZrvShaderManager::getInstance()->updateFrameBuiltins(0.1f);
    std::vector<float> eye;
    reader.forEachLiveParams([&](Ogre::GpuProgramParameters& parameters) {
      const Ogre::GpuConstantDefinition* definition = parameters._findNamedConstantDefinition("cameraPosition");
      if (!definition || !eye.empty()) return;
      const float* start = parameters.getFloatPointer(definition->physicalIndex);
      eye.assign(start, start + 3);
    });
    ASSERT_EQ(eye.size(), 3u);
    EXPECT_NEAR(eye[0], 0.0f, 1e-3f);
    EXPECT_NEAR(eye[1], 0.0f, 1e-3f);
    EXPECT_NEAR(eye[2], flip ? -500.0f : 500.0f, 1e-3f);
  }
  engine->setEnableZAxisFlip(0);
}

TEST_F(ShaderDepthGlTest, frameBuiltInsCarryResolutionMouseAndATimeThatRestartsWithTheGame) {
  ZrvShader& reader = screen("Reader", {"outColor = zrvResolution;"});
  ASSERT_TRUE(reader.isBuilt());
  const auto mouse = ZrvMouseManager::getInstance();
  const Ogre::Viewport* viewport = engine->getWindow()->getViewport(0);
  const int width = viewport->getActualWidth();
  const int height = viewport->getActualHeight();
  mouse->setMousePosition(width / 2, height / 2);
  auto& manager = *ZrvShaderManager::getInstance();
  manager.updateFrameBuiltins(0.25f);
  manager.updateFrameBuiltins(0.25f);
  const auto value = [&reader](const char* name) {
    std::vector<float> found;
    reader.forEachLiveParams([&](Ogre::GpuProgramParameters& parameters) {
      if (!found.empty()) return;
      const Ogre::GpuConstantDefinition* definition = parameters._findNamedConstantDefinition(name);
      if (!definition) return;
      const float* start = parameters.getFloatPointer(definition->physicalIndex);
      found.assign(start, start + 4);
    });
    return found;
  };
  const std::vector<float> resolution = value("zrvResolution");
  ASSERT_EQ(resolution.size(), 4u);
  EXPECT_FLOAT_EQ(resolution[0], static_cast<float>(width));
  EXPECT_FLOAT_EQ(resolution[1], static_cast<float>(height));
  EXPECT_FLOAT_EQ(resolution[2], 1.0f / static_cast<float>(width));
  EXPECT_FLOAT_EQ(resolution[3], 1.0f / static_cast<float>(height));
  const std::vector<float> pointer = value("zrvMouse");
  ASSERT_EQ(pointer.size(), 4u);
  EXPECT_NEAR(pointer[0], 0.5f, 1.0f / static_cast<float>(width));
  EXPECT_NEAR(pointer[1], 0.5f, 1.0f / static_cast<float>(height));
  EXPECT_EQ(pointer[2], 0.0f);
  const std::vector<float> time = value("zrvTime");
  ASSERT_EQ(time.size(), 4u);
  EXPECT_FLOAT_EQ(time[0], 0.5f);
  EXPECT_FLOAT_EQ(time[1], 0.25f);

  // A stop and a new play reload the game, which clears the manager.
  manager.clear();
  shaders.clear();
  ZrvShader& again = screen("Reader", {"outColor = zrvResolution;"});
  manager.updateFrameBuiltins(0.1f);
  std::vector<float> restarted;
  again.forEachLiveParams([&](Ogre::GpuProgramParameters& parameters) {
    const Ogre::GpuConstantDefinition* definition = parameters._findNamedConstantDefinition("zrvTime");
    if (definition && restarted.empty()) restarted.push_back(*parameters.getFloatPointer(definition->physicalIndex));
  });
  ASSERT_EQ(restarted.size(), 1u);
  EXPECT_FLOAT_EQ(restarted[0], 0.1f);
}

// Each test runs in a program of its own: the second engine is opened here.
TEST_F(ShaderDepthGlTest, aSecondEngineInTheSameProgramDrawsTheDepthPictureToo) {
  for (int round = 0; round < 2; ++round) {
    if (round == 1) {
      TearDown();
      TearDownTestSuite();
      SetUpTestSuite();
      SetUp();
      ASSERT_FALSE(HasFatalFailure());
    }
    engine->getCamera()->setFarClipDistance(1000);
    screen("Depth", kShowDepth);
    EXPECT_NEAR(centreRed(), 0.5f, 0.01f) << "engine " << round + 1;
  }
}

}  // namespace
