#pragma once

#include "engine/app/ZrvEvent.h"

namespace Zorvane3D {

// A block of the editor was selected (type 19); -1 when the selection was cleared.
class ZrvBlockSelectedEvent : public ZrvEvent {
 public:
  ZrvBlockSelectedEvent(ZrvEventEnum type, int xmlId) : ZrvEvent(type), xmlId(xmlId) {}

  int getXmlId() const { return xmlId; }

 private:
  int xmlId;
};

}  // namespace Zorvane3D
