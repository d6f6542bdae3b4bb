#pragma once

namespace Zorvane3D {

// The gizmo's mode: which handles it shows.
enum class GizmoType : int { Move = 0, Rotate = 1, Scale = 2, Copy = 3, SmartCopy = 4, Vertex = 5 };

// The handle being dragged: move and scale axes (1-3), move and scale planes
// (4-6), rotation rings (7-9) and the uniform-scale cube (10).
enum class GizmoActiveElement : int {
  None = 0,
  XAxis = 1,
  YAxis = 2,
  ZAxis = 3,
  XYPlane = 4,
  XZPlane = 5,
  YZPlane = 6,
  XRotation = 7,
  YRotation = 8,
  ZRotation = 9,
  UniformScale = 10,
};

}  // namespace Zorvane3D
