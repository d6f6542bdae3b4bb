/*
 * Carries the object and the list of moved vertices from the gizmo to the listeners of the event.
 */
#pragma once

#include "engine/app/ZrvEvent.h"
#include "engine/scene/MovedVertex.h"

#include <vector>

namespace Zorvane3D {

class ZrvBase3D;

// The vertex gizmo moved vertices of an object's mesh (type 18).
class ZrvGizmoVertexEvent : public ZrvEvent {
 public:
  ZrvGizmoVertexEvent(ZrvEventEnum type, ZrvBase3D* attachedObj, const std::vector<MovedVertex>& vertices)
      : ZrvEvent(type), attachedObj(attachedObj), vertices(vertices) {}

  ZrvBase3D* getAttachedObj() const { return attachedObj; }
  const std::vector<MovedVertex>& getVertices() const { return vertices; }

 private:
  // A plain pointer: the event neither checks nor frees it.
  ZrvBase3D* attachedObj;
  // A copy, so the caller may change or drop its list afterwards.
  std::vector<MovedVertex> vertices;
};

}  // namespace Zorvane3D
