#pragma once

#include "testing/LogRecorder.h"

#include <memory>

namespace Ogre {
class Root;
}

namespace Zorvane3D::Testing {

// An OGRE Root without any plug-in or render system: resource groups, math,
// archives and the log manager work, nothing renders. Logs go only to the
// recorder (no log file). One may exist at a time, as OGRE's singletons demand.
class HeadlessOgre {
 public:
  HeadlessOgre();
  ~HeadlessOgre();
  HeadlessOgre(const HeadlessOgre&) = delete;
  HeadlessOgre& operator=(const HeadlessOgre&) = delete;

  Ogre::Root& root() { return *root_; }
  LogRecorder& log() { return logManager_.recorder(); }

 private:
  TestLogManager logManager_;
  std::unique_ptr<Ogre::Root> root_;
};

}  // namespace Zorvane3D::Testing
