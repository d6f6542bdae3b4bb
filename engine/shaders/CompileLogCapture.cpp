/*
 * Puts a log of its own in place of OGRE's default one, collects messages under a mutex, and sorts
 * them into errors and lines to pass on after the default log is back.
 */
#include "engine/shaders/CompileLogCapture.h"

#include <OgreLogManager.h>

namespace Zorvane3D {

CompileLogCapture::CompileLogCapture() {
  logs = Ogre::LogManager::getSingletonPtr();
  if (!logs || !logs->getDefaultLog()) return;
  capture = logs->createLog("zrvshader/compile", false, false, true);
  capture->addListener(this);
  previous = logs->setDefaultLog(capture);
}

CompileLogCapture::~CompileLogCapture() { finish(); }

void CompileLogCapture::messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool maskDebug,
                                      const Ogre::String&, bool&) {
  const std::lock_guard<std::mutex> lock(mutex);
  held.push_back({message, level, maskDebug});
}

void CompileLogCapture::finish() {
  if (!capture) return;
  // Restored first, so new messages no longer go to the log about to be destroyed.
  logs->setDefaultLog(previous);
  capture->removeListener(this);
  logs->destroyLog(capture);
  // Makes a second call, such as the destructor's after an explicit finish(), return at once.
  capture = nullptr;
  const std::lock_guard<std::mutex> lock(mutex);
  for (const Held& line : held) {
    if (line.text.find("error") != std::string::npos) {
      if (!errors.empty()) errors += '\n';
      errors += line.text;
    } else if (previous) {
      previous->logMessage(line.text, line.level, line.maskDebug);
    }
  }
  held.clear();
}

}  // namespace Zorvane3D
