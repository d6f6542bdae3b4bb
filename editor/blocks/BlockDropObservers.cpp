/*
 * Keeps drop callbacks in the order added, under ids from a counter; each notification walks a
 * copy of the list, so an observer removed during it is still called that time.
 */
#include "editor/blocks/BlockDropObservers.h"

#include <algorithm>

namespace Zorvane3D {

int BlockDropObservers::add(Observer observer) {
  const int id = nextId++;
  entries.emplace_back(id, std::move(observer));
  return id;
}

bool BlockDropObservers::remove(int id) {
  return std::erase_if(entries, [id](const auto& entry) { return entry.first == id; }) > 0;
}

void BlockDropObservers::notify(const std::shared_ptr<Block>& moved, const std::shared_ptr<Block>& target) const {
  const auto observers = entries;
  for (const auto& [id, observer] : observers) {
    if (observer) observer(moved, target);
  }
}

}  // namespace Zorvane3D
