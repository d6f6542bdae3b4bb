/*
 * Looks materials up by name and group so that a missing one is logged before OGRE is handed it.
 */
#include "engine/core/ZrvMaterials.h"

#include "utils/core/ZrvLog.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>

namespace Zorvane3D::ZrvMaterials {

bool exists(const std::string& name, const std::string& group) {
  if (Ogre::MaterialManager::getSingleton().getByName(name, group)) return true;
  ZrvLog::error("material lookup", "no material named \"" + name + "\"");
  return false;
}

void assign(Ogre::Entity& entity, const std::string& name, const std::string& group) {
  // The result is ignored on purpose: the call is there for its log line.
  exists(name, group);
  entity.setMaterialName(name, group);
}

}  // namespace Zorvane3D::ZrvMaterials
