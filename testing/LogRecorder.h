#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Ogre {
class LogManager;
}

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

// OGRE's log manager for a test: made before any Root (which adopts it), its
// default log writes no file and nothing to the console, only to a recorder.
// A line saying OGRE drew a missing material with its fallback fails the
// running test.
class TestLogManager {
 public:
  TestLogManager();
  ~TestLogManager();
  TestLogManager(const TestLogManager&) = delete;
  TestLogManager& operator=(const TestLogManager&) = delete;

  LogRecorder& recorder() { return recorder_; }

 private:
  class Listener;
  LogRecorder recorder_;
  std::unique_ptr<Listener> listener_;
  std::unique_ptr<Ogre::LogManager> manager_;
};

}  // namespace Zorvane3D::Testing
