#pragma once

#include "engine/app/ZrvEventEnum.h"

#include <memory>

namespace OgreBites {
struct KeyboardEvent;
}

namespace Zorvane3D {

class ZrvEventManager;

// Turns a key press or release into a key event (8 or 9) on the event bus,
// for listeners of both modes. One per process.
class ZrvKeyboardManager : public std::enable_shared_from_this<ZrvKeyboardManager> {
 public:
  ZrvKeyboardManager();

  static std::shared_ptr<ZrvKeyboardManager> getInstance();

  // Returns what the bus answered.
  bool HandleKeyboardEvent(const OgreBites::KeyboardEvent& event, ZrvEventEnum type);

 private:
  std::shared_ptr<ZrvEventManager> eventManager;
};

}  // namespace Zorvane3D
