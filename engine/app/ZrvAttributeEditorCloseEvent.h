#pragma once

#include "engine/app/ZrvEvent.h"

namespace Zorvane3D {

// The attribute panel was hidden for a document element (type 21).
class ZrvAttributeEditorCloseEvent : public ZrvEvent {
 public:
  ZrvAttributeEditorCloseEvent(ZrvEventEnum type, int xmlId) : ZrvEvent(type), xmlId(xmlId) {}

  int getXmlId() const { return xmlId; }

 private:
  int xmlId;
};

}  // namespace Zorvane3D
