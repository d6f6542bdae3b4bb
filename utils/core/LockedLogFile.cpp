/*
 * Takes the writing of a log file away from OGRE and gives it to one listener that serialises
 * lines with a mutex. writeLogFileUnderLock swaps the default log for one without file output and
 * attaches the listener, which then runs on whichever thread logs. The file is opened before the
 * listener is attached, or the first lines would be dropped.
 */
#include "utils/core/LockedLogFile.h"

#include <OgreLog.h>
#include <OgreLogManager.h>

#include <cstdio>
#include <ctime>
#include <mutex>

namespace Zorvane3D {

namespace {

class LockedWriter : public Ogre::LogListener {
 public:
  // A second call closes the earlier file under the lock, so no line is being written to it at
  // that moment.
  void open(const std::string& file) {
    const std::lock_guard<std::mutex> lock(mutex);
    if (out) std::fclose(out);
    out = std::fopen(file.c_str(), "ae");
  }

  void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&,
                     bool& skipThisMessage) override {
    if (skipThisMessage) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::lock_guard<std::mutex> lock(mutex);
    if (!out) return;
    std::fprintf(out, "%02d:%02d:%02d: ", local.tm_hour, local.tm_min, local.tm_sec);
    std::fwrite(message.data(), 1, message.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
  }

 private:
  std::mutex mutex;
  std::FILE* out = nullptr;
};

// Never destroyed: a thread may log while the process exits.
LockedWriter& lockedLogWriter() {
  static auto* one = new LockedWriter;
  return *one;
}

}  // namespace

void writeLogFileUnderLock(const std::string& file) {
  Ogre::LogManager* logs = Ogre::LogManager::getSingletonPtr();
  Ogre::Log* own = logs ? logs->getDefaultLog() : nullptr;
  if (file.empty() || !own || own->getName() != file || own->isFileOutputSuppressed()) return;
  // These settings are read before destroyLog, which deletes the log that `own` points to.
  const bool console = own->isDebugOutputEnabled();
  const Ogre::LoggingLevel detail = own->getLogDetail();
  // Closing OGRE's stream flushes it: every line so far is in the file.
  logs->destroyLog(own);
  Ogre::Log* locked = logs->createLog(file, true, console, true);
  locked->setLogDetail(detail);
  lockedLogWriter().open(file);
  locked->addListener(&lockedLogWriter());
}

}  // namespace Zorvane3D
