#pragma once

#include "engine/app/ZrvEventEnum.h"
#include "engine/app/ZrvListenerMode.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>

namespace Zorvane3D {

class ZrvEvent;

// The process-wide event bus: per event type, the listener functions in the
// order they were added, called synchronously on the firing thread. The bus
// holds only the functions, never the objects behind them; owners remove
// their listeners when they go away. Main thread only.
//
// Listeners may add or remove listeners (their own or others) while an event
// fires: a firing calls the listeners registered when it began, minus those
// removed before their turn; listeners added meanwhile wait for the next one.
class ZrvEventManager : public std::enable_shared_from_this<ZrvEventManager> {
 public:
  using Callback = std::function<void(std::shared_ptr<ZrvEvent>)>;

  // The one bus of the process, created on first use.
  static std::shared_ptr<ZrvEventManager> getInstance();

  // Returns the new listener's id; ids start at 1 and are never reused.
  // Throws std::invalid_argument for an empty callback.
  int addEventListener(ZrvEventEnum type, Callback callback, ZrvListenerMode mode);
  bool removeEventListener(ZrvEventEnum type, int id);
  // True when the listener existed and was removed.
  bool unregisterCallback(ZrvEventEnum type, int id) noexcept;
  bool isCallbackRegistered(ZrvEventEnum type, int id) const;
  bool hasListeners(ZrvEventEnum type) const;
  void clearAllListeners() noexcept;

  // Calls the type's listeners, leaving out GameRunning ones unless
  // `gameRunning`. A failing listener is logged and the next one called.
  // False only when the type never had a listener.
  bool fireEvents(ZrvEventEnum type, std::shared_ptr<ZrvEvent> event, bool gameRunning);

 private:
  struct ListenerEntry {
    Callback callback;
    ZrvListenerMode mode;
  };
  // Shared so that a firing keeps a listener's function alive while it runs,
  // even when the listener removes itself. Keyed by id, which grows with each
  // registration, so iteration follows registration order.
  using ListenerTable = std::map<int, std::shared_ptr<const ListenerEntry>>;

  std::unordered_map<ZrvEventEnum, ListenerTable> listeners;
  std::atomic<int> nextListenerId{1};
};

}  // namespace Zorvane3D
