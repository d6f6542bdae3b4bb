#pragma once

#include <cstdint>

namespace Zorvane3D {

// The picking kind of a scene object, written to its entity's query flags;
// picking passes one of these (or a union) as the query mask.
enum EntityMaskEnum : std::int32_t {
  NotPickable = 0,
  SceneObject = 1,
  // Written to the entity as 3, so child objects also answer queries for 1.
  ChildObject = 2,
  GizmoMoveAxis = 8,
  GizmoMovePlane = 16,
  GizmoRotateRing = 32,
  GizmoScaleAxis = 64,
  GizmoScalePlane = 128,
  GizmoUniformScale = 256,
  LightDebugModel = 512,
  GizmoCopyArrow = 1024,
};

}  // namespace Zorvane3D
