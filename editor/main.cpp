// The editor program: one editor per user and executable (or per MCP port in
// multi-session mode); a second launch hands its link and MCP options to the
// running editor and ends.
#include "editor/shell/EditorLaunchOptions.h"
#include "editor/shell/Zorvane3DEditor.h"
#include "engine/app/ProgramEntry.h"
#include "engine/app/ZrvAppContext.h"
#include "utils/account/ApiConfig.h"
#include "utils/core/AppVersion.h"
#include "utils/desktop/ZrvAutoUpdater.h"
#include "utils/desktop/ZrvSingleInstance.h"
#include "utils/net/MyHttpClient.h"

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
  Zorvane3DEditor editor("Zorvane3D");
  ProgramEntry::enterProgramFolder();

  const EditorLaunchValues launch = readEditorLaunchValues(argc, argv);
  if (!launch.resourceId.empty()) editor.setPendingResourceId(launch.resourceId);
  editor.setPendingMcp(launch.mcpCommand, launch.mcpPort);
  editor.setOfferAutoSaveAtStart(launch.recoverAutoSave);
  editor.setLaunchSessionFlags(launch.multiSession, launch.powerSave, launch.minimized, launch.powerSaveText,
                               launch.displayIndex);
  const std::string key = editorInstanceKey(launch, ZrvSingleInstance::executableKey());
  editor.setInstanceKey(key);
  if (!ZrvSingleInstance::acquireOrForward(editorForwardPayload(launch), key)) {
    ZrvSingleInstance::shutdown();
    return 0;
  }

  try {
    ProgramEntry::installStopSignals();
    ZrvAppContext::fitToScreen = true;
    editor.initApp();
    // The update check needs the engine's HTTP client, made by the set-up.
    if (auto client = editor.getHttpClient()) {
      ZrvAutoUpdater::init(*client, ApiConfig::getUpdatesBaseUrl() + "/win/appcast.xml", "Zorvane3D", kAppVersion);
    }
    ProgramEntry::renderUntilClosed(
        *editor.getRoot(), [&editor] { return editor.getStandbyController().parkIfIdle(); },
        [&editor] { editor.exitOnStopSignal(); });
    editor.onClose();
    // A failure from here on ends the process quietly.
    ProgramEntry::setShuttingDown();
    editor.closeApp();
    ZrvSingleInstance::shutdown();
  } catch (const std::exception& error) {
    ProgramEntry::reportFatal(&error);
    ZrvAutoUpdater::cleanup();
    return 1;
  } catch (...) {
    ProgramEntry::reportFatal(nullptr);
    ZrvAutoUpdater::cleanup();
    return 1;
  }
  ZrvAutoUpdater::cleanup();
  return 0;
}
