// The game player: plays one published game, started by a
// Zorvane3DPlayer:// link or by key=value arguments. One player runs per
// user and executable; a later launch hands its game to the running one.
#include "player/PlayerCommandLine.h"
#include "player/ZrvPlayer.h"
#include "utils/desktop/ZrvSingleInstance.h"

#include <OgreLogManager.h>
#include <OgreRoot.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

using namespace Zorvane3D;

namespace {

void logToOgre(const std::string& line) {
  try {
    if (auto* logs = Ogre::LogManager::getSingletonPtr()) logs->logMessage(line);
  } catch (...) {
    // Nothing left to report a failed log line to.
  }
}

void globalTerminateHandler() {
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
  std::abort();
}

// Configuration and media are found beside the program.
void enterProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && !program.empty()) std::filesystem::current_path(program.parent_path(), error);
}

void renderUntilClosed(ZrvPlayer& player) {
  Ogre::Root* root = player.getRoot();
  while (!root->endRenderingQueued()) {
    try {
      root->renderOneFrame();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "Error while rendering: %s\n", error.what());
    } catch (...) {
      std::fprintf(stderr, "Error while rendering\n");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::set_terminate(globalTerminateHandler);
  // Documents and generated Lua write and read numbers with "%f".
  std::setlocale(LC_NUMERIC, "C");
  // Made here rather than as a static, so it goes before the statics it uses.
  ZrvPlayer player("ZrvPlayer");
  enterProgramFolder();

  const auto args = parseCommandLineArgs(argc, argv);
  if (!ZrvSingleInstance::acquireOrForward(playerForwardPayload(args), "")) {
    ZrvSingleInstance::shutdown();
    return 0;
  }
  player.setInstanceKey(ZrvSingleInstance::executableKey());

  try {
    applyArgs(player, args);
    player.initApp();
    renderUntilClosed(player);
    player.onClose();
    player.closeApp();
    ZrvSingleInstance::shutdown();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Fatal exception in main: %s\n", error.what());
    logToOgre(std::string("Fatal exception in main: ") + error.what());
    return 1;
  } catch (...) {
    std::fprintf(stderr, "Fatal unknown exception in main\n");
    logToOgre("Fatal unknown exception in main");
    return 1;
  }
  return 0;
}
