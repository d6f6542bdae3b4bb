#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Ogre {
class Root;
class LogManager;
}  // namespace Ogre

namespace Zorvane3D::Testing {

// Every line written to OGRE's logs while it is attached, kept in memory so a
// test can assert on what was logged.
class LogRecorder {
 public:
  std::vector<std::string> lines() const;
  bool contains(const std::string& fragment) const;
  void clear();
  void record(const std::string& line);

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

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
  LogRecorder& log() { return *recorder_; }

 private:
  class Listener;
  std::unique_ptr<LogRecorder> recorder_;
  std::unique_ptr<Listener> listener_;
  std::unique_ptr<Ogre::LogManager> logManager_;
  std::unique_ptr<Ogre::Root> root_;
};

}  // namespace Zorvane3D::Testing
