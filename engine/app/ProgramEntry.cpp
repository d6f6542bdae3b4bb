#include "engine/app/ProgramEntry.h"

#include "utils/core/ZrvStopSignal.h"
#include "utils/storage/KnownFolders.h"

#include <OgreLogManager.h>
#include <OgreRoot.h>
#include <SDL_hints.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace Zorvane3D::ProgramEntry {

namespace {
bool shuttingDown = false;
}  // namespace

void logToOgre(const std::string& line) {
  try {
    if (auto* logs = Ogre::LogManager::getSingletonPtr()) logs->logMessage(line);
  } catch (...) {
    // Nothing left to report a failed log line to.
  }
}

void terminateHandler() {
  if (std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "Unhandled exception: %s\n", error.what());
      logToOgre(std::string("FATAL unhandled exception: ") + error.what());
    } catch (...) {
      std::fprintf(stderr, "Unhandled unknown exception\n");
      logToOgre("FATAL unhandled unknown exception");
    }
  }
  if (shuttingDown) _exit(0);
  std::abort();
}

void setShuttingDown() { shuttingDown = true; }

void enterProgramFolder() {
  const auto program = KnownFolders::executable();
  std::error_code error;
  if (program) std::filesystem::current_path(program->parent_path(), error);
}

void installStopSignals() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, SIG_DFL);
}

void renderUntilClosed(Ogre::Root& root, const std::function<bool()>& skipFrame,
                       const std::function<void()>& onStopSignal) {
  // From here a stop signal only asks the loop to end.
  ZrvStopSignal::install();
  while (!root.endRenderingQueued()) {
    if (ZrvStopSignal::requested()) {
      std::fprintf(stderr, "Stop signal received: closing\n");
      logToOgre("Stop signal received: closing");
      try {
        if (onStopSignal) onStopSignal();
      } catch (const std::exception& error) {
        std::fprintf(stderr, "Error while closing: %s\n", error.what());
      } catch (...) {
        std::fprintf(stderr, "Error while closing\n");
      }
      root.queueEndRendering(true);
      break;
    }
    if (skipFrame && skipFrame()) continue;
    try {
      root.renderOneFrame();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "Error while rendering: %s\n", error.what());
    } catch (...) {
      std::fprintf(stderr, "Error while rendering\n");
    }
  }
}

void reportFatal(const std::exception* error) {
  if (error) {
    std::fprintf(stderr, "Fatal exception in main: %s\n", error->what());
    logToOgre(std::string("Fatal exception in main: ") + error->what());
  } else {
    std::fprintf(stderr, "Fatal unknown exception in main\n");
    logToOgre("Fatal unknown exception in main");
  }
}

}  // namespace Zorvane3D::ProgramEntry
