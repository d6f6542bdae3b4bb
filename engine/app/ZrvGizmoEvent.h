#pragma once

#include "engine/app/ZrvEvent.h"

namespace Zorvane3D {

class ZrvBase3D;

// The 3D gizmo attached itself to an object (type 15).
class ZrvGizmoEvent : public ZrvEvent {
 public:
  ZrvGizmoEvent(ZrvEventEnum type, ZrvBase3D* attachedObj) : ZrvEvent(type), attachedObj(attachedObj) {}

  ZrvBase3D* getAttachedObj() const { return attachedObj; }

 private:
  ZrvBase3D* attachedObj;
};

}  // namespace Zorvane3D
