#pragma once

#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>

class btCollisionObject;
class btDynamicsWorld;
class btRigidBody;

namespace Zorvane3D {

// The suspension rays of a vehicle: each wheel's ray is tested against the
// world's rigid bodies one by one, culled by their broadphase boxes, with
// boxes met by a direct slab test (cheaper than Bullet's general ray test,
// and a ray that starts inside a box passes through it). The chassis,
// ghost objects and bodies without contact response are never hit.
class ZrvVehicleRaycaster : public btVehicleRaycaster {
 public:
  ZrvVehicleRaycaster(btDynamicsWorld* world, const btRigidBody* chassis) : world(world), chassis(chassis) {}

  // The nearest object struck, with `result` filled; null (and `result`
  // untouched) when nothing is.
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

 private:
  btDynamicsWorld* world;
  const btRigidBody* chassis;
};

}  // namespace Zorvane3D
