#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Zorvane3D {

class Block;

// The observers told of every block drop, each under the id it was added
// with (ids count up and are never reused), so one can leave without
// disturbing the others.
class BlockDropObservers {
 public:
  using Observer = std::function<void(const std::shared_ptr<Block>& moved, const std::shared_ptr<Block>& target)>;

  int add(Observer observer);
  // False when no observer has that id.
  bool remove(int id);
  // Calls every observer in the order added. Walks a copy, so an observer
  // may add or remove observers.
  void notify(const std::shared_ptr<Block>& moved, const std::shared_ptr<Block>& target) const;
  std::size_t size() const { return entries.size(); }

 private:
  std::vector<std::pair<int, Observer>> entries;
  int nextId = 1;
};

}  // namespace Zorvane3D
