#pragma once

#include <OgreLog.h>

#include <mutex>
#include <string>
#include <vector>

namespace Zorvane3D {

// What OGRE logs while GLSL programs compile, held back from the default
// log: OGRE says a compile error at critical level ("Program ... is not
// supported: ... 0:LINE(COL): error: ..."), and the one who compiles says
// it once itself. The compiler's lines, which OGRE keeps out of its
// exceptions, go to `errors` for that one's own message; every other line
// is logged as it came once `finish` (or the destructor) runs. Made and
// finished on the main thread; other threads may log meanwhile.
class CompileLogCapture : public Ogre::LogListener {
 public:
  CompileLogCapture();
  ~CompileLogCapture() override;
  CompileLogCapture(const CompileLogCapture&) = delete;
  CompileLogCapture& operator=(const CompileLogCapture&) = delete;

  void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool maskDebug,
                     const Ogre::String& logName, bool& skipThisMessage) override;
  // Logging goes to the default log again, and the held lines are said.
  void finish();

  // The compiler's lines, one a line.
  std::string errors;

 private:
  struct Held {
    std::string text;
    Ogre::LogMessageLevel level;
    bool maskDebug;
  };
  Ogre::LogManager* logs = nullptr;
  Ogre::Log* capture = nullptr;
  Ogre::Log* previous = nullptr;
  std::mutex mutex;
  std::vector<Held> held;
};

}  // namespace Zorvane3D
