// Which lights light a scene object and how it takes part in shadows: its
// light picker, shadow type, cast-shadows switch, the point-light
// shadow-caster bit and self-shadowing.
#include "engine/scene/ZrvBase3D.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/lighting/ZrvLightManager.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreSubEntity.h>

namespace Zorvane3D {

namespace {

// Point-light shadow cameras render only entities with this visibility bit.
constexpr Ogre::uint32 kPointShadowCasterBit = 0x40000000;

// Does nothing while no light manager exists, so callers need not check for one.
void markLightsNeedingShadows(const std::string& picker) {
  if (ZrvLightManager* lights = ZrvLightManager::getInstance()) lights->markLightsNeedingShadowsFromPicker(picker);
}

}  // namespace

// With a texture the picker is recorded for the material and so reaches other objects; without one
// it is applied to this entity alone, and an empty picker then changes no lighting.
void ZrvBase3D::setLightPicker(std::string value) {
  lightPicker = std::move(value);
  const std::shared_ptr<MaterialManager> materials = engine ? engine->getMaterialManager() : nullptr;
  if (!texture.empty()) {
    // Recorded for the material: every object showing it, or a clone of
    // it, is lit alike.
    if (materials) materials->setLightPicker(texture, lightPicker);
    if (entity) applyMaterialLightMask(texture);
  } else if (entity && !lightPicker.empty()) {
    if (ZrvLightManager* lights = ZrvLightManager::getInstance()) lights->setupEntityLighting(entity, lightPicker);
  }
  // The picker may name lights that had no shadows so far, so they are marked when this object's
  // shadow type, or its material, asks for shadows.
  if (ZrvLightManager::shadowTypeNeedsShadows(shadowType) ||
      (!texture.empty() && materials && materials->materialNeedsShadows(texture))) {
    markLightsNeedingShadows(lightPicker);
  }
}

void ZrvBase3D::setShadowType(std::string value) {
  shadowType = std::move(value);
  // The object's own picker wins; the material's is looked up only when that is empty.
  std::string picker = lightPicker;
  if (picker.empty() && !texture.empty() && engine) {
    if (const std::shared_ptr<MaterialManager> materials = engine->getMaterialManager()) {
      picker = materials->getMaterialLightPicker(texture);
    }
  }
  if (ZrvLightManager::shadowTypeNeedsShadows(shadowType)) markLightsNeedingShadows(picker);
}

// Marks the lights picked for the material, not the object's own picker. Without an engine, a
// material manager or a recorded picker it does nothing.
void ZrvBase3D::markShadowLightsOfTexture() {
  if (!ZrvLightManager::shadowTypeNeedsShadows(shadowType) || !engine) return;
  const std::shared_ptr<MaterialManager> materials = engine->getMaterialManager();
  if (!materials) return;
  const std::string picker = materials->getMaterialLightPicker(texture);
  if (!picker.empty()) markLightsNeedingShadows(picker);
}

void ZrvBase3D::setCastShadowsEnable(int value) {
  castShadowsEnable = value;
  // Tells a 0 that was asked for from a value nobody has set; shouldCastShadows() refuses only the
  // former.
  castShadowsEnableSet = true;
  if (!entity) return;
  entity->setCastShadows(value != 0);
  // OGRE's own cast-shadows switch and the visibility bit are separate: a value of 1 turns the
  // switch on, but the bit still follows shouldCastShadows().
  updateShadowCasterFlag();
}

// The first rule that applies decides. Zero requested alpha and an explicit 0 rule casting out,
// even with a picker. After that a picker on the object or its material is enough, and an
// untextured object needs just an entity.
bool ZrvBase3D::shouldCastShadows() const {
  if (requestedAlpha <= 0.0f) return false;
  if (castShadowsEnableSet && castShadowsEnable == 0) return false;
  if (!lightPicker.empty()) return true;
  if (texture.empty()) return entity != nullptr;
  if (engine) {
    const std::shared_ptr<MaterialManager> materials = engine->getMaterialManager();
    if (materials && materials->hasMaterialLightPicker(texture)) return true;
  }
  // What is left is a textured object without a picker: it casts only as a collider that can move.
  return collision && !staticBody;
}

void ZrvBase3D::updateShadowCasterFlag() {
  if (!entity) return;
  const Ogre::uint32 flags = entity->getVisibilityFlags();
  // Touches this one bit and keeps the rest: flags of 0x1 become 0x40000001 and go back to 0x1.
  entity->setVisibilityFlags(shouldCastShadows() ? flags | kPointShadowCasterBit : flags & ~kPointShadowCasterBit);
}

void ZrvBase3D::setCastSelfShadow(int value) {
  castSelfShadow = value;
  if (!entity) return;
  // Lands on the material the sub-entity shows, shared or cloned.
  for (size_t s = 0; s < entity->getNumSubEntities(); ++s) {
    const Ogre::MaterialPtr& shown = entity->getSubEntity(s)->getMaterial();
    if (!shown) continue;
    const Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(
        shown->getName(), Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    // The lookup by name gives null when the manager does not hold that material, and the
    // sub-entity is then skipped.
    if (material) material->setReceiveShadows(value != 0);
  }
}

}  // namespace Zorvane3D
