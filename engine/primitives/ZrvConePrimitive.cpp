/*
 * Builds the cylinder base first and sets the hull afterwards, so the cone's collider choice comes
 * last.
 */
#include "engine/primitives/ZrvConePrimitive.h"

namespace Zorvane3D {

ZrvConePrimitive::ZrvConePrimitive(float radius, float height, int segmentsW, int segmentsH, bool closed, bool yUp)
    : ZrvCylinderPrimitive(0, radius, height, segmentsW, segmentsH, false, closed, true, yUp) {
  setCollisionShape(Bullet::CT_HULL);
}

}  // namespace Zorvane3D
