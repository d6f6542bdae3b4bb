#pragma once

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

namespace Zorvane3D {

// Answers whether two collision objects touch: handed to the world's
// contact-pair test, it marks a hit for any reported contact point whose
// distance is at most 1.0 (touching or penetrating points report 0 or less).
// Filter group 1, all mask bits and a closest-distance threshold of 0 are
// the base's defaults.
class ZrvContactResultCallback : public btCollisionWorld::ContactResultCallback {
 public:
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* object0, int partId0, int index0,
                           const btCollisionObjectWrapper* object1, int partId1, int index1) override;

  bool hit = false;
};

}  // namespace Zorvane3D
