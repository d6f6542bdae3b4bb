/*
 * Wraps a key's SDL symbol in a new key event and fires it on the bus under the type the caller
 * passes, so that type alone tells a press from a release; modifier bits stay behind.
 */
#include "engine/input/ZrvKeyboardManager.h"

#include "engine/app/ZrvEventManager.h"
#include "engine/app/ZrvKeyboardEvent.h"

#include <OgreInput.h>

namespace Zorvane3D {

ZrvKeyboardManager::ZrvKeyboardManager() : eventManager(ZrvEventManager::getInstance()) {}

std::shared_ptr<ZrvKeyboardManager> ZrvKeyboardManager::getInstance() {
  static const std::shared_ptr<ZrvKeyboardManager> instance = std::make_shared<ZrvKeyboardManager>();
  return instance;
}

bool ZrvKeyboardManager::HandleKeyboardEvent(const OgreBites::KeyboardEvent& event, ZrvEventEnum type) {
  return eventManager->fireEvents(type, std::make_shared<ZrvKeyboardEvent>(type, event.keysym.sym), true);
}

}  // namespace Zorvane3D
