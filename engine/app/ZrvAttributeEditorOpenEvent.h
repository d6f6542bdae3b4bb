#pragma once

#include "engine/app/ZrvEvent.h"

namespace Zorvane3D {

// The attribute panel was shown for a document element (type 20).
class ZrvAttributeEditorOpenEvent : public ZrvEvent {
 public:
  ZrvAttributeEditorOpenEvent(ZrvEventEnum type, int xmlId) : ZrvEvent(type), xmlId(xmlId) {}

  int getXmlId() const { return xmlId; }

 private:
  int xmlId;
};

}  // namespace Zorvane3D
