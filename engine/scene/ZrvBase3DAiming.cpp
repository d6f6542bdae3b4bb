// Aiming of scene objects: where a named target is, and the Euler angles
// that turn an object's local +Z towards it.
#include "engine/core/Zorvane3DEngine.h"
#include "engine/scene/NodeTransform.h"
#include "engine/scene/SceneObjectGuard.h"
#include "engine/scene/ZrvBase3D.h"

#include <OgreCamera.h>
#include <OgreSceneNode.h>

#include <cmath>

namespace Zorvane3D {

namespace {

constexpr float kRadiansToDegrees = 57.295776f;

}  // namespace

bool ZrvBase3D::resolveTargetPosition(const std::string& target, Ogre::Vector3& position) const {
  if (!engine) return false;
  if (target == "Camera") {
    const Ogre::Camera* camera = engine->getCamera();
    if (!camera) return false;
    position = camera->getDerivedPosition();
    return true;
  }
  if (const ZrvBase3D* object = engine->getModelByName(target)) {
    if (!object->getNode()) return false;
    position = NodeTransform::worldOf(*object->getNode()).position;
    return true;
  }
  if (!engine->get2DObjectByName(target)) return false;
  // A 2D object that is not a picture stands at the origin.
  position = Ogre::Vector3::ZERO;
  return true;
}

Ogre::Vector3 ZrvBase3D::calculateLookAtEulers(const Ogre::Vector3& from, const Ogre::Vector3& to) {
  Ogre::Vector3 direction = to - from;
  if (direction.length() > 0.0f) direction.normalise();
  Ogre::Vector3 right = Ogre::Vector3::UNIT_Y.crossProduct(direction);
  // Straight up, straight down or no direction: any right axis will do.
  if (right.length() > 0.0f) right.normalise();
  else right = Ogre::Vector3::UNIT_X;
  const Ogre::Vector3 up = direction.crossProduct(right);

  const float a1 = std::atan2(up.z, direction.z);
  const float a2 = std::atan2(-right.z, std::sqrt(right.x * right.x + right.y * right.y));
  const float a3 = std::atan2(direction.x * std::sin(a1) - up.x * std::cos(a1),
                              up.y * std::cos(a1) - direction.y * std::sin(a1));
  const Ogre::Vector3 angles(a1 * kRadiansToDegrees, a2 * kRadiansToDegrees, a3 * kRadiansToDegrees);
  if (direction.z < 0.0f) return {angles.x - 180.0f, 180.0f - angles.y, angles.z - 180.0f};
  return angles;
}

void ZrvBase3D::RotateTowards(std::string target, float rotationX, float rotationY, float rotationZ, int xAngle,
                              int yAngle, int zAngle, float /*step*/) {
  guardedObjectStep("in RotateTowards", name, [&] {
    if (!node || !engine) return;
    Ogre::Vector3 targetPosition;
    if (!resolveTargetPosition(target, targetPosition)) return;
    // The angles become the node's own rotation, so the direction is taken
    // in its parent's space: a child of a turned group still faces the target.
    Ogre::Vector3 from = node->getPosition();
    Ogre::Vector3 to = targetPosition;
    if (const Ogre::Node* parent = node->getParent()) {
      to = NodeTransform::worldOf(*parent).toLocal(targetPosition);
    }
    const Ogre::Vector3 look = calculateLookAtEulers(from, to);
    setRotation({xAngle != 0 ? rotationX + look.x : rotationX, yAngle != 0 ? rotationY + look.y : rotationY,
                 zAngle != 0 ? rotationZ + look.z : rotationZ});
  });
}

}  // namespace Zorvane3D
