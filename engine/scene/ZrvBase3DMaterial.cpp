// Which material a scene object's entity shows: the named material, the
// object's own clone of it, or the placeholder while it does not exist yet;
// alpha and texture repeat and offset.
#include "engine/scene/ZrvBase3D.h"

#include "engine/app/ZrvEvent.h"
#include "engine/app/ZrvEventManager.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/MaterialManager.h"
#include "utils/core/ZrvLog.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreTechnique.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace Zorvane3D {

namespace {

constexpr const char* kDefaultMaterial = "defaultMaterial";
constexpr const char* kPlaceholderMaterial = "transparentMaterial";
// OGRE draws lower queue groups first, so blended objects in 51 are laid over the opaque ones of
// 50.
constexpr Ogre::uint8 kOpaqueQueue = 50;
constexpr Ogre::uint8 kSeeThroughQueue = 51;

bool materialExists(const std::string& materialName) {
  return static_cast<bool>(Ogre::MaterialManager::getSingleton().getByName(
      materialName, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME));
}

}  // namespace

// Needs an entity; the methods here test for one before they call it.
void ZrvBase3D::bindMaterialByName(const std::string& materialName) {
  entity->setMaterialName(materialName, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
}

void ZrvBase3D::setQueueGroupForAlpha() {
  entity->setRenderQueueGroup(alpha < 1.0f ? kSeeThroughQueue : kOpaqueQueue);
}

// The name is stored even without an entity. With one, setMaterial binds the material and its
// light mask, then updateMaterialProperties resolves the stored name again and swaps in a clone
// when the object's settings need one. Errors are logged and do not reach the caller.
void ZrvBase3D::setTexture(std::string value) {
  texture = value;
  if (!entity) return;
  try {
    setMaterial(value);
    updateMaterialProperties();
    markShadowLightsOfTexture();
  } catch (const std::exception& error) {
    ZrvLog::message("Error while setting texture " + value + " for object: " + name + " : " + error.what());
  }
}

// Binds the shared material, the clone already held, or the placeholder, but never makes a clone;
// that is left to updateMaterialProperties. It does not change the stored texture name.
void ZrvBase3D::setMaterial(std::string materialName) {
  if (!entity) return;
  if (materialName.empty()) materialName = kDefaultMaterial;
  try {
    // Child objects, gizmo parts and light models show the shared material.
    if (mask != SceneObject && !isModel()) {
      if (materialExists(materialName)) {
        bindMaterialByName(materialName);
      } else {
        bindMaterialByName(kPlaceholderMaterial);
        listenForMaterialCreated(materialName);
      }
      // The entity shows another material by now, so this object no longer needs the clone.
      if (!clonedMaterialName.empty()) removeClonedMaterial();
      applyMaterialLightMask(materialName);
      return;
    }
    const std::shared_ptr<MaterialManager> materials = engine ? engine->getMaterialManager() : nullptr;
    // The clone in hand was made from this very material, so it is bound again and the object
    // keeps its alpha, repeat and culling.
    if (!clonedMaterialName.empty() && materials && materials->getSourceMaterial(clonedMaterialName) == materialName &&
        materialExists(clonedMaterialName)) {
      bindMaterialByName(clonedMaterialName);
      setQueueGroupForAlpha();
      applyMaterialLightMask(materialName);
      return;
    }
    if (!materialExists(materialName)) {
      bindMaterialByName(kPlaceholderMaterial);
      listenForMaterialCreated(materialName);
      return;
    }
    bindMaterialByName(materialName);
    const Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(
        materialName, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    if (material && material->isLoaded()) {
      // Tested before the first pass is fetched. The throw ends in the catch below: the material
      // stays bound, while queue and light mask keep their earlier values.
      if (material->getNumTechniques() == 0 || material->getTechnique(0)->getNumPasses() == 0) {
        throw std::out_of_range("material has no pass");
      }
      const Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
      // ONE and ZERO give source * 1 + target * 0, a plain overwrite. Any other pair is treated as
      // blending and has to be drawn after the opaque objects.
      const bool blends = pass->getSourceBlendFactor() != Ogre::SBF_ONE || pass->getDestBlendFactor() != Ogre::SBF_ZERO;
      entity->setRenderQueueGroup(blends ? kSeeThroughQueue : kOpaqueQueue);
    }
    applyMaterialLightMask(materialName);
  } catch (const std::exception& error) {
    ZrvLog::message("Error while setting material " + materialName + " for object: " + name + " : " + error.what());
  }
}

bool ZrvBase3D::needsOwnClone() const {
  // Negated equality so that NaN counts as different. Two-sided drawing
  // is written into the passes, so it too needs the object's own copy:
  // other objects showing the material keep it as it was authored.
  return !(alpha == 1.0f) || !(scaleU == 1.0f) || !(scaleV == 1.0f) || !(offsetU == 0.0f) || !(offsetV == 0.0f) ||
         bothSides || autoBothSides;
}

// Works from stored state alone, the texture name and the settings needsOwnClone reads, so it can
// run again after any of them changes.
void ZrvBase3D::applyResolvedMaterial() {
  if (!entity) return;
  std::string source = texture;
  if (source.empty()) {
    // A model without a texture keeps the materials its entity already has.
    if (isModel()) return;
    source = kDefaultMaterial;
  } else if (!materialExists(source)) {
    // The placeholder is never cloned.
    listenForMaterialCreated(source);
    bindMaterialByName(kPlaceholderMaterial);
    if (!clonedMaterialName.empty()) removeClonedMaterial();
    entity->setRenderQueueGroup(kOpaqueQueue);
    return;
  }
  if (needsOwnClone()) {
    applyClonedMaterial(source);
    return;
  }
  bindMaterialByName(source);
  if (!clonedMaterialName.empty()) removeClonedMaterial();
  entity->setRenderQueueGroup(kOpaqueQueue);
}

// Gives the object its own copy of the source, so that alpha and other pass settings written for
// it do not show on objects sharing the source.
void ZrvBase3D::applyClonedMaterial(const std::string& source) {
  if (!engine || !entity) return;
  const std::shared_ptr<MaterialManager> materials = engine->getMaterialManager();
  if (!materials) return;
  const Ogre::MaterialPtr clone = materials->registerClone(source, id);
  if (!clone) return;
  const std::string& cloneName = clone->getName();
  // The name is built from source and object id, so a change from Leaf to Bark gives a new name
  // and the old clone is released. For the same source the name is equal, and unregistering it
  // would drop the clone just obtained.
  if (cloneName != clonedMaterialName) {
    if (!clonedMaterialName.empty()) materials->unregisterClone(clonedMaterialName);
    clonedMaterialName = cloneName;
  }
  entity->setMaterial(clone);
  if (materials->isGameMaterial(source)) materials->registerGameMaterial(cloneName);
  materials->setMaterialAlpha(cloneName, alpha);
  setQueueGroupForAlpha();
  materials->syncCloneLighting(source, cloneName);
}

void ZrvBase3D::removeClonedMaterial() {
  if (clonedMaterialName.empty() || !engine) return;
  const std::shared_ptr<MaterialManager> materials = engine->getMaterialManager();
  if (!materials) return;
  materials->unregisterClone(clonedMaterialName);
  clonedMaterialName.clear();
}

void ZrvBase3D::applyOriginalMaterial(const std::string& materialName) {
  if (!entity) return;
  bindMaterialByName(materialName);
  removeClonedMaterial();
  entity->setRenderQueueGroup(kOpaqueQueue);
}

// An object waits for one material at a time: waiting for "First" and then for "Second" leaves
// only the second listener.
void ZrvBase3D::listenForMaterialCreated(const std::string& materialName) {
  if (!engine) return;
  stopListeningForMaterial();
  pendingMaterialName = materialName;
  materialListenerId = engine->addEventListener(
      ZrvEventEnum::MaterialCreated,
      [this](const std::shared_ptr<ZrvEvent>& event) {
        if (!event || event->data != pendingMaterialName) return;
        const std::string awaited = std::move(pendingMaterialName);
        // A moved-from string may hold anything, so it is emptied explicitly.
        pendingMaterialName.clear();
        const int listenerId = materialListenerId;
        // Reset before the calls below, because setMaterial may start a new wait and store a new
        // id here.
        materialListenerId = -1;
        // A listener must not leave the bus while the bus calls it. Until
        // the end of the frame it is still there, so the object's own
        // teardown removes it too.
        retiredMaterialListenerIds.push_back(listenerId);
        // The deferred step holds the engine and the id by value and not the object, which may be
        // gone when it runs.
        Zorvane3DEngine* owner = engine;
        owner->deferAction(
            [owner, listenerId] { owner->removeEventListener(ZrvEventEnum::MaterialCreated, listenerId); });
        // The object's texture goes through full resolution, clone included. Any other awaited
        // name came through setMaterial alone and is bound the same way again.
        if (awaited == texture) {
          updateMaterialProperties();
        } else {
          setMaterial(awaited);
        }
      },
      ZrvListenerMode::Always);
}

void ZrvBase3D::stopListeningForMaterial() {
  // The bus is the process's, so the listener goes even when the engine
  // that added it is gone. Ids are never reused: removing one twice is
  // harmless.
  const std::shared_ptr<ZrvEventManager> bus = ZrvEventManager::getInstance();
  for (int retired : retiredMaterialListenerIds) bus->removeEventListener(ZrvEventEnum::MaterialCreated, retired);
  retiredMaterialListenerIds.clear();
  if (materialListenerId < 0) return;
  bus->removeEventListener(ZrvEventEnum::MaterialCreated, materialListenerId);
  materialListenerId = -1;
}

void ZrvBase3D::updateMaterialProperties() {
  if (!entity) return;
  // The limit itself hides: 0.001 is not drawn, 0.002 is. While hidden the material is left alone,
  // and the next visible update builds it from the stored settings.
  if (isShown() && alpha > 0.001f) {
    entity->setVisible(!mergeHidden);
    applyResolvedMaterial();
    // Must follow the line above, which decides whose passes the entity shows and so which ones
    // are written.
    applyUvAndCullToAllPasses();
  } else {
    entity->setVisible(false);
  }
}

// requestedAlpha keeps the clamped request and alpha the value in effect. While the engine is not
// running the latter is at least 0.4, so that a request for 0.2 is kept as 0.2 but shown as 0.4.
void ZrvBase3D::setAlpha(float value) {
  // A NaN alpha would reach the material's passes.
  if (std::isnan(value)) return;
  requestedAlpha = std::clamp(value, 0.0f, 1.0f);
  const bool running = engine && engine->isRunning();
  const float shown = running ? requestedAlpha : std::max(0.4f, requestedAlpha);
  if (shown != alpha) {
    alpha = shown;
    if (!entity) return;
    updateMaterialProperties();
  }
  updateShadowCasterFlag();
}

// Each axis that changes brings its own material update: (2, 3) after (1, 1) resolves the material
// twice.
void ZrvBase3D::setScaleUV(Ogre::Vector2 value) {
  setScaleU(value.x);
  setScaleV(value.y);
}

void ZrvBase3D::setOffsetUV(Ogre::Vector2 value) {
  setOffsetU(value.x);
  setOffsetV(value.y);
}

namespace {

// Stores a texture setting that changed; true when it did.
bool storeChanged(float& member, float value) {
  // Equal values skip the material work. NaN equals nothing, itself included, so it counts as a
  // change each time.
  if (value == member) return false;
  member = value;
  return true;
}

}  // namespace

void ZrvBase3D::setScaleU(float value) {
  if (storeChanged(scaleU, value)) updateMaterialProperties();
}

void ZrvBase3D::setScaleV(float value) {
  if (storeChanged(scaleV, value)) updateMaterialProperties();
}

void ZrvBase3D::setOffsetU(float value) {
  if (storeChanged(offsetU, value)) updateMaterialProperties();
}

void ZrvBase3D::setOffsetV(float value) {
  if (storeChanged(offsetV, value)) updateMaterialProperties();
}

}  // namespace Zorvane3D
