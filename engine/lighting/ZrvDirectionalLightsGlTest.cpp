/*
 * Draws a cube floating over a grey ground and checks that directional and spot lights give it
 * shadows and light shafts. The fixture builds the two objects and points the camera at them; a
 * test then adds lights through one helper, which finishes the setup before the light enters the
 * scene. Picture checks refresh the light manager, draw frames and compare pixels read back from
 * the window. The other checks read scene settings, log lines and the shadow manager's request
 * count. The managers are shared instances, so lights have to be cleared between tests.
 */
#include "engine/lighting/ZrvDirectionalLight.h"
#include "engine/lighting/ZrvSpotLight.h"

#include "engine/core/SuiteEngineWindow.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/lighting/ZrvShadowManager.h"
#include "engine/primitives/ZrvCube.h"
#include "engine/script/binding/LuaBinding.h"

#include <OgreCamera.h>
#include <OgreRenderWindow.h>
#include <OgreShaderExIntegratedPSSM3.h>
#include <OgreShaderGenerator.h>
#include <OgreShaderRenderState.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include <OgreBillboardSet.h>
#include <OgreGpuProgramManager.h>
#include <OgreLight.h>
#include <OgreRoot.h>
#include <OgreShadowCameraSetupLiSPSM.h>
#include <OgreSceneManager.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <memory>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A grey ground 1000 wide at y 0 and a cube 100 wide floating above its
// centre, seen from above and in front.
class ShadowSceneTest : public SuiteEngineTest {
 protected:
  void SetUp() override {
    SuiteEngineTest::SetUp();
    // A fatal assertion in the base setup returns only from that function, so without this check
    // the code below would run on an engine that did not start.
    if (HasFatalFailure()) return;
    const std::string grey =
        engine->getMaterialManager()->generateColorMaterial(Ogre::ColourValue(0.7f, 0.7f, 0.7f), false, true, false, true);
    // As a material with a shadow type: it receives shadows.
    engine->getMaterialManager()->setMaterialReceiveShadows(grey, true);
    // The slab is 10 thick and centred at -5, which puts its top face at y 0, where the shadow
    // tests sample. The cube spans y 100 to 200.
    ground = makeCube(1000, 10, 1000, Ogre::Vector3(0, -5, 0), grey, 9001);
    box = makeCube(100, 100, 100, Ogre::Vector3(0, 150, 0), grey, 9002);
    // The line of sight from here to the origin is at most about y 36 within the cube's depth of
    // -50 to 50, well under its bottom at 100. The cube therefore never hides the ground that is
    // sampled.
    engine->getCamNode()->setPosition(0, 500, 700);
    engine->getCamNode()->lookAt(Ogre::Vector3(0, 0, 0), Ogre::Node::TS_WORLD);
  }
  void TearDown() override {
    // Several tests end with their lights still in the scene and rely on this. The pointer checks
    // below cover a setup that stopped before the objects were made.
    ZrvLightManager::getInstance()->clear();
    if (box) box->clear();
    if (ground) ground->clear();
    SuiteEngineTest::TearDown();
  }

  std::shared_ptr<ZrvCube> makeCube(float w, float h, float d, const Ogre::Vector3& at, const std::string& material,
                                     int xmlId) {
    auto cube = std::make_shared<ZrvCube>(w, h, d);
    // Lights reach the document's objects: those with an id.
    cube->setXmlId(xmlId);
    cube->init();
    cube->addToScene(nullptr);
    cube->setPosition(at);
    cube->setTexture(material);
    return cube;
  }
  template <class Light>
  std::shared_ptr<Light> downwardLight(const Ogre::Vector3& at, const std::function<void(Light&)>& configure = {}) {
    auto light = std::make_shared<Light>();
    // Runs before addToScene, so the range, angle or shafts set here are in place when the light
    // enters the scene.
    if (configure) configure(*light);
    light->setRotationX(90);
    light->setAmbient(0.2f);
    light->setCastShadows(1);
    light->setEffectAllMaterials(1);
    light->setX(at.x);
    light->setY(at.y);
    light->setZ(at.z);
    light->addToScene(nullptr);
    return light;
  }
  // The window pixel where a world point is drawn.
  Ogre::ColourValue pixelAt(const Ogre::Vector3& world) {
    const Ogre::Camera* camera = engine->getCamera();
    // Multiplying by the projection matrix also divides by w, so x and y come out between -1 and 1
    // for a point in view. There is no clamping: callers pass points the camera can see.
    const Ogre::Vector3 clip = camera->getProjectionMatrix() * (camera->getViewMatrix() * world);
    Ogre::RenderWindow& window = *engine->getWindow();
    const auto px = static_cast<unsigned>((clip.x * 0.5f + 0.5f) * window.getWidth());
    // Window rows count downwards while y points up, hence the flip: y 1 gives row 0 and y 0 the
    // middle row.
    const auto py = static_cast<unsigned>((0.5f - clip.y * 0.5f) * window.getHeight());
    return GlTestWindow::pixelOf(window, px, py);
  }
  void renderFrames(int count = 3) {
    // Light changes are passed on before the first frame, so each frame drawn here shows the
    // current lights.
    ZrvLightManager::getInstance()->updateLightingState();
    for (int i = 0; i < count; ++i) engine->getRoot()->renderOneFrame();
  }
  // Counts the cascaded shadow stages in the shader generator's default scheme. One is expected
  // while a sun casts shadows and none once the last light is gone; a higher count would mean a
  // stage was added twice.
  static int pssmStages() {
    auto& generator = Ogre::RTShader::ShaderGenerator::getSingleton();
    const auto& stages = generator.getRenderState(Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME)->getSubRenderStates();
    return static_cast<int>(std::count_if(stages.begin(), stages.end(), [](Ogre::RTShader::SubRenderState* stage) {
      return stage->getType() == Ogre::RTShader::IntegratedPSSM3::Type;
    }));
  }
  // Work deferred now runs at the end of the frame after next.
  void frameEnds() {
    engine->executeDeferredActions();
    engine->executeDeferredActions();
  }
  // Counts matching lines over the whole recording, so a caller that wants to know about one step
  // takes the count before it and compares afterwards.
  static long logged(const std::string& fragment) {
    const auto lines = window->log.recorder().lines();
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
  }
  static float brightness(const Ogre::ColourValue& c) { return (c.r + c.g + c.b) / 3.0f; }
  // The ground under the cube against the ground beside it, at the same depth.
  ::testing::AssertionResult shadowSeen(float x = 0.0f) {
    renderFrames();
    const float shadowed = brightness(pixelAt(Ogre::Vector3(x, 0, 0)));
    const float lit = brightness(pixelAt(Ogre::Vector3(x + 300, 0, 0)));
    // The lower limit keeps an all black picture from passing as shadow. With lit at 0.6, the
    // shadowed point may be at most 0.51.
    if (lit > 0.05f && shadowed <= lit * 0.85f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "shadowed " << shadowed << ", lit " << lit;
  }

  std::shared_ptr<ZrvCube> ground;
  std::shared_ptr<ZrvCube> box;
};

}  // namespace

TEST_F(ShadowSceneTest, aSunStraightDownShadowsTheGroundUnderTheCube) {
  auto sun = downwardLight<ZrvDirectionalLight>(Ogre::Vector3(0, 400, 0));
  EXPECT_TRUE(shadowSeen());
}

TEST_F(ShadowSceneTest, aGroundOfTheEnginesOwnLightGreyReceivesTheSunsShadow) {
  // The replacement keeps the id and size and changes only the material. This test does not switch
  // on shadow receiving for it, so the material has to receive shadows as the engine provides it.
  ground->clear();
  ground = makeCube(1000, 10, 1000, Ogre::Vector3(0, -5, 0), "defaultMaterial", 9001);
  auto sun = downwardLight<ZrvDirectionalLight>(Ogre::Vector3(0, 400, 0));
  EXPECT_TRUE(shadowSeen());
}

TEST_F(ShadowSceneTest, aSpotAimedDownShadowsTheGroundUnderTheCube) {
  auto spot = downwardLight<ZrvSpotLight>(Ogre::Vector3(0, 400, 0), [](ZrvSpotLight& light) {
    // From 400 up, a cone 90 degrees wide covers a radius of 400 on the ground, so the lit sample
    // at 300 is inside it. That sample is 500 away from the light, within the range of 600.
    light.setOuterAngle(90);
    light.setRange(600);
  });
  EXPECT_TRUE(shadowSeen());
}

TEST_F(ShadowSceneTest, clearingTheSpotKeepsTheSunsShadow) {
  auto sun = downwardLight<ZrvDirectionalLight>(Ogre::Vector3(0, 400, 0));
  auto spot = downwardLight<ZrvSpotLight>(Ogre::Vector3(0, 400, 0));
  spot->clear();
  // The technique belongs to the whole scene and both lights use it, so it may go off only when
  // the last caster leaves, as checked after the sun is cleared.
  EXPECT_EQ(engine->getSceneManager()->getShadowTechnique(), Ogre::SHADOWTYPE_TEXTURE_MODULATIVE_INTEGRATED);
  EXPECT_TRUE(sun->getOgreLight()->getCastShadows());
  EXPECT_TRUE(shadowSeen());
  sun->clear();
  EXPECT_EQ(engine->getSceneManager()->getShadowTechnique(), Ogre::SHADOWTYPE_NONE) << "off with the last light";
  EXPECT_EQ(pssmStages(), 0);
}

TEST_F(ShadowSceneTest, eitherOrderOfTheLightsGivesTheSameSceneSettings) {
  // Writes everything the two lights set on the scene into one text, so that the orders can be
  // compared with a single string and a failure shows both. Clearing first makes each run start
  // without lights.
  const auto settingsAfter = [this](bool sunFirst) {
    ZrvLightManager::getInstance()->clear();
    std::shared_ptr<ZrvLightBase> first;
    std::shared_ptr<ZrvLightBase> second;
    if (sunFirst) {
      first = downwardLight<ZrvDirectionalLight>(Ogre::Vector3(0, 400, 0));
      second = downwardLight<ZrvSpotLight>(Ogre::Vector3(0, 400, 0));
    } else {
      first = downwardLight<ZrvSpotLight>(Ogre::Vector3(0, 400, 0));
      second = downwardLight<ZrvDirectionalLight>(Ogre::Vector3(0, 400, 0));
    }
    Ogre::SceneManager& scene = *engine->getSceneManager();
    const Ogre::ShadowTextureConfig& config = scene.getShadowTextureConfigList().at(0);
    std::ostringstream text;
    text << "technique " << scene.getShadowTechnique() << ", textures " << scene.getShadowTextureConfigList().size()
         << " of " << config.width << " format " << config.format << ", self " << scene.getShadowTextureSelfShadow()
         << ", far " << scene.getShadowFarDistance() << ", stages " << pssmStages();
    // Sorted back by kind, so the text lists the sun before the spot in both runs and differs only
    // if the settings do.
    const auto sun = sunFirst ? first : second;
    const auto spot = sunFirst ? second : first;
    for (const auto& light : {sun, spot}) {
      // The cast gives null for a light without a custom camera setup as well as for one with
      // another kind; both are written as plain.
      const bool focused = dynamic_cast<Ogre::LiSPSMShadowCameraSetup*>(
                               light->getOgreLight()->getCustomShadowCameraSetup().get()) != nullptr;
      text << ", " << light->getName() << (focused ? " LiSPSM" : " plain") << " far "
           << light->getOgreLight()->getShadowFarDistance();
    }
    return text.str();
  };
  const std::string sunFirst = settingsAfter(true);
  EXPECT_EQ(sunFirst, settingsAfter(false));
  // Equality alone would also hold if both orders were wrong in the same way, so the expected
  // values are pinned too: two casting lights share one texture and one stage.
  EXPECT_NE(sunFirst.find("technique 38, textures 1 of 2048"), std::string::npos) << sunFirst;
  EXPECT_NE(sunFirst.find("stages 1"), std::string::npos) << sunFirst;
}

TEST_F(ShadowSceneTest, aSpotsShadowsReachAsFarAsItsRangeAndAtMostAThousand) {
  // One range on each side of the cap: 300 stays 300 and 5000 becomes 1000. The light's own value
  // and the one handed to Ogre must agree.
  for (const float range : {300.0f, 5000.0f}) {
    auto spot = downwardLight<ZrvSpotLight>(Ogre::Vector3(0, 400, 0), [range](ZrvSpotLight& l) { l.setRange(range); });
    EXPECT_FLOAT_EQ(spot->getShadowDistance(), std::min(range, 1000.0f)) << range;
    EXPECT_FLOAT_EQ(spot->getOgreLight()->getShadowFarDistance(), std::min(range, 1000.0f)) << range;
    spot->clear();
  }
}

TEST_F(ShadowSceneTest, aQualityChangeKeepsAFractionAndReplacesAnAbsoluteDistance) {
  auto* manager = ZrvShadowManager::getInstance();
  // With no light asking for shadows, a new quality must not switch the technique on by itself.
  manager->setShadowQuality("Medium");
  EXPECT_EQ(engine->getSceneManager()->getShadowTechnique(), Ogre::SHADOWTYPE_NONE) << "nothing rebuilt";
  EXPECT_EQ(manager->textureShadowRequestCount(), 0u);

  // Fixes the base for the fraction: 0.5 of 5000 is 2500 and is kept through the quality change.
  // The 700 is an absolute distance and gives way to the 3000 of the new quality.
  engine->getCamera()->setFarClipDistance(5000);
  auto fraction = downwardLight<ZrvDirectionalLight>(Ogre::Vector3(0, 400, 0));
  fraction->setShadowDistance(0.5f);
  auto absolute = downwardLight<ZrvDirectionalLight>(Ogre::Vector3(0, 400, 0));
  absolute->setShadowDistance(700);
  manager->setShadowQuality("Very High");
  EXPECT_FLOAT_EQ(fraction->getShadowDistance(), 2500.0f);
  EXPECT_FLOAT_EQ(absolute->getShadowDistance(), 3000.0f) << "the manager's distance";
  EXPECT_EQ(engine->getSceneManager()->getShadowTextureConfigList().at(0).width, 4096);
  fraction->clear();
  absolute->clear();
  manager->clear();
}

TEST_F(ShadowSceneTest, theShaftsSampleTheShadowTextureAndRebuildOncePerFrame) {
  auto spot = downwardLight<ZrvSpotLight>(Ogre::Vector3(0, 400, 0), [](ZrvSpotLight& l) { l.setVolumetricEnabled(1); });
  renderFrames(2);
  // The shafts are built as deferred work, so the billboards can be relied on only after this.
  frameEnds();
  ASSERT_NE(spot->getVolumetricBillboards(), nullptr);
  const Ogre::MaterialPtr clone = spot->getVolumetricBillboards()->getMaterial();
  const Ogre::TextureUnitState* unit = clone->getTechnique(0)->getPass(0)->getTextureUnitState(0);
  EXPECT_EQ(unit->_getTexturePtr(), engine->getSceneManager()->getShadowTexture(0));
  // The shaft shader needs the stored depth itself; with comparison on, a lookup would return only
  // the result of a depth test.
  EXPECT_FALSE(unit->getSampler()->getCompareEnabled());
  EXPECT_TRUE(engine->getSceneManager()->getShadowTextureSelfShadow()) << "the shafts see the light's own shadows";

  const long before = logged("createVolumetricLighting START for: " + spot->getName());
  spot->setVolumetricQuality(50);
  spot->setVolumetricNoiseEnabled(0);
  spot->setVolumetricTexture("mist.png");
  // Three changes in a row must not rebuild anything yet. The frame's end then logs exactly one
  // more start, which shows that they were merged into one rebuild.
  EXPECT_EQ(logged("createVolumetricLighting START for: " + spot->getName()), before);
  frameEnds();
  EXPECT_EQ(logged("createVolumetricLighting START for: " + spot->getName()), before + 1);
  EXPECT_EQ(spot->getVolumetricBillboards()->getNumBillboards(), 50u);
  EXPECT_FALSE(spot->isVolumetricRecreatePending());
  // Draws the rebuilt shafts, so that their programs are in use before their load and compile
  // state is checked.
  renderFrames(1);
  for (const char* program : {"Zorvane3D/LightShaftsVP", "Zorvane3D/LightShaftsFP"}) {
    const Ogre::GpuProgramPtr compiled =
        Ogre::GpuProgramManager::getSingleton().getByName(program, Ogre::RGN_DEFAULT);
    ASSERT_TRUE(compiled) << program;
    EXPECT_TRUE(compiled->isLoaded()) << program;
    EXPECT_FALSE(compiled->hasCompileError()) << program;
  }
  spot->setVolumetricEnabled(0);
  // Checked without another frame: self shadowing has to go off in the setter itself.
  EXPECT_FALSE(engine->getSceneManager()->getShadowTextureSelfShadow());
}

TEST_F(ShadowSceneTest, theShaftsBrightenTheAirInTheCone) {
  auto spot = downwardLight<ZrvSpotLight>(Ogre::Vector3(0, 400, 0), [](ZrvSpotLight& l) { l.setCastShadows(0); });
  // Halfway between the light at 400 and the cube's top at 200. The line of sight through this
  // point passes above the cube and beyond the ground's far edge, so only background lies behind
  // it and added brightness comes from the shafts.
  const Ogre::Vector3 air(0, 300, 0);
  renderFrames();
  const float without = brightness(pixelAt(air));
  spot->setVolumetricEnabled(1);
  renderFrames();
  const float with = brightness(pixelAt(air));
  EXPECT_GT(with, without + 0.02f) << without << " to " << with;
}

TEST_F(ShadowSceneTest, fiftyReloadsWithBothLightsShaftsAndARebuildPendingLeaveNothingBehind) {
  for (int reload = 0; reload < 50; ++reload) {
    // The lights are Lua globals, so Lua still holds them when the manager is cleared below.
    auto result = LuaState::run(engine->getLua(), R"lua(
      sun = ZrvDirectionalLight.new()
      sun.rotationX = 90
      sun.castShadows = 1
      sun:addToScene(nil)
      lamp = ZrvSpotLight.new()
      lamp.y = 400
      lamp.rotationX = 90
      lamp.castShadows = 1
      lamp.volumetricEnabled = 1
      lamp:addToScene(nil)
    )lua");
    ASSERT_TRUE(result) << result.error;
    renderFrames(1);
    // Completes the first build of the shafts, so the quality change that follows queues a second
    // one, still waiting when the lights are cleared.
    frameEnds();
    ASSERT_TRUE(LuaState::run(engine->getLua(), "lamp.volumetricQuality = 20 + " + std::to_string(reload)));
    // A game reload: the lights go first, then the Lua state.
    ZrvLightManager::getInstance()->clear();
    engine->resetLuaState();
    // Runs the rebuild left in the queue after its light has gone; it must not bring shadows or
    // requests back.
    frameEnds();
    // Checked in each round, so a leftover request shows up in the round that caused it.
    ASSERT_EQ(ZrvShadowManager::getInstance()->textureShadowRequestCount(), 0u) << reload;
    ASSERT_EQ(engine->getSceneManager()->getShadowTechnique(), Ogre::SHADOWTYPE_NONE) << reload;
  }
  EXPECT_EQ(pssmStages(), 0);
}
