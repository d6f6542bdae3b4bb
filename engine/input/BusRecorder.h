/*
 * Subscribes one listener per requested type on the shared event manager and appends a flat copy
 * of each delivered event to a public list, in the order the listeners are called. The ids
 * returned on subscribing are kept beside their types, because the destructor needs both to
 * unsubscribe. Tests read the list directly or through the small summaries of it.
 */
#pragma once

#include "engine/app/ZrvEventManager.h"
#include "engine/app/ZrvKeyboardEvent.h"
#include "engine/app/ZrvMouseEvent.h"

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace Zorvane3D::Testing {

// Records the mouse and key events fired on the process's event bus while it
// lives; removes its listeners when it goes.
class BusRecorder {
 public:
  struct Entry {
    ZrvEventEnum type;
    int x = 0;
    int y = 0;
    int oldX = 0;
    int oldY = 0;
    int mx = 0;
    int my = 0;
    int button = 0;
    int key = 0;
  };

  explicit BusRecorder(std::initializer_list<ZrvEventEnum> types) {
    auto bus = ZrvEventManager::getInstance();
    for (ZrvEventEnum type : types) {
      // The listener holds a plain pointer to this recorder, so the recorder must stay at one
      // address while subscribed.
      ids.emplace_back(type, bus->addEventListener(
                                 type, [this, type](std::shared_ptr<ZrvEvent> event) { record(type, *event); },
                                 ZrvListenerMode::Always));
    }
  }
  ~BusRecorder() {
    for (auto [type, id] : ids) ZrvEventManager::getInstance()->removeEventListener(type, id);
  }
  // A copy would hold the same ids and remove the listeners a second time, while they went on
  // writing to the first recorder.
  BusRecorder(const BusRecorder&) = delete;
  BusRecorder& operator=(const BusRecorder&) = delete;

  std::vector<Entry> entries;

  std::vector<ZrvEventEnum> types() const {
    std::vector<ZrvEventEnum> list;
    for (const Entry& entry : entries) list.push_back(entry.type);
    return list;
  }
  int count(ZrvEventEnum type) const {
    int n = 0;
    for (const Entry& entry : entries) n += entry.type == type ? 1 : 0;
    return n;
  }

 private:
  void record(ZrvEventEnum type, const ZrvEvent& event) {
    // Fields the event's class doesn't supply stay 0, so a key event has x and y of 0.
    Entry entry{type};
    if (const auto* mouse = dynamic_cast<const ZrvMouseEvent*>(&event)) {
      entry.x = mouse->getX();
      entry.y = mouse->getY();
      entry.oldX = mouse->getOldX();
      entry.oldY = mouse->getOldY();
      entry.mx = mouse->getMX();
      entry.my = mouse->getMY();
      entry.button = mouse->getButton();
    }
    if (const auto* key = dynamic_cast<const ZrvKeyboardEvent*>(&event)) entry.key = key->getKey();
    entries.push_back(entry);
  }

  std::vector<std::pair<ZrvEventEnum, int>> ids;
};

}  // namespace Zorvane3D::Testing
