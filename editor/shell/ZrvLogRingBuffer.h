#pragma once

#include <OgreLog.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Zorvane3D {

// The newest 2000 messages of the OGRE log it listens to, each with a
// running id (the first is 1; ids are never reused), so that an agent can
// fetch only what is new since the id it saw last. Every message of every
// level is kept whole; the buffer never keeps a message out of the log
// file and never logs itself. Safe to call from any thread.
class ZrvLogRingBuffer : public Ogre::LogListener {
 public:
  struct Line {
    std::uint64_t id = 0;
    Ogre::LogMessageLevel level = Ogre::LML_NORMAL;
    std::string text;
  };

  // Lines and the newest id read under one hold of the lock.
  struct Snapshot {
    std::vector<Line> lines;
    std::uint64_t lastId = 0;
  };

  static constexpr std::size_t capacity = 2000;

  ZrvLogRingBuffer();

  void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool maskDebug,
                     const Ogre::String& logName, bool& skipThisMessage) override;

  // The lines after `afterId` of at least `minLevel`, oldest first; with a
  // `maxCount` other than 0 only the newest `maxCount` of them.
  std::vector<Line> snapshot(std::uint64_t afterId, std::uint64_t maxCount, Ogre::LogMessageLevel minLevel) const;
  // The same lines with the newest id at that moment: every later line has
  // a higher id.
  Snapshot snapshotWithLastId(std::uint64_t afterId, std::uint64_t maxCount, Ogre::LogMessageLevel minLevel) const;
  // The newest message's id; 0 before the first.
  std::uint64_t lastId() const;

 private:
  mutable std::mutex mutex;
  // A ring of `capacity` slots; the newest line sits before `next`.
  std::vector<Line> slots;
  std::size_t next = 0;
  std::uint64_t nextId = 1;
};

}  // namespace Zorvane3D
