#pragma once

#include <OgreLog.h>
#include <OgreLogManager.h>

#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// The lines of the engine log's critical level while it lives: the level
// get_logs sends agents to.
class CriticalLines : public Ogre::LogListener {
 public:
  CriticalLines() { Ogre::LogManager::getSingleton().getDefaultLog()->addListener(this); }
  ~CriticalLines() override { Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(this); }
  CriticalLines(const CriticalLines&) = delete;
  CriticalLines& operator=(const CriticalLines&) = delete;
  void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool, const Ogre::String&,
                     bool&) override {
    if (level == Ogre::LML_CRITICAL) lines.push_back(message);
  }
  std::vector<std::string> lines;
};

}  // namespace Zorvane3D::Testing
