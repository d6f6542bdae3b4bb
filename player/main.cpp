// The game player: plays one published game, started by a
// Zorvane3DPlayer:// link or by key=value arguments. One player runs per
// user and executable; a later launch hands its game to the running one.
#include "engine/app/ProgramEntry.h"
#include "engine/app/ZrvAppContext.h"
#include "player/PlayerCommandLine.h"
#include "player/ZrvPlayer.h"
#include "utils/desktop/ZrvSingleInstance.h"

#include <OgreRoot.h>

#include <clocale>
#include <exception>
#include <string>

using namespace Zorvane3D;

int main(int argc, char** argv) {
  std::set_terminate(ProgramEntry::terminateHandler);
  // Documents and generated Lua write and read numbers with "%f".
  std::setlocale(LC_NUMERIC, "C");
  // Made here rather than as a static, so it goes before the statics it uses.
  ZrvPlayer player("ZrvPlayer");
  ProgramEntry::enterProgramFolder();

  const auto args = parseCommandLineArgs(argc, argv);
  if (!ZrvSingleInstance::acquireOrForward(playerForwardPayload(args), "")) {
    ZrvSingleInstance::shutdown();
    return 0;
  }
  player.setInstanceKey(ZrvSingleInstance::executableKey());

  try {
    ProgramEntry::installStopSignals();
    applyArgs(player, args);
    ZrvAppContext::fitToScreen = true;
    player.initApp();
    ProgramEntry::renderUntilClosed(*player.getRoot(), {}, [&player] { player.requestQuit(); });
    player.onClose();
    player.closeApp();
    ZrvSingleInstance::shutdown();
  } catch (const std::exception& error) {
    ProgramEntry::reportFatal(&error);
    return 1;
  } catch (...) {
    ProgramEntry::reportFatal(nullptr);
    return 1;
  }
  return 0;
}
