// Aiming of scene objects: where a named target is, and the Euler angles
// that turn an object's local +Z towards it.
#include "engine/scene/ZrvBase3D.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/core/ZrvViewpoint.h"
#include "engine/scene/NodeTransform.h"
#include "engine/scene/SceneObjectGuard.h"
#include "utils/core/ZrvAngles.h"

#include <OgreCamera.h>
#include <OgreSceneNode.h>

#include <array>
#include <cmath>

namespace Zorvane3D {

bool ZrvBase3D::resolveTargetPosition(const std::string& target, Ogre::Vector3& position) const {
  if (!engine) return false;
  if (target == "Camera") {
    const Ogre::Camera* camera = engine->getCamera();
    if (!camera) return false;
    position = ZrvViewpoint::of(*camera).eye;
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
  // In double: where the roll lands on ±180 the sign of a rounding error
  // would pick between two spellings of the same turn.
  using Vector = std::array<double, 3>;
  const auto cross = [](const Vector& a, const Vector& b) -> Vector {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  const auto normalised = [](Vector v) {
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0) {
      for (double& component : v) component /= length;
    }
    return v;
  };
  const Vector direction = normalised({double(to.x) - from.x, double(to.y) - from.y, double(to.z) - from.z});
  Vector right = normalised(cross({0.0, 1.0, 0.0}, direction));
  // Straight up, straight down or no direction: any right axis will do.
  if (right == Vector{0.0, 0.0, 0.0}) right = {1.0, 0.0, 0.0};
  const Vector up = cross(direction, right);

  const double a1 = std::atan2(up[2], direction[2]);
  const double a2 = std::atan2(-right[2], std::sqrt(right[0] * right[0] + right[1] * right[1]));
  const double a3 = std::atan2(direction[0] * std::sin(a1) - up[0] * std::cos(a1),
                               up[1] * std::cos(a1) - direction[1] * std::sin(a1));
  const double x = a1 * kRadiansToDegreesDouble;
  const double y = a2 * kRadiansToDegreesDouble;
  const double z = a3 * kRadiansToDegreesDouble;
  if (direction[2] < 0.0) return Ogre::Vector3(float(x - 180.0), float(180.0 - y), float(z - 180.0));
  return Ogre::Vector3(float(x), float(y), float(z));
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
