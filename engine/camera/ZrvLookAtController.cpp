/*
 * Resolves the name in `lookAtObject` to a scene object, works out a world point for it and turns
 * the camera node toward that point. The name is looked up afresh on each request, so no object
 * pointer is kept between frames. The point then passes through `toCameraSpace`, which lets the
 * aiming code compare it directly with the camera node's own position.
 */
#include "engine/camera/ZrvLookAtController.h"

#include "engine/camera/CameraControllerLuaMembers.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/models/ZrvModel.h"
#include "utils/core/ZrvGuarded.h"

#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreSceneNode.h>

#include <cmath>
#include <limits>

namespace Zorvane3D {

ZrvLookAtController::ZrvLookAtController(std::string name) : ZrvCameraControllerBase(std::move(name)) {}

void ZrvLookAtController::initLua(lua_State* L) {
  using C = ZrvLookAtController;
  LuaClass<C> type(L, "ZrvLookAtController");
  bindNamedFactories(type);
  type.bases<ZrvCameraControllerBase>();
  bindCameraControllerMembers(type);
  type.property("lookAtObject", &C::getLookAtObject, &C::setLookAtObject);
}

// With the name empty, `getTargetObject` returns null until a new name is set.
void ZrvLookAtController::resetToDefaults() { lookAtObject.clear(); }

// Without an engine the flip counts as off, so positions pass through unmirrored.
bool ZrvLookAtController::getEnableZAxisFlip() const { return engine && engine->getEnableZAxisFlip(); }

ZrvBase3D* ZrvLookAtController::getTargetObject() const {
  if (lookAtObject.empty() || !engine) return nullptr;
  if (ZrvBase3D* object = engine->getModelByName(lookAtObject)) return object;
  return engine->getModelByEntityName(lookAtObject);
}

Ogre::SceneNode* ZrvLookAtController::getTargetSceneNode() const {
  const ZrvBase3D* object = getTargetObject();
  return object ? object->getNode() : nullptr;
}

Ogre::Vector3 ZrvLookAtController::getTargetPosition() const {
  ZrvBase3D* object = getTargetObject();
  Ogre::SceneNode* node = object ? object->getNode() : nullptr;
  if (!node) return Ogre::Vector3::ZERO;
  Ogre::SceneNode* parent = node->getParentSceneNode();
  // A node below another object's node yields its own origin, while one directly under the root
  // yields the centre of its bounds.
  Ogre::Vector3 position = parent && parent != node->getCreator()->getRootSceneNode()
                               ? getChildNodeWorldPosition(node, parent)
                               : getRootNodeWorldPosition(object, node);
  return toCameraSpace(position);
}

Ogre::Vector3 ZrvLookAtController::toCameraSpace(Ogre::Vector3 world) const {
  // Under the flip (1, 2, 3) becomes (1, 2, -3).
  if (getEnableZAxisFlip()) world.z = -world.z;
  return world;
}

Ogre::Vector3 ZrvLookAtController::getTargetFrameOffset(const Ogre::SceneNode& target,
                                                        const Ogre::Vector3& offset) const {
  // Turned in the world first, then mirrored: turning by the heading inside
  // the mirrored space would turn the other way about Y.
  const Ogre::Radian heading = target._getDerivedOrientation().getYaw(true);
  // At heading 0 an offset of (0, 0, -5) stays as it is, and becomes (0, 0, 5) under the flip.
  return toCameraSpace(Ogre::Quaternion(heading, Ogre::Vector3::UNIT_Y) * offset);
}

// With an unrotated parent at x = 10 and scale 2, a node at local x = 1 lands at 10 + 2 * 1 = 12.
Ogre::Vector3 ZrvLookAtController::getChildNodeWorldPosition(Ogre::SceneNode* node, Ogre::SceneNode* parent) const {
  // From the parent's derived transform: the node's own cache may be stale.
  return parent->_getDerivedPosition() +
         parent->_getDerivedOrientation() * (parent->_getDerivedScale() * node->getPosition());
}

Ogre::Vector3 ZrvLookAtController::getRootNodeWorldPosition(ZrvBase3D* object, Ogre::SceneNode* node) const {
  const Ogre::Vector3 position = node->_getDerivedPosition();
  // Sub-model bounds take precedence over the entity's box; other object types and null bounds
  // fall through to it.
  if (const auto* model = dynamic_cast<const ZrvModel*>(object); model && !model->getSubModelBounds().isNull()) {
    // The centre is in the node's local space, so it is scaled, then rotated, then added to the
    // position.
    const Ogre::Vector3 centre = model->getSubModelBounds().getCenter() + model->getBoundsCenterShift();
    return position + node->_getDerivedOrientation() * (node->_getDerivedScale() * centre);
  }
  if (const Ogre::Entity* entity = object->getEntity()) {
    const Ogre::AxisAlignedBox& box = entity->getBoundingBox();
    // A null or infinite box has no usable centre, so the node's position is returned instead.
    if (box.isFinite()) {
      const Ogre::Vector3 centre = box.getCenter() + object->getBoundsCenterShift();
      return position + node->getOrientation() * (node->getScale() * centre);
    }
  }
  return position;
}

// The camera node must exist, as it is dereferenced unchecked.
void ZrvLookAtController::aimCameraAt(const Ogre::Vector3& target, float pitchLimit) const {
  Ogre::SceneNode* camera = getCameraNode();
  Ogre::Vector3 d = target - camera->getPosition();
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // A camera standing on the target has no direction, and dividing by zero would put NaN into the
  // orientation.
  if (length > 0.0f) d /= length;
  // For d = (1, 0, 0) this gives -90 degrees about Y, which carries -Z onto +X.
  const float yaw = std::atan2(-d.x, -d.z);
  // Rounding can leave d.y slightly beyond 1, where `asin` returns NaN, hence the inner clamp.
  const float pitch = std::max(-pitchLimit, std::min(std::asin(std::max(-1.0f, std::min(d.y, 1.0f))), pitchLimit));
  camera->setOrientation(Ogre::Quaternion(Ogre::Radian(yaw), Ogre::Vector3::UNIT_Y) *
                         Ogre::Quaternion(Ogre::Radian(pitch), Ogre::Vector3::UNIT_X));
}

void ZrvLookAtController::update(float /*deltaSeconds*/) {
  guarded("ZrvLookAtController::update", [&] {
    Ogre::SceneNode* camera = getCameraNode();
    if (!camera) return;
    // Without a target the point is zero, so the camera faces the origin.
    camera->lookAt(getTargetPosition(), Ogre::Node::TS_WORLD, Ogre::Vector3::NEGATIVE_UNIT_Z);
  });
}

}  // namespace Zorvane3D
