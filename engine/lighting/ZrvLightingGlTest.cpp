/*
 * Draws materials under different light setups, reads the centre pixel of the window back, and
 * repeats the light side of a game reload to see that nothing is carried from one round to the
 * next. The lights live in a singleton manager, which hands out mask bits as lights join the
 * scene, while the materials belong to the engine's material manager. A test therefore has to
 * empty both to get back to a fresh start. Colours made for the engine itself have to come through
 * that emptying, and the game's are made anew in each round.
 */
#include "engine/lighting/ZrvLightManager.h"

#include "engine/core/WindowedEngineFixture.h"
#include "engine/lighting/MaterialTestScene.h"
#include "engine/lighting/TestLight.h"
#include "engine/scene/TestSceneObject.h"
#include "testing/GlTestWindow.h"

#include <OgreMaterial.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreShaderGenerator.h>
#include <OgreTechnique.h>
#include <pugixml.hpp>

#include <memory>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A scene object showing a material, as the object's texture would.
class ShownObject : public TestSceneObject {
 public:
  using TestSceneObject::TestSceneObject;
  // Writes the texture field and the entity directly instead of going through setTexture(). The
  // entity is used unchecked, so giveEntity() has to come first.
  void show(const std::string& material) {
    texture = material;
    entity->setMaterialName(material);
  }
};

class LightingEngineTest : public WindowedEngineTest {
 protected:
  void TearDown() override {
    // The light manager is a singleton and outlives the fixture, so lights left in it would shine
    // into the next test. They go before the base class takes its own part down.
    ZrvLightManager::getInstance()->clear();
    WindowedEngineTest::TearDown();
  }
  // This is the middle of a 1920 x 1080 window; with another size the tests would sample a
  // different spot.
  Ogre::ColourValue centre() { return GlTestWindow::pixelOf(*engine->getWindow(), 960, 540); }
};

}  // namespace

TEST_F(MaterialTest, aLitColourWhosePickerNamesOnlyMissingLightsKeepsItsColour) {
  const Ogre::ColourValue red(1, 0, 0, 1);
  const std::string name = materials.generateColorMaterial(red, false, true, false, true);
  // No light of that name is added here, so the picker has nothing to choose from and the bake
  // finds no ambient to take over.
  materials.setMaterialDefinedLightPicker(name, "Missing");
  materials.bakeLightPickerAmbient(name, "Missing", true);
  EXPECT_TRUE(nearColour(centreWith(name), red, 2)) << "not white";
}

TEST_F(LightingEngineTest, withShowLightsOffALitColourObjectWithoutPickerShowsItsColour) {
  // 128 / 255 is an exact step of an 8-bit channel, so the pixel read back can be held to a
  // tolerance of 2.
  const Ogre::ColourValue orange(1, 128 / 255.0f, 0, 1);
  const std::string name = engine->getMaterialManager()->generateColorMaterial(orange, false, true, false, true);
  auto box = std::make_shared<ShownObject>("box");
  box->init();
  box->addToScene(nullptr);
  box->giveEntity();
  box->setXmlId(1);
  box->show(name);
  box->setPosition(Ogre::Vector3(0, 100, 0));
  box->setScale(Ogre::Vector3(3, 3, 3));
  // The lights are switched off after the box already shows the material, so the change has to
  // reach a material in use.
  engine->setShowLights(false);
  renderFrame();
  renderFrame();
  EXPECT_TRUE(nearColour(centre(), orange, 2));
  box->clear();
}

TEST_F(LightingEngineTest, reloadsStartTheLightsAfreshAndKeepTheEditorsSelfLitColours) {
  auto materials = engine->getMaterialManager();
  ZrvLightManager* lights = ZrvLightManager::getInstance();
  auto& generator = Ogre::RTShader::ShaderGenerator::getSingleton();
  // Made once, before the loop, so this one material has to outlive all 100 rounds of
  // cleanGameMaterials().
  const std::string editorColour =
      materials->generateColorMaterial(Ogre::ColourValue(0, 1, 0, 1), false, true, true, false);
  ASSERT_TRUE(materials->isSelfIlluminated(editorColour));
  for (int reload = 0; reload < 100; ++reload) {
    // The light side of a game reload.
    materials->cleanGameMaterials();
    materials->clearLightPickers();
    lights->clear();
    ASSERT_TRUE(lights->getAllLights().empty()) << reload;
    // The mask has to be empty before lights are added, or the values expected below would not
    // come out.
    ASSERT_EQ(lights->getGlobalLightMask(), 0u) << reload;

    auto sun = std::make_shared<TestLight>();
    sun->setName("Sun");
    sun->addToScene(nullptr);
    auto lamp = std::make_shared<TestLight>();
    lamp->setName("Lamp");
    lamp->addToScene(nullptr);
    // Bits follow the order of joining: Sun takes bit 0 (mask 1) and Lamp bit 1 (mask 2). A bit
    // that clear() did not give back would show here as a higher mask in the next round.
    ASSERT_EQ(lights->getLightMask("Sun"), 1u) << reload;
    ASSERT_EQ(lights->getLightMask("Lamp"), 2u) << reload;

    const Ogre::MaterialPtr picked = materials->resetOrCreateMaterial("picked");
    materials->registerGameMaterial("picked");
    MaterialManager::getFirstPass(picked)->setDiffuse(Ogre::ColourValue::White);
    materials->setMaterialDefinedLightPicker("picked", "Lamp");
    materials->reapplyLightingState("picked");
    // The shader generator's technique, made before the bake reached it.
    const std::string& scheme = Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME;
    generator.createShaderBasedTechnique(*picked, Ogre::MaterialManager::DEFAULT_SCHEME_NAME, scheme);
    generator.validateMaterial(scheme, "picked", Ogre::RGN_DEFAULT);
    // At least the material's own technique and the generated one; the generated one is then taken
    // from the end of the list.
    ASSERT_GE(picked->getNumTechniques(), 2) << reload;
    Ogre::Pass* generated = picked->getTechnique(picked->getNumTechniques() - 1)->getPass(0);
    // Blackens the generated pass, so the value checked below can only have been written by
    // updatePendingRTSSClones().
    generated->setSelfIllumination(Ogre::ColourValue::Black);
    lights->updatePendingRTSSClones();
    ASSERT_FLOAT_EQ(generated->getSelfIllumination().r, 0.23333333f) << "baked again after reload " << reload;
  }
  EXPECT_TRUE(materials->isSelfIlluminated(editorColour));
  materials->updateMaterialsForShowLights(true);
  lights->setLightEffectAllMaterials("Sun", true);
  EXPECT_TRUE(MaterialManager::getFirstPass(materials->getMaterialSafe(editorColour))->getLightingEnabled())
      << "still lit as a self-illuminated colour while a light of every material shines";
}

TEST_F(LightingEngineTest, markMaterialsShowTheirColourUnlitThroughLightsReloadsAndDocuments) {
  auto materials = engine->getMaterialManager();
  ZrvLightManager* lights = ZrvLightManager::getInstance();
  const Ogre::ColourValue green(0, 1, 0, 1);
  const std::string mark = materials->generateMarkMaterial(green, false);
  // The name is spelled from the four colour parts with six decimals and the flag, so asking for
  // the same colour again leads to the same material.
  EXPECT_EQ(mark, "zrvMark_0.000000_1.000000_0.000000_1.000000_0");
  EXPECT_EQ(materials->generateMarkMaterial(green, false), mark);
  EXPECT_NE(materials->generateColorMaterial(green, false, false, false, false), mark)
      << "never shared with the game's colours";
  EXPECT_TRUE(MaterialManager::isBuiltInMaterial(mark));
  EXPECT_FALSE(materials->isSelfIlluminated(mark));
  // Looks the pass up at each call, so the answer is about the material as it stands then and not
  // about a pass kept from before a reload.
  const auto unlit = [&] {
    return !MaterialManager::getFirstPass(materials->getMaterialSafe(mark))->getLightingEnabled();
  };

  // A handle of the gizmo showing it, before a light of every material.
  auto handle = std::make_shared<TestSceneObject>("handle");
  handle->addToScene(nullptr);
  handle->giveEntity();
  handle->setMask(GizmoMovePlane);
  handle->setPosition(Ogre::Vector3(0, 100, 0));
  handle->setScale(Ogre::Vector3(3, 3, 3));
  engine->setShowLights(true);
  for (int reload = 0; reload < 3; ++reload) {
    SCOPED_TRACE("reload " + std::to_string(reload));
    // The sun is made anew in each round, while the handle and its material stay, as an editor's
    // gizmo would across reloads.
    auto sun = std::make_shared<TestLight>();
    sun->setName("Sun");
    sun->addToScene(nullptr);
    sun->setEffectAllMaterials(1);
    ASSERT_NE(lights->getGlobalLightMask(), 0u);
    // Hovering and leaving a handle shows its material again.
    handle->setTexture(mark);
    lights->updateLightingState();
    EXPECT_TRUE(unlit());
    renderFrame();
    renderFrame();
    EXPECT_TRUE(nearColour(centre(), green, 2));
    // The light side of a game reload.
    materials->cleanGameMaterials();
    materials->clearLightPickers();
    lights->clear();
    ASSERT_TRUE(materials->isMaterialLoaded(mark));
  }

  // A document may not take the name over.
  pugi::xml_document document;
  // The document asks for red under the mark's name, so a centre that is still green shows that
  // the entry was refused.
  const std::string game = "<Quillmoor3D><Material name=\"" + mark + "\" color=\"0xFF0000\"/></Quillmoor3D>";
  ASSERT_TRUE(document.load_string(game.c_str()));
  materials->loadColorMaterials(&document, true);
  EXPECT_TRUE(log.recorder().contains("may not take the engine's name " + mark));
  EXPECT_FALSE(materials->isGameMaterial(mark));
  renderFrame();
  renderFrame();
  EXPECT_TRUE(nearColour(centre(), green, 2));
  handle->clear();
}
