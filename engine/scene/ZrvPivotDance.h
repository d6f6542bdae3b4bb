#pragma once

#include <OgrePrerequisites.h>
#include <OgreVector.h>

namespace Zorvane3D {

class ZrvBase3D;

// While a collider is built, hangs an entity that sits on a pivot node on
// the object's own node, with its mesh shifted by the pivot offset, and puts
// both back when it goes: the body binds to the object's node, the collider
// covers the geometry where the pivot draws it.
class ZrvPivotDance {
 public:
  explicit ZrvPivotDance(ZrvBase3D* object);
  ~ZrvPivotDance();
  ZrvPivotDance(const ZrvPivotDance&) = delete;
  ZrvPivotDance& operator=(const ZrvPivotDance&) = delete;

  bool isActive() const { return active; }

 private:
  Ogre::Entity* entity = nullptr;
  Ogre::SceneNode* previousParent = nullptr;
  Ogre::Vector3 offset = Ogre::Vector3::ZERO;
  bool active = false;
};

}  // namespace Zorvane3D
