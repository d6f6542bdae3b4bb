#pragma once

#include "engine/scene/ZrvBase3D.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

class btCompoundShape;
struct lua_State;

namespace Zorvane3D {

// A scene object without geometry of its own that holds other objects under
// its node. It counts as a mesh-like parent, so the objects hung under it
// build no bodies of their own: the group collides for them, as one box of
// the collision size or, with sub-model collision, as a compound of one box
// per descendant fitted to its mesh.
class ZrvGroup : public ZrvBase3D {
 public:
  ZrvGroup();

  bool isMesh() const override { return true; }

  void setCollision(int on) override;
  void setSubModelCollision(int on);
  int getSubModelCollision() const { return subModelCollision ? 1 : 0; }
  // The base setters, then a rebuild of an existing body.
  void setCollisionWidth(float value);
  void setCollisionHeight(float value);
  void setCollisionDepth(float value);

  // Answers false while the game does not run.
  bool createCompoundCollision();
  void rebuildCollisionIfNeeded();

  // Where a descendant's node sits relative to the group's body: each
  // level composed as OGRE composes nodes (scale, then turn, then move).
  struct Placement {
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    Ogre::Vector3 scale = Ogre::Vector3::UNIT_SCALE;
    Placement then(const Ogre::Node& child) const;
  };
  // Adds one box per object hung below `parent` (placed at `placement`),
  // depth first. The scene graph is walked, not the children lists: a
  // document hangs its members under the group's node.
  void addChildrenToCompound(btCompoundShape* compound, const Ogre::Node& parent, const Placement& placement);

  static void initLua(lua_State* L);

 private:
  // The compound with sub-model collision, else the explicit box.
  bool buildCollider();

  bool subModelCollision = false;
};

}  // namespace Zorvane3D
