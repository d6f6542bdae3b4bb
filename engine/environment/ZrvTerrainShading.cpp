// Light masks, material colours and shadow settings of the terrain.
#include "engine/environment/ZrvTerrain.h"

#include "engine/lighting/ZrvFogManager.h"
#include "engine/lighting/ZrvLightManager.h"

#include <OgreGpuProgramParams.h>
#include <OgreMaterial.h>
#include <OgreMovableObject.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>
#include <Terrain/OgreTerrain.h>
#include <Terrain/OgreTerrainMaterialGeneratorA.h>

#include <vector>

namespace Zorvane3D {

namespace {

// Scales the summed ambient light to a faint, slightly blue glow: white light gives about (0.19,
// 0.19, 0.25).
const Ogre::ColourValue kEmissiveFactor(48.0f / 255.0f, 48.0f / 255.0f, 64.0f / 255.0f, 1.0f);
const Ogre::ColourValue kLitAmbient(0.3f, 0.3f, 0.3f, 1.0f);
// Marks a first pass that carries the terrain's shading; OGRE's regenerated
// passes do not have it.
const char* const kShadedPassName = "ZrvTerrainShaded";

// Does nothing for a program without an "ambient" constant, because setting a name that a program
// does not declare is an error in OGRE.
void setAmbientConstant(const Ogre::GpuProgramParametersSharedPtr& params, const Ogre::ColourValue& colour) {
  if (!params || !params->_findNamedConstantDefinition("ambient")) return;
  // While the constant is bound to an automatic value, OGRE fills it in again when rendering and
  // the colour set here would be lost.
  params->clearNamedAutoConstant("ambient");
  params->setNamedConstant("ambient", colour);
}

}  // namespace

// A mask of 0 stands for no lighting at all, and applyTerrainLightMask then shades the terrain
// unlit. An empty lightPicker means the global lights.
std::uint32_t ZrvTerrain::computeTerrainLightMask() const {
  const ZrvLightManager* lights = ZrvLightManager::getInstance();
  if (!lights || !lights->isLightingActive()) return 0;
  return lightPicker.empty() ? lights->getGlobalLightMask() : lights->getCombinedMask(lightPicker);
}

// The sum of several lights can exceed 1 here; applyShadingToTerrainMaterial clamps it.
Ogre::ColourValue ZrvTerrain::computeTerrainEmissiveStrength() const {
  const ZrvLightManager* lights = ZrvLightManager::getInstance();
  if (!lights) return Ogre::ColourValue::Black;
  const Ogre::ColourValue ambient =
      lightPicker.empty() ? lights->sumGlobalLightsAmbient() : lights->sumLightsAmbient(lightPicker);
  return ambient * kEmissiveFactor;
}

void ZrvTerrain::applyLightMaskToSceneTree(Ogre::SceneNode* root, unsigned mask) {
  if (!root) return;
  // Iterative: a terrain's quad tree can be many levels deep.
  std::vector<Ogre::SceneNode*> pending{root};
  while (!pending.empty()) {
    Ogre::SceneNode* current = pending.back();
    pending.pop_back();
    for (Ogre::MovableObject* object : current->getAttachedObjects()) object->setLightMask(mask);
    for (Ogre::Node* child : current->getChildren()) {
      if (auto* sceneChild = dynamic_cast<Ogre::SceneNode*>(child)) pending.push_back(sceneChild);
    }
  }
}

void ZrvTerrain::applyShadingToTerrainMaterial(const Ogre::MaterialPtr& material, bool unlit,
                                               const Ogre::ColourValue& emissive) {
  if (!material) return;
  Ogre::ColourValue clamped = emissive;
  clamped.saturate();
  // Without a scene manager the scene's ambient counts as black, and lit ground keeps only its
  // emissive part.
  const Ogre::ColourValue sceneAmbient = mSceneMgr ? mSceneMgr->getAmbientLight() : Ogre::ColourValue::Black;
  for (Ogre::Technique* technique : material->getTechniques()) {
    for (Ogre::Pass* pass : technique->getPasses()) {
      if (unlit) {
        pass->setAmbient(Ogre::ColourValue::White);
        pass->setEmissive(Ogre::ColourValue::White);
      } else {
        pass->setAmbient(kLitAmbient);
        pass->setEmissive(clamped);
      }
      // The generated shaders take the scene's ambient light and no
      // emissive term: the constant they read carries both.
      Ogre::ColourValue ambient = Ogre::ColourValue::White;
      if (!unlit) {
        // With a scene ambient of 0.5 and an emissive red of 0.19 this gives 0.3 * 0.5 + 0.19 =
        // 0.34. Alpha takes part in the sum too, so it is set back to 1 afterwards.
        ambient = pass->getAmbient() * sceneAmbient + pass->getSelfIllumination();
        ambient.saturate();
        ambient.a = 1.0f;
      }
      // The parameters may only be asked for when the pass has such a program.
      if (pass->hasVertexProgram()) setAmbientConstant(pass->getVertexProgramParameters(), ambient);
      if (pass->hasFragmentProgram()) setAmbientConstant(pass->getFragmentProgramParameters(), ambient);
    }
  }
  if (material->getNumTechniques() > 0 && material->getTechnique(0)->getNumPasses() > 0) {
    Ogre::Pass* first = material->getTechnique(0)->getPass(0);
    // The name and the pointer together are what reapplyShadingIfRegenerated checks, so both must
    // be set whenever the shading is applied.
    first->setName(kShadedPassName);
    mShadedPass = first;
  }
}

void ZrvTerrain::applyTerrainLightMask() {
  Ogre::Terrain* terrain = getTerrain();
  if (!terrain) return;
  const std::uint32_t mask = computeTerrainLightMask();
  applyLightMaskToSceneTree(terrain->_getRootSceneNode(), mask);
  const Ogre::MaterialPtr& material = terrain->getMaterial();
  if (mask != 0) {
    applyShadingToTerrainMaterial(material, false, computeTerrainEmissiveStrength());
  } else {
    applyShadingToTerrainMaterial(material, true, Ogre::ColourValue::Black);
  }
}

// Returns true only when the shading had to be applied again; with an unchanged material it costs
// a few comparisons, and without a terrain or a pass it does nothing.
bool ZrvTerrain::reapplyShadingIfRegenerated() {
  Ogre::Terrain* terrain = getTerrain();
  if (!terrain) return false;
  const Ogre::MaterialPtr& material = terrain->getMaterial();
  if (!material || material->getNumTechniques() == 0 || material->getTechnique(0)->getNumPasses() == 0) return false;
  const Ogre::Pass* first = material->getTechnique(0)->getPass(0);
  // Both are compared because a new pass can be allocated at the address of the old one, and only
  // its name then differs. mShadedPass is compared but not followed, since the pass it points at
  // may be gone.
  if (first == mShadedPass && first->getName() == kShadedPassName) return false;
  applyTerrainLightMask();
  // The passes are new, so the terrain's fog is brought up to date as well.
  ZrvFogManager::getInstance()->updateTerrainFog(*this);
  return true;
}

void ZrvTerrain::setLightPicker(std::string value) {
  // The base call comes first, as the mask is computed from lightPicker.
  ZrvBase3D::setLightPicker(std::move(value));
  applyTerrainLightMask();
}

void ZrvTerrain::refreshLightState() { applyTerrainLightMask(); }

// The switches sit on the default generator of the terrain globals and not on this terrain, so
// they reach whatever else uses that generator. Another kind of generator profile is left alone.
void ZrvTerrain::applyTerrainShadowSettings() {
  if (!mTerrainGlobals) return;
  const Ogre::TerrainMaterialGeneratorPtr generator = mTerrainGlobals->getDefaultMaterialGenerator();
  if (!generator) return;
  auto* profile = dynamic_cast<Ogre::TerrainMaterialGeneratorA::SM2Profile*>(generator->getActiveProfile());
  if (!profile) return;
  const bool needs = ZrvLightManager::shadowTypeNeedsShadows(shadowType);
  profile->setReceiveDynamicShadowsEnabled(needs);
  profile->setReceiveDynamicShadowsLowLod(needs);
  // A rebuild is scheduled only when shadows are wanted and mInitialized is set; switching them
  // off changes the profile alone.
  if (needs && mInitialized) scheduleRebuild();
}

void ZrvTerrain::setShadowType(std::string value) {
  ZrvBase3D::setShadowType(std::move(value));
  applyTerrainShadowSettings();
}

// Only stores the value; unlike setShadowType it neither touches the profile nor schedules a
// rebuild.
void ZrvTerrain::setCastShadowsEnable(int value) { castShadowsEnable = value; }

}  // namespace Zorvane3D
