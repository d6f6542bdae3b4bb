#pragma once

#include "engine/app/ZrvEvent.h"

namespace Zorvane3D {

// Key events (types 8 and 9): the key code of the keyboard manager.
class ZrvKeyboardEvent : public ZrvEvent {
 public:
  ZrvKeyboardEvent(ZrvEventEnum type, int key) : ZrvEvent(type), key(key) {}

  int getKey() const { return key; }

 private:
  int key;
};

}  // namespace Zorvane3D
