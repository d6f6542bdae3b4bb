/*
 * Latches `hit` at the first point within 1.0; nothing here clears it, so one callback answers one
 * query.
 */
#include "engine/physics/ZrvContactResultCallback.h"

namespace Zorvane3D {

btScalar ZrvContactResultCallback::addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                                                   const btCollisionObjectWrapper*, int, int) {
  if (point.getDistance() <= 1.0f) {
    hit = true;
  }
  return 0;
}

}  // namespace Zorvane3D
