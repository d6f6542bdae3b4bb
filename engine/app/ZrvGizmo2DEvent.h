#pragma once

#include "engine/app/ZrvEvent.h"

namespace Zorvane3D {

class ZrvBase2D;

// The 2D gizmo attached itself to a screen object (type 15).
class ZrvGizmo2DEvent : public ZrvEvent {
 public:
  ZrvGizmo2DEvent(ZrvEventEnum type, ZrvBase2D* attachedObj) : ZrvEvent(type), attachedObj(attachedObj) {}

  ZrvBase2D* getAttachedObj() const { return attachedObj; }

 private:
  ZrvBase2D* attachedObj;
};

}  // namespace Zorvane3D
