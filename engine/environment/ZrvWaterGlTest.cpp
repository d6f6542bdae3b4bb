/*
 * Checks the water against a live engine window by reading back its shader constants, its pass
 * settings, its log lines and rendered pixels. The fixture makes waters, lights and other objects,
 * keeps them in lists and takes them down after each test. Time is driven in two ways: frames()
 * fires the frame event by hand with a chosen delta, while render() has OGRE draw real frames.
 * Tests that change a water usually fetch its pass again, because a setter may rebuild the
 * material. Settings that outlive a test, such as the wanted reflection format and the Z axis
 * flip, are put back in TearDown.
 */
#include "engine/environment/ZrvWater.h"

#include "engine/app/ZrvFrameEvent.h"
#include "engine/app/ZrvEventManager.h"
#include "engine/app/ZrvListenerMode.h"
#include "engine/app/ZrvSkyBoxEvent.h"
#include "engine/core/EngineCommands.h"
#include "engine/core/SuiteEngineWindow.h"
#include "engine/environment/SkyPictures.h"
#include "engine/environment/ZrvSkyBox.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/primitives/ZrvPlane.h"
#include "engine/scene/OfferedMembersProbe.h"
#include "engine/script/binding/LuaState.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreGpuProgramManager.h>
#include <OgreGpuProgramParams.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreHighLevelGpuProgram.h>
#include <OgreLight.h>
#include <OgreMaterial.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRenderTexture.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTexture.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Reads the constant from where its definition says it lies in the float buffer. An unknown name
// gives an empty vector, which expectNear then reports as a size mismatch; the count must not
// exceed what the constant holds.
std::vector<float> floatsOf(const Ogre::GpuProgramParametersSharedPtr& params, const std::string& name,
                            std::size_t count) {
  const Ogre::GpuConstantDefinition* definition = params->_findNamedConstantDefinition(name);
  if (!definition) return {};
  const float* values = params->getFloatPointer(definition->physicalIndex);
  return {values, values + count};
}

// The -1 for an unknown name differs from both values of a 0 or 1 switch such as useEnvMap, so a
// missing constant cannot pass for "off".
int intOf(const Ogre::GpuProgramParametersSharedPtr& params, const std::string& name) {
  const Ogre::GpuConstantDefinition* definition = params->_findNamedConstantDefinition(name);
  return definition ? *params->getIntPointer(definition->physicalIndex) : -1;
}

void expectNear(const std::vector<float>& actual, const std::vector<float>& expected, const std::string& what,
                float tolerance = 1e-4f) {
  // The sizes must agree before the loop indexes both vectors. A fatal assertion leaves only this
  // helper, so the calling test goes on.
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << what << "[" << i << "]";
}

// Counts by walking the manager's entries, so the figure covers whatever is registered, not just
// what the water made.
std::size_t resourceCount(Ogre::ResourceManager& manager) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : manager.getResourceIterator()) ++count;
  return count;
}

// The pixel at the centre of a render texture, read back.
Ogre::ColourValue centreTexel(const Ogre::TexturePtr& texture) {
  const auto width = texture->getWidth();
  const auto height = texture->getHeight();
  Ogre::Image image(Ogre::PF_A8R8G8B8, width, height);
  // Copies the whole target from the GPU into the image, so the caller sees what the last render
  // left there.
  texture->getBuffer()->getRenderTarget()->copyContentsToMemory(Ogre::Box(0, 0, width, height), image.getPixelBox(),
                                                                Ogre::RenderTarget::FB_AUTO);
  return image.getColourAt(width / 2, height / 2, 0);
}

class ZrvWaterTest : public SuiteEngineTest {
 protected:
  void SetUp() override {
    SuiteEngineTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be asked for
    // here before the engine is used.
    if (HasFatalFailure()) return;
    flipBefore = engine->getEnableZAxisFlip();
  }
  void TearDown() override {
    // Tests may clear objects themselves: a second clear() on a water returns at once. Waters go
    // before the lights, so no water of the fixture is left when its light is destroyed.
    for (const auto& water : waters) water->clear();
    waters.clear();
    for (const auto& object : others) object->clear();
    others.clear();
    for (auto& [name, light] : lights) {
      // The light manager is told first, so it never holds a pointer to a destroyed light.
      ZrvLightManager::getInstance()->unregisterLight(name, light);
      engine->getSceneManager()->destroyLight(light);
    }
    lights.clear();
    // The wanted format is shared by all waters, so a test that changes it would otherwise affect
    // the ones after it.
    ZrvWater::setWantedReflectionFormat(Ogre::PF_X8B8G8R8);
    engine->setEnableZAxisFlip(flipBefore ? 1 : 0);
    SuiteEngineTest::TearDown();
  }

  // The water is listed before anything is done with it, so TearDown clears it whatever the test
  // does. The reflection mode is set before scene entry, so addToScene builds the right material
  // at once.
  std::shared_ptr<ZrvWater> makeWater(bool trueReflections = false) {
    auto water = std::make_shared<ZrvWater>();
    waters.push_back(water);
    water->init();
    water->setTrueReflections(trueReflections ? 1 : 0);
    return water;
  }
  // Looks the pass up on each call, so it reads what the latest build left. It needs a held
  // material, which a water has only after addToScene.
  static Ogre::Pass* pass(const ZrvWater& water) { return water.getMaterial()->getTechnique(0)->getPass(0); }
  static Ogre::GpuProgramParametersSharedPtr vertexParams(const ZrvWater& water) {
    return pass(water)->getVertexProgramParameters();
  }
  static Ogre::GpuProgramParametersSharedPtr fragmentParams(const ZrvWater& water) {
    return pass(water)->getFragmentProgramParameters();
  }
  // Fires the event the water's listener waits for without drawing anything, so a test can choose
  // the delta exactly, even one that is not finite.
  void frames(int count, float delta = 1.0f) {
    for (int i = 0; i < count; ++i) {
      auto event = std::make_shared<ZrvFrameEvent>(ZrvEventEnum::FrameRenderingQueued);
      event->setDeltaTime(delta);
      engine->fireEvents(ZrvEventEnum::FrameRenderingQueued, event);
    }
  }
  // Frame listeners registered since `probe` was: ids grow by one.
  int listenersAddedSince(int probe) {
    // Registers a throwaway listener to learn the next id. With a probe of 7 and one listener
    // added since, that listener got 8 and this one gets 9, so the result is 9 - 7 - 1 = 1.
    const int next = engine->addEventListener(ZrvEventEnum::FrameRenderingQueued, [](auto) {}, ZrvListenerMode::Always);
    engine->removeEventListener(ZrvEventEnum::FrameRenderingQueued, next);
    return next - probe - 1;
  }
  // Gives the id of a listener that is removed straight away, a mark against which later ids can
  // be measured.
  int probeId() {
    const int id = engine->addEventListener(ZrvEventEnum::FrameRenderingQueued, [](auto) {}, ZrvListenerMode::Always);
    engine->removeEventListener(ZrvEventEnum::FrameRenderingQueued, id);
    return id;
  }
  // The light takes its position and direction from its node, so both are set there, the direction
  // in world space. The light goes into the list so that TearDown can unregister and destroy it.
  Ogre::Light* addLight(const std::string& name, Ogre::Light::LightTypes type, const Ogre::Vector3& position,
                        const Ogre::Vector3& direction = Ogre::Vector3::NEGATIVE_UNIT_Y) {
    Ogre::Light* light = engine->getSceneManager()->createLight();
    light->setType(type);
    Ogre::SceneNode* node = engine->getSceneManager()->getRootSceneNode()->createChildSceneNode(position);
    node->attachObject(light);
    node->setDirection(direction, Ogre::Node::TS_WORLD);
    ZrvLightManager::getInstance()->registerLight(name, light);
    lights.emplace_back(name, light);
    return light;
  }
  void render(int count = 2) {
    for (int i = 0; i < count; ++i) engine->getRoot()->renderOneFrame();
  }
  Ogre::ColourValue windowCentre() { return GlTestWindow::pixelOf(*engine->getWindow(), cx, cy); }
  void lookDownFrom(float height) {
    engine->getCamNode()->setPosition(0, height, 0);
    // An OGRE camera looks along its negative Z axis; turned by -90 degrees about X, it looks
    // straight down negative Y.
    engine->getCamNode()->setOrientation(Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X));
  }
  // A wide water with a live reflection at y 0, seen from 300 above, and a
  // red quad of 60 x 60 in the scene at the origin.
  std::pair<std::shared_ptr<ZrvWater>, std::shared_ptr<ZrvPlane>> lakeWithRedQuad(bool flip) {
    // The flip is set before the water and the quad are built, so both are made and rendered under
    // the same setting. TearDown restores the former value.
    engine->setEnableZAxisFlip(flip ? 1 : 0);
    lookDownFrom(300);
    auto water = makeWater(true);
    water->setWidth(4000);
    water->setHeight(4000);
    water->addToScene(nullptr);
    auto quad = std::make_shared<ZrvPlane>(60, 60);
    others.push_back(quad);
    quad->init();
    quad->addToScene(nullptr);
    quad->setTexture(
        engine->getMaterialManager()->generateColorMaterial(Ogre::ColourValue::Red, false, false, false, false));
    return {water, quad};
  }
  LogRecorder& log() { return window->log.recorder(); }
  // Counts lines, not occurrences, over everything the recorder holds. A test whose fragment may
  // have been logged earlier has to take the difference of two counts.
  long logCount(const std::string& fragment) {
    long count = 0;
    for (const std::string& line : log().lines()) count += line.find(fragment) != std::string::npos ? 1 : 0;
    return count;
  }

  std::vector<std::shared_ptr<ZrvWater>> waters;
  std::vector<std::shared_ptr<ZrvBase3D>> others;
  std::vector<std::pair<std::string, Ogre::Light*>> lights;
  bool flipBefore = true;
};

// Reads the defaults through the script binding, joined into one string, then checks which members
// the binding offers and which it does not.
TEST_F(ZrvWaterTest, AWaterFromLuaHasTheDefaultsAndEveryMember) {
  auto result = LuaState::run(engine->getLua(),
                              "local w = ZrvWater.new()\n"
                              "local r = {w.name, w.width, w.height, w.segmentsW, w.segmentsH, w.enableAlpha,\n"
                              "  w.trueReflections, w.speedx1, w.speedy1, w.speedx2, w.speedy2,\n"
                              "  w.reflectionResolution, w.autoMoveWater, w.MoveWater, w.fog, w.scaleU}\n"
                              "w:clear()\n"
                              "return table.concat((function() local t = {} for i = 1, #r do t[i] = tostring(r[i]) "
                              "end return t end)(), ' ')");
  ASSERT_TRUE(result) << result.error;
  // The speeds show the float value widened to double, hence 0.0010000000474975 for 0.001. The
  // empty fog name leaves two spaces in a row before the scale.
  EXPECT_EQ(result.values.front().as<std::string>(),
            "Water 100.0 100.0 10 10 true false 0.0010000000474975 0.0010000000474975 0.00060000002849847 "
            "0.00069999997504056 1080 false 0.0  1.0");
  const auto fromEngine = EngineCommands::water();
  waters.push_back(fromEngine);
  EXPECT_EQ(fromEngine->getName(), "Water");
  EXPECT_EQ(fromEngine->getSegmentsW(), 10);
  // A search backwards from position 0 can match only at the start, so this tests for the prefix.
  EXPECT_EQ(fromEngine->getMaterialName().rfind("WaterMaterial_", 0), 0u);
  EXPECT_EQ(fromEngine->getCubeMapName().rfind("WaterCubemap_", 0), 0u);

  const std::vector<std::string> members = {
      "init", "addToScene", "removeFromScene", "clear", "xmlId", "getNode", "name", "level", "width", "height",
      "scaleX", "scaleY", "scaleZ", "scaleU", "scaleV", "offsetU", "offsetV", "collision", "static", "mass",
      "friction", "restitution", "gravityX", "gravityY", "gravityZ", "linearVelocityX", "linearVelocityY",
      "linearVelocityZ", "angularVelocityX", "angularVelocityY", "angularVelocityZ", "segmentsW", "segmentsH", "x",
      "y", "z", "rotationX", "rotationY", "rotationZ", "localRotationX", "localRotationY", "localRotationZ",
      "orientationX", "orientationY", "orientationZ", "orientationW", "alpha", "bothSides", "lightPicker",
      "shadowType", "castShadowsEnable", "castSelfShadow", "reflectionPicture", "skyBox", "enableAlpha",
      "trueReflections", "reflectionResolution", "speedx1", "speedy1", "speedx2", "speedy2", "autoMoveWater",
      "MoveWater", "fog", "updateWaterAnimation", "applyCenteralImpulse", "translateX", "translateY", "translateZ",
      "xAxis", "yAxis", "zAxis", "collisonAxis", "RotateTowards", "applyCentralForce", "stopMotion", "remove",
      "isCollidingWith", "resetCollision", "addRayCast", "removeAllRays", "rayHitObject", "gizmoEnabled", "visible"};
  // Equality with the whole list means that every name must be offered; one missing name shortens
  // the result.
  EXPECT_EQ(offeredMembers(engine->getLua(), "ZrvWater", members), members);
  const std::vector<std::string> absent = {"guid", "depth", "texture", "onMousePressed", "polygonCollision",
                                           "multiPlayerSend", "setCustomVertex"};
  EXPECT_TRUE(offeredMembers(engine->getLua(), "ZrvWater", absent).empty());
}

TEST_F(ZrvWaterTest, TheProgramsCompileAndTheBuildSetsThePass) {
  auto water = makeWater();
  // The material does not exist until the water enters the scene.
  EXPECT_FALSE(water->getMaterial());
  water->addToScene(nullptr);
  ASSERT_TRUE(water->getMaterial());
  for (const char* name : {ZrvWater::kVertexProgram, ZrvWater::kFragmentProgram, ZrvWater::kReflectionVertexProgram,
                           ZrvWater::kReflectionFragmentProgram}) {
    auto program = Ogre::GpuProgramManager::getSingleton().getByName(name, Ogre::RGN_DEFAULT);
    ASSERT_TRUE(program) << name;
    // Loading makes OGRE compile the program, so an error in its source shows here and not first
    // as a wrong picture. The two live reflection programs are loaded too, though this water does
    // not use them.
    program->load();
    EXPECT_FALSE(program->hasCompileError()) << name;
  }
  EXPECT_EQ(water->getEntity()->getSubEntity(0)->getMaterialName(), water->getMaterialName());
  EXPECT_EQ(water->getEntity()->getRenderQueueGroup(), ZrvWater::kRenderQueue);
  Ogre::Pass* blended = pass(*water);
  EXPECT_EQ(blended->getCullingMode(), Ogre::CULL_NONE);
  // A blended water leaves the depth buffer alone and mixes with what is already drawn, keeping
  // one minus its own alpha of it.
  EXPECT_FALSE(blended->getDepthWriteEnabled());
  EXPECT_EQ(blended->getDestBlendFactor(), Ogre::SBF_ONE_MINUS_SOURCE_ALPHA);
  ASSERT_EQ(blended->getNumTextureUnitStates(), 3u);
  EXPECT_EQ(blended->getTextureUnitState(0)->getTextureName(), ZrvWater::kNormalMap);
  EXPECT_EQ(blended->getTextureUnitState(1)->getTextureName(), ZrvWater::kNormalMap);
  expectNear(floatsOf(fragmentParams(*water), "alphaValue", 1), {0.67f}, "alphaValue");
  // The last component of the colour carries the same 0.67 as alphaValue.
  expectNear(floatsOf(fragmentParams(*water), "waterColor", 4), {0.25f, 0.25f, 0.44f, 0.67f}, "waterColor");

  water->setEnableAlpha(0);
  // Turning alpha off rebuilds the material, so the pass is fetched anew rather than read through
  // the earlier pointer.
  Ogre::Pass* opaque = pass(*water);
  EXPECT_TRUE(opaque->getDepthWriteEnabled());
  // A destination factor of zero drops what was drawn before, so the water covers it completely.
  EXPECT_EQ(opaque->getDestBlendFactor(), Ogre::SBF_ZERO);
  expectNear(floatsOf(fragmentParams(*water), "alphaValue", 1), {1.0f}, "alphaValue without alpha");
  render();
}

TEST_F(ZrvWaterTest, RepeatFollowsSizeAndScaleAndSurvivesANewMesh) {
  auto water = makeWater();
  water->addToScene(nullptr);
  // The size is 100 by 100 and the tile size 400, so each axis repeats 100 / 400 = 0.25 times.
  expectNear(floatsOf(vertexParams(*water), "uvScale", 2), {0.25f, 0.25f}, "default");
  water->setScaleU(4);
  expectNear(floatsOf(vertexParams(*water), "uvScale", 2), {1.0f, 0.25f}, "scale U 4");
  // 800 / 400 = 2 for V, while U must keep the 1.0 set through its scale: the new mesh must not
  // reset the other axis.
  water->setHeight(800);
  expectNear(floatsOf(vertexParams(*water), "uvScale", 2), {1.0f, 2.0f}, "height 800");
  // New segments mean a new entity, which knows neither the water material nor its render queue
  // until afterMeshRebuild gives both back.
  water->setSegmentsW(3);
  EXPECT_EQ(water->getEntity()->getSubEntity(0)->getMaterialName(), water->getMaterialName())
      << "a new mesh keeps the water material";
  EXPECT_EQ(water->getEntity()->getRenderQueueGroup(), ZrvWater::kRenderQueue);
}

TEST_F(ZrvWaterTest, ScrollingByFramesAndBySteps) {
  auto water = makeWater();
  water->addToScene(nullptr);
  water->setAutoMoveWater(1);
  // Sixty frames at delta 1 add 60 × 0.001 = 0.06 to offset 1, and 60 × 0.0006 = 0.036 and 60 ×
  // 0.0007 = 0.042 to offset 2.
  frames(60, 1.0f);
  expectNear(floatsOf(vertexParams(*water), "water1Offset", 2), {0.06f, 0.06f}, "offset 1 after a second");
  expectNear(floatsOf(vertexParams(*water), "water2Offset", 2), {0.036f, 0.042f}, "offset 2 after a second");

  auto stepped = makeWater();
  stepped->addToScene(nullptr);
  // Auto move is off here, so the offsets come from this single step alone: 10 × 0.001 = 0.01.
  stepped->setMoveWater(10);
  EXPECT_EQ(stepped->getMoveWater(), 10);
  expectNear(floatsOf(vertexParams(*stepped), "water1Offset", 2), {0.01f, 0.01f}, "MoveWater 10, offset 1");
  expectNear(floatsOf(vertexParams(*stepped), "water2Offset", 2), {0.006f, 0.007f}, "MoveWater 10, offset 2");
  // Once an infinity or NaN is added to an offset it stays spoilt, so the step, the speed setter
  // and the animation must each refuse it.
  for (const float broken : {kNaN, kInfinity, -kInfinity}) {
    stepped->setMoveWater(broken);
    stepped->setSpeedX1(broken);
    stepped->updateWaterAnimation(broken);
    EXPECT_EQ(stepped->getMoveWater(), 10) << broken;
    EXPECT_NEAR(stepped->getSpeedX1(), 0.001f, 1e-9f) << broken;
  }
  stepped->setAutoMoveWater(1);
  // The same refusal along the path of a real frame: event, listener, onFrame, then the animation.
  // Auto move is on, so only the finite check stops the scroll.
  frames(1, kInfinity);
  expectNear(floatsOf(vertexParams(*stepped), "water1Offset", 2), {0.01f, 0.01f}, "after non-finite input");

  stepped->setVisible(0);
  frames(10);
  EXPECT_NEAR(stepped->getOffset1().x, 0.01f, 1e-6f) << "a hidden water stands still";
  stepped->setMoveWater(10);
  // The step adds 0.01 to the 0.01 held before, although the water is hidden.
  EXPECT_NEAR(stepped->getOffset1().x, 0.02f, 1e-6f) << "steps still apply";
}

TEST_F(ZrvWaterTest, AutoMoveKeepsOneFrameListenerAndTrueReflectionsKeepIt) {
  auto water = makeWater();
  water->addToScene(nullptr);
  // Taken after scene entry, so only listeners added by the auto move calls are counted.
  const int probe = probeId();
  water->setAutoMoveWater(1);
  // The second call finds the value unchanged and returns, so the count stays at one.
  water->setAutoMoveWater(1);
  EXPECT_EQ(listenersAddedSince(probe), 1);
  // Kept aside because switching auto move off sets the water's own id back to -1, and the event
  // manager is asked about the old one.
  const int id = water->getFrameListenerId();
  water->setAutoMoveWater(0);
  EXPECT_EQ(water->getFrameListenerId(), -1);
  EXPECT_FALSE(ZrvEventManager::getInstance()->isCallbackRegistered(ZrvEventEnum::FrameRenderingQueued, id));

  water->setTrueReflections(1);
  water->setAutoMoveWater(1);
  // The same call that removed the listener above must now leave it, because true reflections are
  // on.
  water->setAutoMoveWater(0);
  EXPECT_NE(water->getFrameListenerId(), -1) << "the reflection upkeep needs it";
  // Leaving the scene keeps the listener; only clear() gives it up in this mode.
  water->removeFromScene();
  EXPECT_NE(water->getFrameListenerId(), -1);
  water->clear();
  EXPECT_EQ(water->getFrameListenerId(), -1);
  EXPECT_EQ(water->getSkyBoxListenerId(), -1);
}

TEST_F(ZrvWaterTest, TheFirstKnownLightOfThePickerLightsTheWater) {
  addLight("Sun", Ogre::Light::LT_POINT, {10, 20, 30});
  auto water = makeWater();
  water->addToScene(nullptr);
  // The picker holds an unknown name, an empty entry and stray spaces; the search must pass over
  // these and still find Sun.
  water->setLightPicker(" Nope ,, Sun");
  EXPECT_EQ(ZrvWater::findPrimaryLightForPicker(" Nope ,, Sun"), lights.back().second);
  // The parameters are written by hand after each change of picker, so the checks below read the
  // light just chosen.
  water->updateWaterShaderParams();
  expectNear(floatsOf(fragmentParams(*water), "wLightCount", 1), {1}, "count");
  // The fourth component is 1 for a light with a position and 0 for a directional one, as the Moon
  // case below shows.
  expectNear(floatsOf(fragmentParams(*water), "wLightPos", 4), {10, 20, 30, 1}, "point position");
  expectNear(floatsOf(fragmentParams(*water), "wSpotParams", 4), {1, 0, 0, 1}, "point spot");

  Ogre::Light* spot = addLight("Spot", Ogre::Light::LT_SPOTLIGHT, {0, 50, 0});
  spot->setSpotlightRange(Ogre::Degree(30), Ogre::Degree(45), 2.5f);
  spot->setDiffuseColour(0.5f, 0.25f, 1.0f);
  spot->setPowerScale(2);
  water->setLightPicker("Spot");
  water->updateWaterShaderParams();
  // The program gets cosines of half the cone angles: cos 15° = 0.9659 for the inner 30° and cos
  // 22.5° = 0.9239 for the outer 45°. The fall-off of 2.5 follows unchanged.
  expectNear(floatsOf(fragmentParams(*water), "wSpotParams", 4), {0.9659f, 0.9239f, 2.5f, 1}, "spot");
  // Each channel of the diffuse colour is multiplied by the power of 2: 0.5, 0.25 and 1 become 1,
  // 0.5 and 2, so values above 1 are not cut off.
  expectNear(floatsOf(fragmentParams(*water), "wLightColor", 4), {1, 0.5f, 2, 1}, "colour × power");
  expectNear(floatsOf(fragmentParams(*water), "wLightAtt", 4),
             {spot->getAttenuationRange(), spot->getAttenuationConstant(), spot->getAttenuationLinear(),
              spot->getAttenuationQuadric()},
             "attenuation");

  // At the origin, shining along (1, -1, 0): the unit vector towards it.
  addLight("Moon", Ogre::Light::LT_DIRECTIONAL, Ogre::Vector3::ZERO, Ogre::Vector3(1, -1, 0));
  water->setLightPicker("Moon");
  water->updateWaterShaderParams();
  // The direction (1, -1, 0) is reversed and divided by its length √2, giving (-0.7071, 0.7071,
  // 0).
  expectNear(floatsOf(fragmentParams(*water), "wLightPos", 4), {-0.7071f, 0.7071f, 0, 0}, "directional");

  water->setLightPicker("");
  water->updateWaterShaderParams();
  // An empty picker must set the count to 0, or the water would stay lit by the Moon.
  expectNear(floatsOf(fragmentParams(*water), "wLightCount", 1), {0}, "empty picker");
  EXPECT_EQ(ZrvWater::findPrimaryLightForPicker(" Nope , "), nullptr);
}

TEST_F(ZrvWaterTest, TheResolutionCapsTheLongerSide) {
  auto water = makeWater();
  struct Case {
    const char* resolution;
    int width, height, cappedWidth, cappedHeight;
  };
  // The longer side shrinks to the cap and the other keeps the proportion: 1920 x 1080 at 1080
  // gives 1080 × 1080 / 1920 = 607.5, rounded to 608. Leading digits count, so 720p means 720. A
  // size under the cap is never enlarged, and zero, negative, empty, wordy or overflowing text
  // means no cap.
  for (const Case& c : std::vector<Case>{{"1080", 1920, 1080, 1080, 608},
                                         {"1080", 2560, 1440, 1080, 608},
                                         {"1080", 720, 1280, 608, 1080},
                                         {"720", 1920, 1080, 720, 405},
                                         {"720p", 1920, 1080, 720, 405},
                                         {"1080", 800, 600, 800, 600},
                                         {"0", 1920, 1080, 1920, 1080},
                                         {"-5", 1920, 1080, 1920, 1080},
                                         {"", 1920, 1080, 1920, 1080},
                                         {"abc", 1920, 1080, 1920, 1080},
                                         {"99999999999", 1920, 1080, 1920, 1080}}) {
    water->setReflectionResolution(c.resolution);
    // The text comes back as it was written, even when it sets no cap.
    EXPECT_EQ(water->getReflectionResolution(), c.resolution);
    int width = c.width;
    int height = c.height;
    water->capReflectionSize(width, height);
    EXPECT_EQ(width, c.cappedWidth) << c.resolution << " " << c.width << "x" << c.height;
    EXPECT_EQ(height, c.cappedHeight) << c.resolution << " " << c.width << "x" << c.height;
  }
  int width = 0;
  int height = 0;
  // Without a viewport the size falls back to fixed values instead of staying at the zeros set
  // above.
  ZrvWater::viewportSourceSize(nullptr, width, height);
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 768);
}

TEST_F(ZrvWaterTest, TheLiveTextureFollowsTheWindowAndKeepsItsSizeWhileMinimised) {
  auto water = makeWater(true);
  water->addToScene(nullptr);
  ASSERT_TRUE(water->getReflectionTexture());
  Ogre::Viewport* viewport = engine->getWindow()->getViewport(0);
  int width = viewport->getActualWidth();
  int height = viewport->getActualHeight();
  // The expected size is the viewport's own size put through the same cap, so the test does not
  // depend on how big the window is.
  water->capReflectionSize(width, height);
  EXPECT_EQ(static_cast<int>(water->getReflectionTexture()->getWidth()), width);
  EXPECT_EQ(static_cast<int>(water->getReflectionTexture()->getHeight()), height);

  // Kept only to compare identity: a rebuild would make another texture object.
  const Ogre::Texture* built = water->getReflectionTexture().get();
  // The leading space changes the text but not the number, so the target must be kept.
  water->setReflectionResolution(" 1080");
  EXPECT_EQ(water->getReflectionTexture().get(), built) << "the same value rebuilds nothing";
  water->setReflectionResolution("200");
  ASSERT_TRUE(water->getReflectionTexture());
  EXPECT_EQ(std::max(water->getReflectionTexture()->getWidth(), water->getReflectionTexture()->getHeight()), 200u);
  // A new target has to be put into unit 2 as well, or the pass would go on drawing the old
  // texture.
  EXPECT_EQ(pass(*water)->getTextureUnitState(2)->_getTexturePtr(), water->getReflectionTexture());

  // No cap, so the texture size can be compared directly with the viewport below.
  water->setReflectionResolution("0");
  viewport->setDimensions(0, 0, 0.5f, 0.5f);
  // The viewport change alone does nothing to the water; the frame listener's upkeep notices it.
  frames(1);
  EXPECT_EQ(static_cast<int>(water->getReflectionTexture()->getWidth()), viewport->getActualWidth())
      << "a smaller window reaches the texture on the next frame";
  EXPECT_EQ(static_cast<int>(water->getReflectionTexture()->getHeight()), viewport->getActualHeight());
  EXPECT_EQ(pass(*water)->getTextureUnitState(2)->_getTexturePtr(), water->getReflectionTexture());

  const Ogre::Texture* before = water->getReflectionTexture().get();
  const auto linesBefore = log().lines().size();
  // A viewport of no size stands in for a minimised window. No texture can have that size, so the
  // upkeep must leave the old one and stay quiet.
  viewport->setDimensions(0, 0, 0, 0);
  frames(3);
  // No frame is fired after this, so the comparison below still sees what the empty viewport led
  // to.
  viewport->setDimensions(0, 0, 1, 1);
  EXPECT_EQ(water->getReflectionTexture().get(), before) << "a 0 x 0 viewport keeps the texture";
  EXPECT_EQ(log().lines().size(), linesBefore) << "and logs nothing";
}

TEST_F(ZrvWaterTest, PlanesAndTheWaterHiddenOnlyDuringItsOwnReflection) {
  auto water = makeWater(true);
  water->setY(5);
  water->addToScene(nullptr);
  ASSERT_TRUE(water->getReflectionCamera());
  EXPECT_EQ(water->getReflectionPlane().normal, Ogre::Vector3::UNIT_Y);
  // A plane holds the points where normal · point + d is 0, so a water at y 5 has d = -5.
  EXPECT_FLOAT_EQ(water->getReflectionPlane().d, -5.0f);
  EXPECT_EQ(water->getClipPlane().normal, Ogre::Vector3::UNIT_Y);
  // The clip plane lies at y 5.1, a tenth above the water's surface.
  EXPECT_FLOAT_EQ(water->getClipPlane().d, -5.1f);

  // Called after the water's own listener: sees the render's state.
  struct Witness : Ogre::RenderTargetListener {
    const ZrvWater* water = nullptr;
    int renders = 0;
    // These begin as true and are only ever narrowed, so one render in the wrong state is enough
    // to fail the test.
    bool hiddenDuring = true;
    bool flagDuring = true;
    void preRenderTargetUpdate(const Ogre::RenderTargetEvent&) override {
      ++renders;
      hiddenDuring = hiddenDuring && !water->getEntity()->getVisible();
      flagDuring = flagDuring && water->isRenderingReflection();
    }
  } witness;
  witness.water = water.get();
  water->getReflectionRenderTarget()->addListener(&witness);
  render();
  // The witness lives on the stack, so the render target must let go of it before the test ends.
  water->getReflectionRenderTarget()->removeListener(&witness);
  // Without a single render the two flags would keep their starting value and prove nothing.
  EXPECT_GT(witness.renders, 0);
  EXPECT_TRUE(witness.hiddenDuring);
  EXPECT_TRUE(witness.flagDuring);
  EXPECT_TRUE(water->getEntity()->getVisible());
  EXPECT_FALSE(water->isRenderingReflection());

  water->setVisible(0);
  const Ogre::RenderTargetEvent event{water->getReflectionRenderTarget()};
  // The two callbacks are called by hand on a hidden water: the second must restore the state
  // found by the first, not simply show the entity.
  water->preRenderTargetUpdate(event);
  water->postRenderTargetUpdate(event);
  EXPECT_FALSE(water->getEntity()->getVisible()) << "a water hidden by a script stays hidden";
  // The visibility change reaches the render target through the frame upkeep, so one frame is
  // fired before each check.
  frames(1);
  EXPECT_FALSE(water->getReflectionRenderTarget()->isAutoUpdated()) << "a hidden water renders no reflection";
  water->setVisible(1);
  frames(1);
  EXPECT_TRUE(water->getReflectionRenderTarget()->isAutoUpdated());
  water->removeFromScene();
  // No frame is needed here, because removeFromScene updates the reflection activity itself.
  EXPECT_FALSE(water->getReflectionRenderTarget()->isAutoUpdated()) << "nor does a removed one";
}

TEST_F(ZrvWaterTest, AManualRenderDrawsTheReflectionOnceAndSaysSoEverySixtiethTime) {
  auto water = makeWater(true);
  water->addToScene(nullptr);
  struct Counter : Ogre::RenderTargetListener {
    int renders = 0;
    void postRenderTargetUpdate(const Ogre::RenderTargetEvent&) override { ++renders; }
  } counter;
  water->getReflectionRenderTarget()->addListener(&counter);
  const std::string line = "ZrvWater::updateReflection() - Rendering reflection texture, camera pos: ";
  // Lines may already be there, so the check below uses the difference.
  const long before = logCount(line);
  // Sixty calls must give sixty renders, one each, but a single log line.
  for (int i = 0; i < 60; ++i) water->updateReflection();
  EXPECT_EQ(counter.renders, 60);
  EXPECT_EQ(logCount(line) - before, 1);
  water->setVisible(0);
  water->updateReflection();
  EXPECT_EQ(counter.renders, 60) << "a hidden water renders nothing";
  // The counter is a local object too, so it has to be taken off the target before it goes.
  water->getReflectionRenderTarget()->removeListener(&counter);
}

TEST_F(ZrvWaterTest, AOneSidedFaceShowsItsFrontInTheReflectionWithAndWithoutTheFlip) {
  for (const bool flip : {false, true}) {
    auto [water, quad] = lakeWithRedQuad(flip);
    ASSERT_TRUE(water->getReflectionTexture());
    quad->setY(100);
    // Turned half round about X, the quad faces down. The camera above meets its culled back,
    // while the mirrored camera below the water meets its front. A wrong winding in the mirrored
    // view would swap the two.
    quad->setRotationX(180);
    render(3);
    const Ogre::ColourValue seen = windowCentre();
    // Only a nearly pure red counts as seeing the quad itself.
    EXPECT_FALSE(seen.r > 0.8f && seen.g < 0.2f) << "flip " << flip << ": the back face is culled, " << seen;
    const Ogre::ColourValue reflected = centreTexel(water->getReflectionTexture());
    EXPECT_GT(reflected.r, 0.8f) << "flip " << flip << ": " << reflected;
    EXPECT_LT(reflected.g, 0.2f) << "flip " << flip << ": " << reflected;
    // Both are cleared inside the loop, so the second pass does not find the first pair still in
    // the scene.
    quad->clear();
    water->clear();
  }
}

// The live reflection is clipped at the water: what lies below it never
// shows, whichever way it faces, while the same quad above it does.
TEST_F(ZrvWaterTest, ARedQuadBelowTheWaterNeverShowsInTheReflection) {
  for (const bool flip : {false, true}) {
    auto [water, quad] = lakeWithRedQuad(flip);
    ASSERT_TRUE(water->getReflectionTexture());
    // With both sides drawn, culling cannot be what hides the quad, so only the clipping at the
    // water is tested.
    quad->setBothSides(1);
    // The quad at -1 lies just under the surface, where a loosely placed clip plane would let it
    // through. The return to 100 shows that the clipping does not stick once the quad is above
    // again.
    const struct {
      float y;
      bool reflected;
    } places[] = {{100, true}, {-100, false}, {-1, false}, {100, true}};
    for (const auto& place : places) {
      quad->setY(place.y);
      // Each of the three frames is checked by itself, so a reflection that lags one frame behind
      // a move is caught as well.
      for (int frame = 0; frame < 3; ++frame) {
        render(1);
        const Ogre::ColourValue seen = centreTexel(water->getReflectionTexture());
        const bool isRed = seen.r > 0.8f && seen.g < 0.2f && seen.b < 0.2f;
        EXPECT_EQ(isRed, place.reflected) << "flip " << flip << ", quad at y " << place.y << ", frame " << frame
                                          << ": " << seen;
      }
    }
    quad->clear();
    water->clear();
  }
}

// Neither water has an xml id, so the names of texture and camera must differ by something else;
// equal names would leave the second water without a target of its own.
TEST_F(ZrvWaterTest, TwoWatersWithoutXmlIdsEachGetALiveTexture) {
  auto first = makeWater(true);
  auto second = makeWater(true);
  first->addToScene(nullptr);
  second->addToScene(nullptr);
  ASSERT_TRUE(first->getReflectionTexture());
  ASSERT_TRUE(second->getReflectionTexture());
  EXPECT_NE(first->getReflectionTexture(), second->getReflectionTexture());
  EXPECT_TRUE(first->getReflectionCamera());
  EXPECT_TRUE(second->getReflectionCamera());
  // The second water must show its own reflection and not the first one's.
  EXPECT_EQ(pass(*second)->getTextureUnitState(2)->_getTexturePtr(), second->getReflectionTexture());
}

TEST_F(ZrvWaterTest, SwitchingBetweenLiveAndCubeReflections) {
  SkyPictures pictures;
  const std::string picture = pictures.write("lake.png", 32, 32, Ogre::ColourValue::Green);
  auto water = makeWater(true);
  water->addToScene(nullptr);
  EXPECT_EQ(pass(*water)->getTextureUnitState(2)->_getTexturePtr(), water->getReflectionTexture());
  EXPECT_TRUE(pass(*water)->getFragmentProgram()->getName() == ZrvWater::kReflectionFragmentProgram);

  // In the scene the switch takes effect at once: the live target is dropped and the pass is
  // rebuilt with the cube programs, so useEnvMap can be read.
  water->setTrueReflections(0);
  EXPECT_FALSE(water->getReflectionTexture()) << "the live target goes with its mode";
  EXPECT_EQ(intOf(fragmentParams(*water), "useEnvMap"), 0);
  water->setReflectionPicture(picture);
  ASSERT_TRUE(water->getEnvironmentCubeTexture());
  EXPECT_EQ(pass(*water)->getTextureUnitState(2)->_getTexturePtr(), water->getEnvironmentCubeTexture());
  EXPECT_EQ(intOf(fragmentParams(*water), "useEnvMap"), 1);
  // A picture that cannot be loaded makes no cube. The earlier cube must go as well, not stay on
  // as if the new name had worked.
  water->setReflectionPicture("missing.png");
  EXPECT_FALSE(water->getEnvironmentCubeTexture());
  EXPECT_EQ(intOf(fragmentParams(*water), "useEnvMap"), 0);
}

TEST_F(ZrvWaterTest, ThePictureWinsABuildAndTheSkyBoxTheSceneEntry) {
  SkyPictures pictures;
  const std::string picture = pictures.write("pond.png", 32, 32, Ogre::ColourValue::Green);
  const auto faces = pictures.writeFaces("watersky_", 32);
  auto sky = std::make_shared<ZrvSkyBox>();
  others.push_back(sky);
  // The water finds the sky box by this name, and the event further down is matched by it too.
  sky->setName("Sky1");
  sky->init();
  // The cube's texture name tells which of the two builders made it, so no pixels need reading.
  const auto isSkyCube = [](const Ogre::TexturePtr& texture) {
    return texture && texture->getName().find("_skybox_") != std::string::npos;
  };
  const auto isPictureCube = [](const Ogre::TexturePtr& texture) {
    return texture && texture->getName().find("_single_") != std::string::npos;
  };
  sky->setRight(faces[0]);
  sky->setLeft(faces[1]);
  sky->setTop(faces[2]);
  sky->setBottom(faces[3]);
  sky->setFront(faces[4]);
  sky->setBack(faces[5]);

  auto water = makeWater();
  water->setReflectionPicture(picture);
  water->setSkyBox("Sky1");
  // The build puts the picture in unit 2, then the sky box listener's setup, which runs after it,
  // replaces it with the six faces.
  water->addToScene(nullptr);
  EXPECT_TRUE(isSkyCube(pass(*water)->getTextureUnitState(2)->_getTexturePtr())) << "right after addToScene";
  EXPECT_EQ(logCount("ZrvWater::setupSkyBoxListener() - SkyBox textures: " + faces[0] + ", " + faces[1]), 1);
  // A plain rebuild does not run the listener setup again, so the picture's precedence inside the
  // build shows.
  water->refreshMaterial();
  EXPECT_TRUE(isPictureCube(pass(*water)->getTextureUnitState(2)->_getTexturePtr())) << "a build";

  ZrvSkyBoxEvent::TextureNames names{faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]};
  // The faces are good ones and only the name differs, so the name check alone must keep the
  // picture in place.
  engine->fireEvents(ZrvEventEnum::SkyBoxCreated,
                     std::make_shared<ZrvSkyBoxEvent>(ZrvEventEnum::SkyBoxCreated, "OtherSky", names));
  EXPECT_TRUE(isPictureCube(pass(*water)->getTextureUnitState(2)->_getTexturePtr())) << "another sky box's event";
  engine->fireEvents(ZrvEventEnum::SkyBoxCreated,
                     std::make_shared<ZrvSkyBoxEvent>(ZrvEventEnum::SkyBoxCreated, "Sky1", names));
  EXPECT_TRUE(isSkyCube(pass(*water)->getTextureUnitState(2)->_getTexturePtr())) << "its own sky box's event";
  EXPECT_EQ(intOf(fragmentParams(*water), "useEnvMap"), 1);

  // One face of six that cannot be loaded is enough for no cube to be made, and the program must
  // then be told not to sample one.
  names[2] = "no_such_face.png";
  engine->fireEvents(ZrvEventEnum::SkyBoxCreated,
                     std::make_shared<ZrvSkyBoxEvent>(ZrvEventEnum::SkyBoxCreated, "Sky1", names));
  EXPECT_EQ(intOf(fragmentParams(*water), "useEnvMap"), 0) << "faces that make no cube";

  auto plain = makeWater();
  plain->addToScene(nullptr);
  EXPECT_EQ(plain->getSkyBoxListenerId(), -1) << "no sky box named, no listener";
}

TEST_F(ZrvWaterTest, APassFogReachesTheWater) {
  lookDownFrom(500);
  auto water = makeWater();
  water->setWidth(2000);
  water->setHeight(2000);
  water->addToScene(nullptr);
  render();
  const Ogre::ColourValue own = windowCentre();
  // The water has some red of its own before the fog, so its absence afterwards means something.
  EXPECT_GT(own.r, 0.1f) << own;
  // Linear fog is complete at 100 while the camera looks down from 500, so every visible point of
  // the water should be plain blue.
  pass(*water)->setFog(true, Ogre::FOG_LINEAR, Ogre::ColourValue::Blue, 0.001f, 0, 100);
  render();
  const Ogre::ColourValue fogged = windowCentre();
  EXPECT_LT(fogged.r, 0.05f) << fogged;
  EXPECT_LT(fogged.g, 0.05f) << fogged;
  EXPECT_GT(fogged.b, 0.9f) << fogged;
  // This rebuilds the material; the fog was set on the pass from outside, so the build has to
  // carry it over.
  water->setEnableAlpha(0);
  EXPECT_TRUE(pass(*water)->getFogOverride()) << "a rebuild keeps the pass's fog";
  EXPECT_EQ(pass(*water)->getFogEnd(), 100);
  EXPECT_EQ(pass(*water)->getFogColour(), Ogre::ColourValue::Blue);
}

// Runs whole lives of a water with everything switched on and compares the number of textures,
// materials, cameras and frame listeners before and after.
TEST_F(ZrvWaterTest, PlayCyclesGiveEverythingBack) {
  auto& scene = *engine->getSceneManager();
  std::size_t textures = 0;
  std::size_t materials = 0;
  std::size_t cameras = 0;
  int probe = 0;
  // The first cycle only warms up, so the counts cover the fifty cycles after it. A leak of one
  // object per cycle would show as a difference of 50.
  for (int cycle = 0; cycle < 51; ++cycle) {
    // Counted after the first cycle: shared materials are made once.
    if (cycle == 1) {
      textures = resourceCount(Ogre::TextureManager::getSingleton());
      materials = resourceCount(Ogre::MaterialManager::getSingleton());
      cameras = scene.getCameras().size();
      probe = probeId();
    }
    auto water = std::make_shared<ZrvWater>();
    water->init();
    water->setTrueReflections(1);
    water->setAutoMoveWater(1);
    water->addToScene(nullptr);
    // Setting alpha in the scene rebuilds the material, so each cycle also covers the release of
    // replaced resources.
    water->setAlpha(0.5f);
    frames(1);
    // Real drawing is slower than a fired event, so only every tenth cycle does it, six of the 51.
    if (cycle % 10 == 0) render(1);
    water->clear();
  }
  EXPECT_EQ(resourceCount(Ogre::TextureManager::getSingleton()), textures);
  EXPECT_EQ(resourceCount(Ogre::MaterialManager::getSingleton()), materials);
  EXPECT_EQ(scene.getCameras().size(), cameras);
  const int next = probeId();
  // Every id handed out between the two probes belongs to a cycle that is over, so none may still
  // be registered.
  for (int id = probe + 1; id < next; ++id) {
    EXPECT_FALSE(ZrvEventManager::getInstance()->isCallbackRegistered(ZrvEventEnum::FrameRenderingQueued, id)) << id;
  }
}

TEST_F(ZrvWaterTest, AFadingWaterKeepsItsLiveTarget) {
  auto water = makeWater(true);
  water->addToScene(nullptr);
  const Ogre::Texture* built = water->getReflectionTexture().get();
  // Each step rebuilds the material, but its size has not changed, so the live target must be
  // reused. Making a new one at every step of a fade would be costly.
  for (float alpha = 1.0f; alpha > 0.5f; alpha -= 0.1f) water->setAlpha(alpha);
  EXPECT_EQ(water->getReflectionTexture().get(), built);
  EXPECT_EQ(pass(*water)->getTextureUnitState(2)->_getTexturePtr().get(), built);
}

TEST_F(ZrvWaterTest, AnUnrenderableFormatFallsBackAndSaysSoOnce) {
  // DXT1 is a compressed format, which cannot be rendered to, so the fall-back has to step in. The
  // water is made afterwards and asks for this format from its first target on.
  ZrvWater::setWantedReflectionFormat(Ogre::PF_DXT1);
  auto water = makeWater(true);
  water->addToScene(nullptr);
  // Ten different caps, 300 to 309, ask for a new target each time, so the fall-back is taken
  // again and again while its log line must appear once.
  for (int rebuild = 0; rebuild < 10; ++rebuild) water->setReflectionResolution(std::to_string(300 + rebuild));
  ASSERT_TRUE(water->getReflectionTexture());
  EXPECT_EQ(water->getReflectionTexture()->getFormat(), Ogre::PF_A8R8G8B8);
  EXPECT_EQ(logCount("ZrvWater: reflections cannot be rendered in"), 1);
  render(1);
}

}  // namespace
