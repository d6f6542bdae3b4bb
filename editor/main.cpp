// The editor program: one editor per user and executable (or per MCP port in
// multi-session mode); a second launch hands its link and MCP options to the
// running editor and ends.
#include "editor/shell/EditorLaunchOptions.h"
#include "editor/shell/Zorvane3DEditor.h"
#include "utils/account/ApiConfig.h"
#include "utils/core/AppVersion.h"
#include "utils/desktop/ZrvAutoUpdater.h"
#include "utils/desktop/ZrvSingleInstance.h"
#include "utils/net/MyHttpClient.h"

#include <OgreLogManager.h>
#include <OgreRoot.h>

#include <clocale>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

using namespace Zorvane3D;

namespace {

// Set once the render loop has ended and the editor has closed: a failure
// from then on ends the process quietly.
bool g_appShuttingDown = false;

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
  if (g_appShuttingDown) _exit(0);
  std::abort();
}

// Relative files (configuration, media) are found beside the program.
void enterProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && !program.empty()) std::filesystem::current_path(program.parent_path(), error);
}

void renderUntilClosed(Zorvane3DEditor& editor) {
  Ogre::Root* root = editor.getRoot();
  while (!root->endRenderingQueued()) {
    if (editor.getStandbyController().parkIfIdle()) continue;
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
  Zorvane3DEditor editor("Zorvane3D");
  enterProgramFolder();

  const EditorLaunchValues launch = readEditorLaunchValues(argc, argv);
  if (!launch.resourceId.empty()) editor.setPendingResourceId(launch.resourceId);
  editor.setPendingMcp(launch.mcpCommand, launch.mcpPort);
  editor.setLaunchSessionFlags(launch.multiSession, launch.powerSave, launch.minimized, launch.powerSaveText,
                               launch.displayIndex);
  const std::string key = editorInstanceKey(launch, ZrvSingleInstance::executableKey());
  editor.setInstanceKey(key);
  if (!ZrvSingleInstance::acquireOrForward(editorForwardPayload(launch), key)) {
    ZrvSingleInstance::shutdown();
    return 0;
  }

  try {
    editor.initApp();
    // The update check needs the engine's HTTP client, made by the set-up.
    if (auto client = editor.getHttpClient()) {
      ZrvAutoUpdater::init(*client, ApiConfig::getUpdatesBaseUrl() + "/win/appcast.xml", "Zorvane3D", kAppVersion);
    }
    renderUntilClosed(editor);
    editor.onClose();
    g_appShuttingDown = true;
    editor.closeApp();
    ZrvSingleInstance::shutdown();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Fatal exception in main: %s\n", error.what());
    logToOgre(std::string("Fatal exception in main: ") + error.what());
    ZrvAutoUpdater::cleanup();
    return 1;
  } catch (...) {
    std::fprintf(stderr, "Fatal unknown exception in main\n");
    logToOgre("Fatal unknown exception in main");
    ZrvAutoUpdater::cleanup();
    return 1;
  }
  ZrvAutoUpdater::cleanup();
  return 0;
}
