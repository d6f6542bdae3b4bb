// The spot light's shafts: a stack of camera-facing slices down its cone,
// each as wide as the cone where it stands, drawn with the light's own clone
// of the shaft material, whose first texture unit samples the shadow
// texture.
#include "engine/lighting/ZrvSpotLight.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/lighting/ZrvShadowManager.h"
#include "utils/core/ZrvAngles.h"
#include "utils/core/ZrvLog.h"

#include <OgreBillboard.h>
#include <OgreBillboardSet.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>

#include <cmath>
#include <exception>
#include <stdexcept>

namespace Zorvane3D {

namespace {

// The first slice stands this far from the light, clear of its lamp.
constexpr float kFirstSlice = 8.0f;

// b when v is not below b (NaN too), a when v is not above a, else v.
float clampTo(float value, float low, float high) {
  // Written as a negated test so that NaN, which fails each comparison, lands on the high bound:
  // with bounds 0 and 5, both 9 and NaN give 5.
  if (!(value < high)) return high;
  return value > low ? value : low;
}

}  // namespace

// Builds the clone, the billboard set and its slices for a light that already has a scene manager
// and a node; without them it returns quietly. A missing shadow texture does not stop the build:
// the shafts go up unbound, and the pending flag stays set for a later rebuild.
void ZrvSpotLight::createVolumetricLighting() {
  if (!sceneManager || !node) return;
  if (volumetricBillboards) destroyShafts(false);
  ZrvLog::message("[ZrvSpotLight] createVolumetricLighting START for: " + name);
  try {
    ZrvLog::message("[ZrvSpotLight] Setting shadow technique TEXTURE_MODULATIVE_INTEGRATED");
    // Set ahead of the request, so that the shafts' need counts in it even when the light has no
    // shadow distance of its own.
    shaftShadows = true;
    const bool shadowReady = updateShadowRequest();
    auto& materials = Ogre::MaterialManager::getSingleton();
    const Ogre::MaterialPtr source = materials.getByName(kShaftMaterial);
    if (!source) throw std::runtime_error(std::string("no material ") + kShaftMaterial);
    volumetricMaterialName = std::string(kShaftMaterial) + "_" + name;
    Ogre::MaterialPtr clone = materials.getByName(volumetricMaterialName);
    if (!clone) clone = source->clone(volumetricMaterialName);

    // Another light of the same name keeps its slices.
    const std::string setName = name + "_volumetric";
    volumetricBillboards = sceneManager->hasBillboardSet(setName) ? sceneManager->createBillboardSet(1)
                                                                   : sceneManager->createBillboardSet(setName, 1);
    volumetricBillboards->setMaterial(clone);
    volumetricBillboards->setCastShadows(false);
    // Additive slices look the same in any order.
    volumetricBillboards->setSortingEnabled(false);
    // An infinite box cannot fall outside the camera's frustum, so OGRE does not cull the set as
    // the light turns or the slices grow.
    volumetricBillboards->setBounds(Ogre::AxisAlignedBox::BOX_INFINITE, 0.0f);
    node->attachObject(volumetricBillboards);

    if (shadowReady) {
      volumetricRecreatePending = false;
      bindShadowTexture(clone);
    } else {
      volumetricRecreatePending = true;
      retryMissingShadowTexture();
    }
    makeSlices();
    // The set exists by now, so this call can take the shafts down but cannot build again and
    // recurse. It matters because setVolumetricEnabled builds without asking whether the light is
    // visible or lighting is active.
    updateVolumetricVisibility();
    updateLightProperties();
  } catch (const std::exception& error) {
    // A failure at any step ends here: what was already made is taken down and the share of the
    // shadows given back, so no half-built shafts stay on the node.
    ZrvLog::message(std::string("SpotLight: Failed to create volumetric lighting: ") + error.what());
    destroyVolumetricLighting();
  }
}

// Called once the shadow request has succeeded. A material without a technique throws, which makes
// createVolumetricLighting tear the shafts down; a missing pass or texture unit is let through,
// and the shafts then draw without the shadow texture.
void ZrvSpotLight::bindShadowTexture(const Ogre::MaterialPtr& material) {
  Ogre::Technique* technique = material->getNumTechniques() > 0 ? material->getTechnique(0) : nullptr;
  if (!technique) throw std::runtime_error("the shaft material has no technique");
  Ogre::Pass* pass = technique->getNumPasses() > 0 ? technique->getPass(0) : nullptr;
  if (!pass || pass->getNumTextureUnitStates() == 0) return;
  Ogre::TextureUnitState* unit = pass->getTextureUnitState(0);
  unit->setTexture(sceneManager->getShadowTexture(0));
  // A sampler of the unit's own: the depth is read as a value, not compared.
  unit->setSampler(Ogre::TextureManager::getSingleton().createSampler());
  // Addressing, filtering and comparison are stored in the sampler, so they follow setSampler; set
  // earlier, they would be lost with the sampler it replaces.
  unit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
  unit->setTextureFiltering(Ogre::TFO_NONE);
  unit->getSampler()->setCompareEnabled(false);
}

// Queues one more build for the frame's end. The generation is stored before the rebuild runs,
// which is what ends the loop: if generation 3 fails, 3 is noted, the rebuild fails and comes back
// here, finds 3 again and stops.
void ZrvSpotLight::retryMissingShadowTexture() {
  // Once per change of the shadow settings: the same settings fail again.
  const long generation = ZrvShadowManager::getInstance()->getSettingsGeneration();
  if (generation == retriedShadowGeneration) return;
  retriedShadowGeneration = generation;
  deferOnSelf([](ZrvSpotLight& self) {
    // The light may have been cleared, switched off or rebuilt with success since this was queued,
    // so its state is read again at the frame's end.
    if (!self.initialized || !self.volumetricRecreatePending || self.volumetricEnabled == 0 || !self.addedToScene) {
      return;
    }
    // Lowered before the rebuild, since createVolumetricLighting raises it again when the texture
    // is still missing.
    self.volumetricRecreatePending = false;
    self.rebuildShafts();
  });
}

// Places the slices along the node's negative Z axis. With range 300, outer angle 45 and 100
// slices, the slope is tan(22.5°) = 0.4142 and the step 2.92: the first slice stands at z = -8
// with side 6.63, the last at z = -297.08 with side 246.11.
void ZrvSpotLight::makeSlices() {
  const int count = volumetricQuality;
  if (count <= 0) return;
  const float reach = range;
  // Spot angles are full cone angles: the slices follow the half angle.
  const float slope = std::tan(outerAngle * 0.5f * kDegreesToRadians);
  // Divided by the count, not by the gaps between slices, so the last slice stands one step short
  // of the range.
  const float step = (reach - kFirstSlice) / static_cast<float>(count);
  // Width grows linearly with distance, so equal steps in size match equal steps in depth, and
  // each side equals twice its slice's distance times the slope.
  const float sizeStep = (2.0f * reach * slope - 2.0f * kFirstSlice * slope) / static_cast<float>(count);
  for (int i = 0; i < count; ++i) {
    const auto index = static_cast<float>(i);
    // The set starts with a pool of one billboard, and OGRE enlarges the pool as more are created;
    // null would mean that it could not grow.
    Ogre::Billboard* slice = volumetricBillboards->createBillboard(
        Ogre::Vector3(0.0f, 0.0f, -kFirstSlice - index * step), Ogre::ColourValue::White);
    if (!slice) continue;
    const float side = index * sizeStep + 2.0f * kFirstSlice * slope;
    slice->setDimensions(side, side);
  }
}

void ZrvSpotLight::destroyVolumetricLighting() { destroyShafts(true); }

void ZrvSpotLight::rebuildShafts() {
  destroyShafts(false);
  createVolumetricLighting();
}

// Can be called again on shafts that are gone: the pointer and the material name are reset, so a
// second call finds nothing to remove.
void ZrvSpotLight::destroyShafts(bool releaseShadowShare) {
  ZrvLog::message("SpotLight::destroyVolumetricLighting() called for: " + name);
  if (volumetricBillboards && sceneManager) {
    ZrvLog::message("SpotLight: Destroying billboard set for: " + name);
    try {
      if (node && volumetricBillboards->getParentSceneNode() == node) node->detachObject(volumetricBillboards);
      sceneManager->destroyBillboardSet(volumetricBillboards);
    } catch (...) {
      // Already gone with its scene.
    }
  }
  volumetricBillboards = nullptr;
  if (!volumetricMaterialName.empty()) {
    try {
      // Removing the clone by name makes the next build copy the source material afresh instead of
      // finding the old copy with its bound texture.
      Ogre::MaterialManager::getSingleton().remove(volumetricMaterialName, Ogre::RGN_DEFAULT);
    } catch (...) {
      // Removed already.
    }
    volumetricMaterialName.clear();
  }
  if (releaseShadowShare && shaftShadows) {
    shaftShadows = false;
    updateShadowRequest();
  }
}

void ZrvSpotLight::recreateVolumetricLighting() {
  if (volumetricEnabled == 0 || !addedToScene) return;
  rebuildShafts();
}

// Two flags, because they mean different things: pending says a rebuild is owed, scheduled says an
// action is already queued. Three setter calls in one frame queue one action, while a missing
// shadow texture can leave pending set with nothing queued.
void ZrvSpotLight::scheduleVolumetricRecreate() {
  volumetricRecreatePending = true;
  if (volumetricRecreateScheduled) return;
  volumetricRecreateScheduled = true;
  deferOnSelf([](ZrvSpotLight& self) {
    // Reset ahead of the early return; otherwise a light that was off at this moment could not
    // schedule a rebuild again.
    self.volumetricRecreateScheduled = false;
    if (!self.initialized || !self.volumetricRecreatePending || self.volumetricEnabled == 0 || !self.addedToScene) {
      return;
    }
    self.volumetricRecreatePending = false;
    self.rebuildShafts();
  });
}

// Compares what should be shown with what exists and acts on a difference, so repeated calls cost
// nothing once the two agree.
void ZrvSpotLight::updateVolumetricVisibility() {
  const bool wanted = volumetricEnabled != 0 && visible == 1 && lightManager && lightManager->isLightingActive() &&
                      addedToScene;
  if (wanted && !volumetricBillboards) {
    createVolumetricLighting();
  } else if (!wanted && volumetricBillboards) {
    destroyVolumetricLighting();
  }
}

// A light outside the scene just stores the value. Changing one nonzero value for another keeps
// the standing shafts.
void ZrvSpotLight::setVolumetricEnabled(int value) {
  if (value == volumetricEnabled) return;
  volumetricEnabled = value;
  if (value != 0) {
    if (!volumetricBillboards && addedToScene) createVolumetricLighting();
  } else if (volumetricBillboards) {
    destroyVolumetricLighting();
  }
}

void ZrvSpotLight::setVolumetricDensity(float value) { volumetricDensity = clampTo(value, 0.0f, 1.0f); }

void ZrvSpotLight::setVolumetricQuality(int value) {
  // Clamped before the comparison, so asking for 300 when the quality is already 200 causes no
  // rebuild.
  const int clamped = value <= 0 ? 1 : std::min(value, 200);
  if (clamped == volumetricQuality) return;
  volumetricQuality = clamped;
  scheduleVolumetricRecreate();
}

void ZrvSpotLight::setVolumetricTexture(const std::string& value) {
  if (value == volumetricTexture) return;
  volumetricTexture = value;
  scheduleVolumetricRecreate();
}

void ZrvSpotLight::setVolumetricNoiseEnabled(int value) {
  if (value == volumetricNoiseEnabled) return;
  volumetricNoiseEnabled = value;
  scheduleVolumetricRecreate();
}

void ZrvSpotLight::setVolumetricNoiseScale(float value) {
  // The clamp also keeps NaN out of the field. A stored NaN would never equal itself, and the test
  // below would then ask for a rebuild on each call.
  const float clamped = clampTo(value, 0.1f, 10.0f);
  if (clamped == volumetricNoiseScale) return;
  volumetricNoiseScale = clamped;
  scheduleVolumetricRecreate();
}

void ZrvSpotLight::setVolumetricNoiseSpeed(float value) {
  const float clamped = clampTo(value, 0.0f, 5.0f);
  if (clamped == volumetricNoiseSpeed) return;
  volumetricNoiseSpeed = clamped;
  scheduleVolumetricRecreate();
}

void ZrvSpotLight::setVolumetricAttenuation(float value) {
  const float clamped = clampTo(value, 0.0f, 1.0f);
  if (clamped == volumetricAttenuation) return;
  volumetricAttenuation = clamped;
  scheduleVolumetricRecreate();
}

}  // namespace Zorvane3D
