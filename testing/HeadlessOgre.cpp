#include "testing/HeadlessOgre.h"

#include <OgreLog.h>
#include <OgreLogManager.h>
#include <OgreRoot.h>

#include <algorithm>

namespace Zorvane3D::Testing {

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

class HeadlessOgre::Listener : public Ogre::LogListener {
 public:
  explicit Listener(LogRecorder& recorder) : recorder_(recorder) {}
  void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&,
                     bool&) override {
    recorder_.record(message);
  }

 private:
  LogRecorder& recorder_;
};

HeadlessOgre::HeadlessOgre()
    : recorder_(std::make_unique<LogRecorder>()), listener_(std::make_unique<Listener>(*recorder_)) {
  // A log manager made before the Root is adopted by it; the default log is
  // silent on the console and writes no file.
  logManager_ = std::make_unique<Ogre::LogManager>();
  Ogre::Log* log = logManager_->createLog("zrvtest.log", true, false, true);
  log->addListener(listener_.get());
  root_ = std::make_unique<Ogre::Root>("", "", "");
}

HeadlessOgre::~HeadlessOgre() {
  root_.reset();
  if (auto* log = logManager_->getDefaultLog()) {
    log->removeListener(listener_.get());
  }
  logManager_.reset();
}

}  // namespace Zorvane3D::Testing
