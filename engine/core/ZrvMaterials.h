#pragma once

#include <string>

namespace Ogre {
class Entity;
}

namespace Zorvane3D::ZrvMaterials {

// Materials the engine names in code. OGRE draws an entity whose material
// is missing with its plain white default and says nothing in the engine's
// log; these check the name first and log an error naming the material.

// True when the material exists in `group` (in any group for OGRE's
// auto-detect group name); otherwise logs "Error in material lookup: no
// material named "<name>"" and returns false.
bool exists(const std::string& name, const std::string& group);

// Gives every sub-entity the material after that check. A missing one is
// still handed to OGRE, which draws the entity with its default as before.
void assign(Ogre::Entity& entity, const std::string& name, const std::string& group);

}  // namespace Zorvane3D::ZrvMaterials
