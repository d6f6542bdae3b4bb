/*
 * Checks how a change of lighting state reaches Ogre lights, material passes, entity masks and the
 * scene's ambient colour. The tests build small scenes from lights, engine-made or file-like
 * materials and objects that count their refreshes. They then change a switch, a light or a picker
 * and read the results back from Ogre. Some changes push themselves through, while others need an
 * explicit update call, and the tests show which is which. Masks follow the order in which lights
 * are added, so the expected bits depend on that order.
 */
#include "engine/lighting/ZrvLightManager.h"

#include "engine/lighting/LightTestFixture.h"
#include "engine/scene/TestSceneObject.h"

#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreTechnique.h>

#include <cmath>
#include <limits>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A scene object showing a material, as the object's texture would.
class LitObject : public TestSceneObject {
 public:
  using TestSceneObject::TestSceneObject;
  // The entity shows the clone when there is one, while texture keeps the source name by which the
  // manager looks up picker and mask. An empty material leaves the entity's own material in place.
  void show(const std::string& material, const std::string& clone = {}) {
    texture = material;
    clonedMaterialName = clone;
    if (entity && !material.empty()) entity->setMaterialName(clone.empty() ? material : clone);
  }
  // Counts instead of refreshing, so tests can tell how many state passes reached the object.
  void refreshLightState() override { ++refreshes; }
  int refreshes = 0;
};

// Adds materials of both origins and objects wearing them to LightTest, which supplies the engine,
// lights and materials used here.
class LightingStateTest : public LightTest {
 protected:
  // A material the engine made, with one lit pass of this diffuse colour.
  std::string engineMaterial(const std::string& name, const Ogre::ColourValue& diffuse) {
    // Going through the material manager makes it count as engine-created, which gives it the
    // lower reflectance.
    Ogre::Pass* pass = MaterialManager::getFirstPass(materials->resetOrCreateMaterial(name));
    pass->setDiffuse(diffuse);
    return name;
  }
  // A material as a material file makes it.
  std::string fileMaterial(const std::string& name, const Ogre::ColourValue& diffuse) {
    // Created straight in Ogre, past the material manager, so its reflectance is 1.
    auto material = Ogre::MaterialManager::getSingleton().create(name, Ogre::RGN_DEFAULT);
    material->getTechnique(0)->getPass(0)->setDiffuse(diffuse);
    return name;
  }
  std::shared_ptr<LitObject> litObject(const std::string& name, int xmlId, const std::string& material) {
    auto object = std::make_shared<LitObject>(name);
    object->init();
    object->addToScene(nullptr);
    // The entity has to exist before show(), which otherwise records the names but sets no
    // material on it.
    object->giveEntity();
    // updateAllEntityLightMasks finds objects through their XML ids, so the tests give each object
    // its own.
    object->setXmlId(xmlId);
    object->show(material);
    return object;
  }
  // A white material the engine made, picking lights as an object would.
  std::string pickedMaterial(const std::string& picker) {
    const std::string name = engineMaterial("picked", Ogre::ColourValue::White);
    materials->setLightPicker(name, picker);
    return name;
  }
  Ogre::ColourValue sceneAmbient() { return engine->getSceneManager()->getAmbientLight(); }
};

// Alpha is left out, because ambient sums add it up as well and it can differ from the expected
// colour's.
void expectColour(const Ogre::ColourValue& actual, const Ogre::ColourValue& expected, const std::string& what) {
  EXPECT_NEAR(actual.r, expected.r, 1e-6) << what;
  EXPECT_NEAR(actual.g, expected.g, 1e-6) << what;
  EXPECT_NEAR(actual.b, expected.b, 1e-6) << what;
}

}  // namespace

TEST_F(LightingStateTest, withoutShownLightsTheSceneIsFullBrightAndLightsAreDark) {
  auto lamp = addLight("Lamp");
  engine->setShowLights(false);
  EXPECT_FALSE(lamp->getOgreLight()->getVisible());
  EXPECT_FALSE(lights->hasAnyVisibleLight());
  EXPECT_EQ(sceneAmbient(), Ogre::ColourValue(1, 1, 1, 1));

  play();
  // The test asks for the state pass itself after play() before it reads the results.
  lights->updateLightingState();
  EXPECT_TRUE(lamp->getOgreLight()->getVisible());
  EXPECT_TRUE(lights->hasAnyVisibleLight());
  EXPECT_EQ(sceneAmbient(), Ogre::ColourValue(0, 0, 0, 1));

  // Hiding the last visible lamp pushes the state by itself: the scene returns to white although
  // it is still playing.
  lamp->setVisible(0);
  EXPECT_FALSE(lamp->getOgreLight()->getVisible());
  EXPECT_EQ(sceneAmbient(), Ogre::ColourValue(1, 1, 1, 1));
}

TEST_F(LightingStateTest, theGizmoSwitchKeepsAHiddenLightDark) {
  auto lamp = addLight("Lamp");
  lamp->setVisible(0);
  // Switching the gizmo on must not override the light's own visibility of 0.
  lamp->setGizmoEnabled(1);
  EXPECT_FALSE(lamp->getOgreLight()->getVisible());
  lamp->setVisible(1);
  lamp->setGizmoEnabled(0);
  EXPECT_TRUE(lamp->getOgreLight()->getVisible());
  EXPECT_FALSE(lamp->debugModel);
}

TEST_F(LightingStateTest, ambientIsBakedTimesTheReflectanceOfTheMaterialsMaker) {
  auto sun = std::make_shared<TestLight>();
  sun->setName("Sun");
  sun->setAmbientColor("0x808080");
  sun->addToScene(nullptr);
  const Ogre::ColourValue diffuse(0.5f, 1.0f, 0.25f, 1.0f);
  // The parsed 0x80 is 128, so each channel of the sun is 128 / 255, about 0.502.
  const float grey = 128 / 255.0f;
  struct Case {
    std::string material;
    float reflectance;
  };
  // For the red channel the engine's material gets 0.5 * 0.502 * 0.2333, about 0.0586, and the
  // file's gets 0.5 * 0.502, about 0.251.
  const Case cases[] = {{engineMaterial("made", diffuse), 0.23333333f}, {fileMaterial("fromFile", diffuse), 1.0f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(ZrvLightManager::materialAmbientReflectance(c.material), c.reflectance) << c.material;
    lights->updateMaterialAmbient(c.material, "Sun");
    expectColour(firstPass(c.material).getSelfIllumination(), diffuse * grey * c.reflectance, c.material);
    // The ambient share now sits in self-illumination; ambient left in the pass would add to it
    // under scene ambient.
    EXPECT_EQ(firstPass(c.material).getAmbient(), Ogre::ColourValue::Black) << c.material;
  }
  // A material that doesn't exist is passed over quietly; reaching the end of the test is the
  // check.
  lights->updateMaterialAmbient("missing", "Sun");
}

TEST_F(LightingStateTest, nonFiniteAmbientIsNeverBaked) {
  auto sun = std::make_shared<TestLight>();
  sun->setName("Sun");
  sun->setAmbient(0.5f);
  // The NaN is refused and the earlier 0.5 stays, so the bake below works with a finite number.
  sun->setAmbient(std::numeric_limits<float>::quiet_NaN());
  sun->addToScene(nullptr);
  EXPECT_FLOAT_EQ(sun->getAmbient(), 0.5f);
  lights->updateMaterialAmbient(engineMaterial("made", Ogre::ColourValue::White), "Sun");
  EXPECT_FALSE(std::isnan(firstPass("made").getSelfIllumination().r));
}

// The second round repeats the first under the same material name, to show that clear() also
// forgets the recorded technique counts.
TEST_F(LightingStateTest, techniquesAddedAfterABakeAreBakedAgainAlsoAfterAReload) {
  for (int reload = 0; reload < 2; ++reload) {
    auto sun = std::make_shared<TestLight>();
    sun->setName("Sun");
    sun->addToScene(nullptr);
    Ogre::MaterialPtr material = materials->resetOrCreateMaterial("picked");
    material->getTechnique(0)->getPass(0)->setDiffuse(Ogre::ColourValue::White);
    lights->updateMaterialAmbient("picked", "Sun");
    // Records a count of 1, so only the technique added below can cause another bake.
    lights->updatePendingRTSSClones();
    // What the shader generator adds once the material is drawn.
    Ogre::Pass* generated = material->createTechnique()->createPass();
    generated->setDiffuse(Ogre::ColourValue::White);
    // The count is now 2 against the recorded 1, so the new pass receives the ambient as well.
    lights->updatePendingRTSSClones();
    EXPECT_FLOAT_EQ(generated->getSelfIllumination().r, 0.23333333f) << "reload " << reload;

    // If the count of 2 outlived this, the second round would reach 2 techniques, 2 >= 2 would
    // hold and its new pass would stay without ambient.
    lights->clear();
    material.reset();
    // Dropping the local pointer and removing the material makes the next round start from a new
    // one with a single technique.
    Ogre::MaterialManager::getSingleton().remove("picked", Ogre::RGN_DEFAULT);
  }
}

TEST_F(LightingStateTest, objectsWithoutPickerShowTheirColourUnlitAndSharedMaterialsAreTreatedOnce) {
  const Ogre::ColourValue red(1, 0, 0, 1);
  const std::string shared = engineMaterial("shared", red);
  // Starts from an ambient that isn't black, so the check for black below proves that it was
  // changed.
  firstPass(shared).setAmbient(red * 0.7f);
  auto first = litObject("first", 1, shared);
  auto second = litObject("second", 2, shared);
  // This one switch runs the state pass once, hence the single refresh expected of each object.
  engine->setShowLights(false);
  Ogre::Pass& pass = firstPass(shared);
  EXPECT_TRUE(pass.getLightingEnabled()) << "unlit and without a texture, the shader generator draws white";
  EXPECT_EQ(pass.getAmbient(), Ogre::ColourValue::Black);
  expectColour(pass.getSelfIllumination(), red, "self-illumination");
  EXPECT_EQ(first->getEntity()->getLightMask(), 0u);
  EXPECT_EQ(first->refreshes, 1);
  EXPECT_EQ(second->refreshes, 1);
}

TEST_F(LightingStateTest, lightsOfEveryMaterialLightObjectsWithoutPicker) {
  const std::string shared = engineMaterial("shared", Ogre::ColourValue(1, 0.5f, 0, 1));
  auto object = litObject("box", 1, shared);
  auto sun = addLight("Sun");
  // Setting the flag updates masks and materials by itself. Sun is the first light and holds bit
  // 1, which the object gets through the global mask.
  sun->setEffectAllMaterials(1);
  EXPECT_EQ(object->getEntity()->getLightMask(), 1u);
  EXPECT_TRUE(firstPass(shared).getLightingEnabled());
  const float reflectance = 0.23333333f;
  // Only the reflectance scales the diffuse colour here: red is 1 * 0.2333 and green 0.5 * 0.2333,
  // about 0.117.
  expectColour(firstPass(shared).getSelfIllumination(), Ogre::ColourValue(reflectance, 0.5f * reflectance, 0, 1),
               "global ambient");
}

// Sun takes bit 1 and Lamp bit 2. The picker names only Lamp, so both objects must end with mask
// 2.
TEST_F(LightingStateTest, pickedMaterialsGiveTheirObjectsThePickersMask) {
  auto sun = addLight("Sun");
  auto lamp = addLight("Lamp");
  const std::string picked = pickedMaterial("Lamp");
  auto object = litObject("box", 1, picked);
  auto cloned = litObject("clone", 2, picked);
  // The clone is registered for this object's id and then shown, so the entity wears the clone
  // while the picker belongs to the source.
  cloned->show(picked, materials->registerClone(picked, cloned->getId())->getName());
  lights->updateLightingState();
  EXPECT_EQ(object->getEntity()->getLightMask(), 2u);
  EXPECT_EQ(cloned->getEntity()->getLightMask(), 2u);
  const float baked = 0.23333333f;
  EXPECT_FLOAT_EQ(firstPass(picked).getSelfIllumination().r, baked);
  EXPECT_FLOAT_EQ(firstPass(cloned->getClonedMaterialName()).getSelfIllumination().r, baked) << "the clone follows";
}

TEST_F(LightingStateTest, aNewLightDoesNotTakeTheBitOfOneThatLeft) {
  auto lamp = addLight("Lamp");
  auto sun = addLight("Sun");
  const std::string picked = pickedMaterial("Lamp, Sun");
  auto object = litObject("box", 1, picked);
  lights->updateAllEntityLightMasks();
  ASSERT_EQ(object->getEntity()->getLightMask(), 3u);
  // Lamp held bit 1 and Sun holds 2. The renamed light gets 4, so an entity still carrying the old
  // mask of 3 isn't lit by Torch.
  lamp->setName("Torch");
  EXPECT_EQ(lights->getLightMask("Torch"), 4u);
  EXPECT_EQ(object->getEntity()->getLightMask() & lights->getLightMask("Torch"), 0u) << "Torch is not in the picker";
}

TEST_F(LightingStateTest, effectAllChangesRefreshOnlyOnAChangeOfMembership) {
  auto object = litObject("box", 1, engineMaterial("m", Ogre::ColourValue::White));
  auto sun = addLight("Sun");
  const int before = object->refreshes;
  // Sun was not a member, so removing it changes nothing and no refresh follows.
  lights->setLightEffectAllMaterials("Sun", false);
  EXPECT_EQ(object->refreshes, before);
  lights->setLightEffectAllMaterials("Sun", true);
  EXPECT_EQ(object->refreshes, before + 1);
  EXPECT_EQ(lights->getGlobalLightMask(), 1u);
  // An empty name returns at once, before the mask or the objects are touched.
  lights->setLightEffectAllMaterials("", true);
  EXPECT_EQ(object->refreshes, before + 1);
}

TEST_F(LightingStateTest, entitiesWithoutMaterialTakeAPickersLighting) {
  auto sun = std::make_shared<TestLight>();
  sun->setName("Sun");
  sun->setAmbientColor("0xFF0000");
  sun->addToScene(nullptr);
  auto object = litObject("box", 1, "");
  const std::string material = fileMaterial("meshMaterial", Ogre::ColourValue(0.1f, 0.2f, 0.3f, 1));
  // The object has no texture, so the pass over all objects skips it. The material is set on the
  // entity alone, as a mesh brings its own.
  object->getEntity()->setMaterialName(material);
  lights->setupEntityLighting(object->getEntity(), "Sun");
  EXPECT_EQ(object->getEntity()->getLightMask(), 1u);
  EXPECT_EQ(materials->getMaterialLightPicker(material), "Sun");
  Ogre::Pass& pass = firstPass(material);
  EXPECT_TRUE(pass.getLightingEnabled());
  EXPECT_EQ(pass.getDiffuse(), Ogre::ColourValue::White);
  // The dim diffuse was replaced by white and a file material reflects fully, so the sun's red
  // arrives unscaled.
  expectColour(pass.getSelfIllumination(), Ogre::ColourValue(1, 0, 0, 1), "the picker's ambient");
}

TEST_F(LightingStateTest, ensuringLightingLeavesALitPassAlone) {
  const std::string lit = engineMaterial("lit", Ogre::ColourValue(0.2f, 0.3f, 0.4f, 1));
  // Engine-made passes are lit from the start, so this call must change nothing.
  lights->ensureMaterialLighting(lit);
  EXPECT_EQ(firstPass(lit).getDiffuse(), Ogre::ColourValue(0.2f, 0.3f, 0.4f, 1));
  firstPass(lit).setLightingEnabled(false);
  // Now the pass is unlit, and switching it on replaces the old diffuse with white.
  lights->ensureMaterialLighting(lit);
  EXPECT_TRUE(firstPass(lit).getLightingEnabled());
  EXPECT_EQ(firstPass(lit).getDiffuse(), Ogre::ColourValue::White);
  EXPECT_FLOAT_EQ(firstPass(lit).getShininess(), 32.0f);
}
