#pragma once

#include "engine/app/ZrvEvent.h"

namespace Zorvane3D {

// The camera's far clip distance changed (type 24).
class ZrvFarClipChangedEvent : public ZrvEvent {
 public:
  ZrvFarClipChangedEvent(ZrvEventEnum type, float farClip) : ZrvEvent(type), farClip(farClip) {}

  float getFarClip() const { return farClip; }

 private:
  float farClip;
};

}  // namespace Zorvane3D
