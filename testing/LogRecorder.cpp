/*
 * A listener on OGRE's default log passes messages to a recorder, whose vector is touched only
 * under its mutex, so logging and reading may happen on different threads. The listener also turns
 * one kind of message into a test failure.
 */
#include "testing/LogRecorder.h"

#include <OgreLog.h>
#include <OgreLogManager.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace Zorvane3D::Testing {

// Returns a copy made under the lock, so a caller can iterate while more lines arrive.
std::vector<std::string> LogRecorder::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool LogRecorder::contains(const std::string& fragment) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
}

void LogRecorder::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

void LogRecorder::record(const std::string& line) {
  std::lock_guard lock(mutex_);
  lines_.push_back(line);
}

class TestLogManager::Listener : public Ogre::LogListener {
 public:
  explicit Listener(LogRecorder& recorder) : recorder_(recorder) {}
  void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&,
                     bool&) override {
    recorder_.record(message);
    // OGRE draws a missing material with its white fallback and only logs
    // it: every test fails on that line.
    if (message.find("Can't assign material") != std::string::npos) {
      // ADD_FAILURE is non-fatal: the test goes on, with the line already recorded.
      ADD_FAILURE() << "a missing material was drawn with OGRE's fallback: " << message;
    }
  }

 private:
  LogRecorder& recorder_;
};

TestLogManager::TestLogManager()
    : listener_(std::make_unique<Listener>(recorder_)), manager_(std::make_unique<Ogre::LogManager>()) {
  // The flags mean default log, no debugger output, file output suppressed; the name is therefore
  // only a key.
  Ogre::Log* log = manager_->createLog("zrvtest.log", true, false, true);
  log->addListener(listener_.get());
}

// Detaches first, while both the log and the listener still exist.
TestLogManager::~TestLogManager() {
  if (auto* log = manager_->getDefaultLog()) log->removeListener(listener_.get());
}

}  // namespace Zorvane3D::Testing
