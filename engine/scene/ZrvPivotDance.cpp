/*
 * Construction and destruction mirror each other around the saved entity, parent and offset. With
 * no object, entity or own node, or no separate parent node, the guard stays inactive and the
 * destructor touches nothing. Otherwise the entity and its old parent must outlive the guard,
 * because the destructor uses both.
 */
#include "engine/scene/ZrvPivotDance.h"

#include "engine/scene/ZrvBase3D.h"
#include "utils/core/ZrvLog.h"

#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreSceneNode.h>

#include <exception>
#include <string>

namespace Zorvane3D {

ZrvPivotDance::ZrvPivotDance(ZrvBase3D* object) {
  if (!object) return;
  entity = object->getEntity();
  Ogre::SceneNode* own = object->getNode();
  if (!entity || !own) return;
  previousParent = entity->getParentSceneNode();
  if (!previousParent || previousParent == own) return;
  const Ogre::Vector3 scale = previousParent->getScale();
  const Ogre::Vector3 position = previousParent->getPosition();
  // Position 10 under scale 2 gives 5; an axis scaled to zero gets 0 instead of a division by
  // zero.
  offset = Ogre::Vector3(scale.x != 0 ? position.x / scale.x : 0, scale.y != 0 ? position.y / scale.y : 0,
                         scale.z != 0 ? position.z / scale.z : 0);
  active = true;
  entity->detachFromParent();
  own->attachObject(entity);
  ZrvBase3D::offsetMeshVertices(entity->getMesh(), offset);
}

ZrvPivotDance::~ZrvPivotDance() {
  if (!active) return;
  // A destructor must not throw: a failed unshift is logged and the entity
  // still goes back.
  try {
    ZrvBase3D::offsetMeshVertices(entity->getMesh(), -offset);
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("Pivot mesh shift failed: ") + error.what());
  }
  entity->detachFromParent();
  previousParent->attachObject(entity);
}

}  // namespace Zorvane3D
