#include "editor/shell/ZrvLogRingBuffer.h"

#include <algorithm>
#include <utility>

namespace Zorvane3D {

ZrvLogRingBuffer::ZrvLogRingBuffer() : slots(capacity) {}

void ZrvLogRingBuffer::messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool, const Ogre::String&,
                                     bool&) {
  // The copy is made, and the overwritten text freed, outside the lock, so
  // threads logging at once wait for each other only for a swap.
  std::string text = message;
  {
    std::lock_guard lock(mutex);
    Line& slot = slots[next];
    slot.id = nextId++;
    slot.level = level;
    slot.text.swap(text);
    next = (next + 1) % capacity;
  }
}

std::vector<ZrvLogRingBuffer::Line> ZrvLogRingBuffer::snapshot(std::uint64_t afterId, std::uint64_t maxCount,
                                                               Ogre::LogMessageLevel minLevel) const {
  std::vector<Line> copied;
  {
    std::lock_guard lock(mutex);
    const std::uint64_t newest = nextId - 1;
    // Ids are consecutive, so the lines after `afterId` are the newest `wanted`.
    const std::uint64_t wanted = afterId >= newest ? 0 : std::min<std::uint64_t>(newest - afterId, capacity);
    const std::uint64_t limit = maxCount == 0 ? wanted : std::min(wanted, maxCount);
    copied.reserve(limit);
    // Newest first, so a limit ends the walk early; reversed below.
    for (std::uint64_t back = 1; back <= wanted && copied.size() < limit; ++back) {
      const Line& line = slots[(next + capacity - back) % capacity];
      if (line.level >= minLevel) copied.push_back(line);
    }
  }
  std::reverse(copied.begin(), copied.end());
  return copied;
}

std::uint64_t ZrvLogRingBuffer::lastId() const {
  std::lock_guard lock(mutex);
  return nextId - 1;
}

}  // namespace Zorvane3D
