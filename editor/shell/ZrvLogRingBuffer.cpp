#include "editor/shell/ZrvLogRingBuffer.h"

#include <algorithm>

namespace Zorvane3D {

namespace {

constexpr std::size_t kKeptCapacity = 1024;

}  // namespace

ZrvLogRingBuffer::ZrvLogRingBuffer() : slots(capacity) {}

void ZrvLogRingBuffer::messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool, const Ogre::String&,
                                     bool&) {
  // The text is copied into the storage of the line it replaces: once the
  // ring has gone round, a message costs no allocation and no free (freeing
  // blocks that other threads allocated was the largest cost with several
  // threads logging). Storage that outgrew kKeptCapacity is given back when
  // a short line replaces it, after the lock, so one huge line does not stay
  // allocated once it has left. The slot changes only once the copy exists.
  std::string released;
  {
    std::lock_guard lock(mutex);
    Line& slot = slots[next];
    if (slot.text.capacity() > kKeptCapacity && message.size() <= kKeptCapacity) {
      std::string fresh(message);
      fresh.swap(slot.text);
      released.swap(fresh);
    } else {
      slot.text.assign(message);
    }
    slot.id = nextId++;
    slot.level = level;
    next = (next + 1) % capacity;
  }
}

std::vector<ZrvLogRingBuffer::Line> ZrvLogRingBuffer::snapshot(std::uint64_t afterId, std::uint64_t maxCount,
                                                               Ogre::LogMessageLevel minLevel) const {
  return snapshotWithLastId(afterId, maxCount, minLevel).lines;
}

ZrvLogRingBuffer::Snapshot ZrvLogRingBuffer::snapshotWithLastId(std::uint64_t afterId, std::uint64_t maxCount,
                                                                Ogre::LogMessageLevel minLevel) const {
  Snapshot taken;
  std::vector<Line>& copied = taken.lines;
  {
    std::lock_guard lock(mutex);
    const std::uint64_t newest = nextId - 1;
    taken.lastId = newest;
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
  return taken;
}

std::uint64_t ZrvLogRingBuffer::lastId() const {
  std::lock_guard lock(mutex);
  return nextId - 1;
}

}  // namespace Zorvane3D
