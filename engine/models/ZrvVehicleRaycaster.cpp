/*
 * Finds what a wheel's suspension ray strikes first. castRay walks the world's collision objects,
 * drops those that cannot count, and sends boxes to hitBox and other shapes to Bullet through
 * hitShape. Both report into a WheelHit, whose fraction runs from 0 at the ray's start to 1 at its
 * end, and the smallest fraction wins. The world and chassis pointers are borrowed, so both must
 * outlive the casts.
 */
#include "engine/models/ZrvVehicleRaycaster.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace Zorvane3D {

namespace {

// The starting fraction of 1 is also the limit: castRay wants a smaller one, so a surface met
// exactly at the ray's end is no hit.
struct WheelHit {
  btScalar fraction = 1;
  btVector3 normal{0, 0, 0};
  btVector3 point{0, 0, 0};
};

// Boxes that merely touch still count as overlapping, so a surface at the very edge of the ray is
// not culled.
bool overlaps(const btBroadphaseProxy& proxy, const btVector3& low, const btVector3& high) {
  for (int axis = 0; axis < 3; ++axis) {
    if (proxy.m_aabbMax[axis] < low[axis] || proxy.m_aabbMin[axis] > high[axis]) return false;
  }
  return true;
}

// The slab test in the box's own frame. False when the ray misses the box
// or starts inside it.
bool hitBox(const btCollisionObject& object, const btBoxShape& box, const btVector3& from, const btVector3& to,
            WheelHit& hit) {
  const btTransform& transform = object.getWorldTransform();
  const btTransform inverse = transform.inverse();
  const btVector3 start = inverse * from;
  const btVector3 end = inverse * to;
  const btVector3 half = box.getHalfExtentsWithMargin();
  btScalar entry = 0;
  btScalar exit = 1;
  int face = -1;
  btScalar faceSign = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const btScalar a = start[axis];
    const btScalar delta = end[axis] - a;
    const btScalar h = half[axis];
    // The ray runs parallel to this pair of faces and dividing by delta would blow up, so it only
    // has to lie between them.
    if (std::fabs(delta) < btScalar(1.1920929e-07)) {
      if (a < -h || a > h) return false;
      continue;
    }
    // For a half extent of 10 and a ray from 50 to -50, the two crossings are 0.6 and 0.4. After
    // the swap the ray enters at 0.4, with the normal pointing back along +.
    btScalar near = (-h - a) / delta;
    btScalar far = (h - a) / delta;
    if (near > far) std::swap(near, far);
    if (near > entry) {
      entry = near;
      face = axis;
      faceSign = delta > 0 ? -1 : 1;
    }
    if (far < exit) exit = far;
    if (entry > exit) return false;
  }
  // No crossing lay beyond fraction 0, so the ray began inside the box or on its surface.
  if (face < 0) return false;
  btVector3 localNormal(0, 0, 0);
  localNormal[face] = faceSign;
  hit.fraction = entry;
  hit.normal = transform.getBasis() * localNormal;
  hit.point = from + (to - from) * entry;
  return true;
}

bool hitShape(const btCollisionObject& object, const btVector3& from, const btVector3& to, WheelHit& hit) {
  btTransform start;
  start.setIdentity();
  start.setOrigin(from);
  btTransform end;
  end.setIdentity();
  end.setOrigin(to);
  btCollisionWorld::ClosestRayResultCallback callback(from, to);
  callback.m_collisionFilterGroup = 1;
  callback.m_collisionFilterMask = -1;
  btCollisionWorld::rayTestSingle(start, end, const_cast<btCollisionObject*>(&object), object.getCollisionShape(),
                                  object.getWorldTransform(), callback);
  if (!callback.hasHit()) return false;
  hit.fraction = callback.m_closestHitFraction;
  hit.normal = callback.m_hitNormalWorld;
  hit.point = callback.m_hitPointWorld;
  return true;
}

}  // namespace

void* ZrvVehicleRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  if (!world || world->getNumCollisionObjects() == 0) return nullptr;
  btVector3 low = from;
  low.setMin(to);
  btVector3 high = from;
  high.setMax(to);
  WheelHit best;
  const btCollisionObject* struck = nullptr;
  const btCollisionObjectArray& objects = world->getCollisionObjectArray();
  for (int index = 0; index < objects.size(); ++index) {
    const btCollisionObject* object = objects[index];
    if (!btRigidBody::upcast(object) || object == chassis) continue;
    if (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) continue;
    if (const btBroadphaseProxy* proxy = object->getBroadphaseHandle(); proxy && !overlaps(*proxy, low, high)) {
      continue;
    }
    const btCollisionShape* shape = object->getCollisionShape();
    if (!shape) continue;
    WheelHit candidate;
    const bool hit = shape->getShapeType() == BOX_SHAPE_PROXYTYPE
                         ? hitBox(*object, *static_cast<const btBoxShape*>(shape), from, to, candidate)
                         : hitShape(*object, from, to, candidate);
    // Strictly less, so of two equal hits the earlier object in the world's array is kept.
    if (hit && candidate.fraction < best.fraction) {
      best = candidate;
      struck = object;
    }
  }
  if (!struck) return nullptr;
  result.m_distFraction = best.fraction;
  result.m_hitPointInWorld = best.point;
  result.m_hitNormalInWorld = best.normal;
  if (result.m_hitNormalInWorld.length2() > 0) result.m_hitNormalInWorld.normalize();
  return const_cast<btCollisionObject*>(struck);
}

}  // namespace Zorvane3D
