/*
 * Keeps one table of listeners per event type and calls them from fireEvents on the caller's
 * stack. A type gets its table with its first listener and keeps it, even empty, until
 * clearAllListeners drops them all; fireEvents reports whether the table exists, hasListeners
 * whether it holds anything. Removal and lookup need the type as well as the id, because an id is
 * filed only under its own type.
 */
#include "engine/app/ZrvEventManager.h"

#include "engine/app/ZrvEvent.h"
#include "utils/core/ZrvLog.h"

#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Zorvane3D {

std::shared_ptr<ZrvEventManager> ZrvEventManager::getInstance() {
  static const std::shared_ptr<ZrvEventManager> instance = std::make_shared<ZrvEventManager>();
  return instance;
}

int ZrvEventManager::addEventListener(ZrvEventEnum type, Callback callback, ZrvListenerMode mode) {
  if (!callback) {
    throw std::invalid_argument("Callback function cannot be null");
  }
  // Taken after the null check, so a refused callback uses up no id.
  const int id = nextListenerId.fetch_add(1);
  listeners[type].emplace(id, std::make_shared<const ListenerEntry>(ListenerEntry{std::move(callback), mode}));
  return id;
}

bool ZrvEventManager::removeEventListener(ZrvEventEnum type, int id) { return unregisterCallback(type, id); }

bool ZrvEventManager::unregisterCallback(ZrvEventEnum type, int id) noexcept {
  const auto table = listeners.find(type);
  return table != listeners.end() && table->second.erase(id) > 0;
}

bool ZrvEventManager::isCallbackRegistered(ZrvEventEnum type, int id) const {
  const auto table = listeners.find(type);
  return table != listeners.end() && table->second.contains(id);
}

bool ZrvEventManager::hasListeners(ZrvEventEnum type) const {
  const auto table = listeners.find(type);
  return table != listeners.end() && !table->second.empty();
}

void ZrvEventManager::clearAllListeners() noexcept { listeners.clear(); }

bool ZrvEventManager::fireEvents(ZrvEventEnum type, std::shared_ptr<ZrvEvent> event, bool gameRunning) {
  const auto table = listeners.find(type);
  if (table == listeners.end()) {
    return false;
  }
  // Listeners may change the tables while they run: walk a copy and look each
  // entry up again before calling it, since it may have been removed.
  const std::vector<ListenerTable::value_type> snapshot(table->second.begin(), table->second.end());
  // From here on `table` must not be used: a listener that adds a new type can rehash the map, and
  // clearAllListeners destroys the table itself.
  for (const auto& [id, entry] : snapshot) {
    if (entry->mode == ZrvListenerMode::GameRunning && !gameRunning) {
      continue;
    }
    if (!isCallbackRegistered(type, id)) {
      continue;
    }
    // Caught per listener, so a throw neither reaches the firer nor stops the loop.
    try {
      entry->callback(event);
    } catch (const std::exception& e) {
      ZrvLog::error("event listener", e.what());
    } catch (...) {
      ZrvLog::unknownError("event listener");
    }
  }
  return true;
}

}  // namespace Zorvane3D
