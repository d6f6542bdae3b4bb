/*
 * Checks which light picker a material ends up with, which light mask follows from it, and what
 * the baked ambient leaves in its first pass. Each test makes materials by name through the
 * fixture's material(), sets pickers on the shared manager and reads the outcome back from the
 * manager or the pass. A picker set by the document ranks above one set by an object, but only
 * while a light it names exists, and that choice is checked after resolveAllLightPickers().
 */
#include "engine/lighting/MaterialManager.h"

#include "engine/lighting/LightTestFixture.h"

#include <OgreMaterialManager.h>
#include <OgrePass.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class MaterialPickerTest : public LightTest {
 protected:
  // Goes through resetOrCreateMaterial, so a second call with the same name resets the material
  // instead of adding another; the last test relies on that.
  std::string material(const std::string& name, const Ogre::ColourValue& diffuse = Ogre::ColourValue::White) {
    MaterialManager::getFirstPass(materials->resetOrCreateMaterial(name))->setDiffuse(diffuse);
    return name;
  }
};

}  // namespace

TEST_F(MaterialPickerTest, theDocumentsPickerWinsWhileOneOfItsLightsExists) {
  auto sun = addLight("Sun");
  material("m");
  materials->setLightPicker("m", "Lamp");
  EXPECT_TRUE(materials->setMaterialDefinedLightPicker("m", "Sun"));
  EXPECT_EQ(materials->getMaterialLightPicker("m"), "Sun");
  sun->clear();
  // Once Sun is cleared, resolving drops the document's picker in favour of the object's. No light
  // called Lamp exists in this test, so the fallback doesn't depend on finding one.
  materials->resolveAllLightPickers();
  EXPECT_EQ(materials->getMaterialLightPicker("m"), "Lamp");

  material("alone");
  materials->setMaterialDefinedLightPicker("alone", "Sun");
  materials->resolveAllLightPickers();
  EXPECT_EQ(materials->getMaterialLightPicker("alone"), "Sun") << "no object picker to take over";

  // An empty picker or material name is refused with false, and the picker in force stays as it
  // was.
  EXPECT_FALSE(materials->setMaterialDefinedLightPicker("m", ""));
  EXPECT_EQ(materials->getMaterialLightPicker("m"), "Lamp");
  EXPECT_FALSE(materials->setMaterialDefinedLightPicker("", "Sun"));
}

TEST_F(MaterialPickerTest, materialMasksComeFromThePickerOrTheGlobalMask) {
  auto sun = addLight("Sun");
  auto lamp = addLight("Lamp");
  material("picked");
  material("plain");
  materials->setLightPicker("picked", "Lamp");
  const std::string clone = materials->registerClone("picked", "7")->getName();
  // Sun is added first and Lamp second; their bits are 1 and 2, so a picker naming only Lamp gives
  // 2.
  EXPECT_EQ(materials->getMaterialLightMask("picked"), 2u);
  EXPECT_EQ(materials->getMaterialLightMask(clone), 2u) << "a clone's is its source's";
  EXPECT_TRUE(materials->hasMaterialLightPicker(clone));
  // A clone reports that it has a picker and shares the source's mask, yet its own picker name
  // reads empty.
  EXPECT_EQ(materials->getMaterialLightPicker(clone), "");
  EXPECT_EQ(materials->getMaterialLightMask("plain"), 0u);
  materials->setLightPicker("picked", "Nobody");
  // With no named light found and the global mask still 0, every bit but the top one is set. As
  // soon as Sun affects all materials the global mask is 1, and this material takes that instead.
  EXPECT_EQ(materials->getMaterialLightMask("picked"), 0x7FFFFFFFu);
  sun->setEffectAllMaterials(1);
  EXPECT_EQ(materials->getMaterialLightMask("plain"), 1u);
  EXPECT_EQ(materials->getMaterialLightMask("picked"), 1u);
}

TEST_F(MaterialPickerTest, aPickerNamingOnlyMissingLightsShowsTheColourUnlit) {
  const Ogre::ColourValue red(1, 0, 0, 1);
  material("m", red);
  materials->bakeLightPickerAmbient("m", "Missing", true);
  Ogre::Pass& pass = firstPass("m");
  // Lighting stays on, so with black ambient the colour has to arrive through self-illumination.
  EXPECT_TRUE(pass.getLightingEnabled());
  EXPECT_EQ(pass.getAmbient(), Ogre::ColourValue::Black);
  EXPECT_EQ(pass.getSelfIllumination(), red);
}

TEST_F(MaterialPickerTest, withoutLightingPickedMaterialsShowTheirDiffuseAtFullBrightness) {
  auto sun = addLight("Sun");
  const Ogre::ColourValue orange(1, 0.5f, 0, 1);
  material("m", orange);
  // Sun exists here, but passing false for lighting still gives the result a missing light gave
  // above.
  materials->bakeLightPickerAmbient("m", "Sun", false);
  EXPECT_EQ(firstPass("m").getSelfIllumination(), orange);
  EXPECT_EQ(firstPass("m").getAmbient(), Ogre::ColourValue::Black);
}

TEST_F(MaterialPickerTest, clearingPickersKeepsCastSelfShadowRecords) {
  material("m");
  materials->setLightPicker("m", "Sun");
  materials->setMaterialShadowType("m", "Texture");
  materials->setMaterialCastSelfShadow("m", true);
  // The picker and the shadow type go together, while the self-shadow flag is kept apart and has
  // to survive.
  materials->clearLightPickers();
  EXPECT_EQ(materials->getMaterialLightPicker("m"), "");
  EXPECT_EQ(materials->getMaterialShadowType("m"), "");
  EXPECT_TRUE(materials->getMaterialCastSelfShadow("m"));
}

TEST_F(MaterialPickerTest, resettingAMaterialForgetsItsPickers) {
  material("m");
  materials->setLightPicker("m", "Sun");
  material("m");
  EXPECT_EQ(materials->getMaterialLightPicker("m"), "");
}
