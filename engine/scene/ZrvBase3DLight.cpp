// What the lighting pass asks of a scene object: light masks on its
// entities and lit materials.
#include "engine/scene/ZrvBase3D.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/lighting/ZrvLightManager.h"

#include <OgreEntity.h>

namespace Zorvane3D {

// An object without an entity is passed over, but its children are still visited, so a mask set on
// a plain group object reaches the entities below it.
void ZrvBase3D::setEntityLightMask(std::uint32_t lightMask) {
  // Iterative: object trees may be deep.
  std::vector<ZrvBase3D*> pending{this};
  while (!pending.empty()) {
    ZrvBase3D* object = pending.back();
    pending.pop_back();
    if (object->entity) object->entity->setLightMask(lightMask);
    // Pushed last to first, so the stack gives the children back in their own order.
    for (auto child = object->children.rbegin(); child != object->children.rend(); ++child) {
      if (*child) pending.push_back(child->get());
    }
  }
}

void ZrvBase3D::applyMaterialLightMask(const std::string& material) {
  const std::shared_ptr<MaterialManager> materials = engine ? engine->getMaterialManager() : nullptr;
  if (!entity || !materials) return;
  ZrvLightManager* lights = ZrvLightManager::getInstance();
  // Looked up under the shared material's name, even when the entity shows this object's clone of
  // it.
  const std::uint32_t lightMask = materials->getMaterialLightMask(material);
  if (materials->hasMaterialLightPicker(material) ||
      (lights->getGlobalLightMask() != 0 && lights->isLightingActive())) {
    lights->ensureMaterialLighting(material);
    // The clone has passes of its own, so lighting on the source does not light it.
    if (!clonedMaterialName.empty()) lights->ensureMaterialLighting(clonedMaterialName);
  }
  entity->setLightMask(lightMask);
}

}  // namespace Zorvane3D
