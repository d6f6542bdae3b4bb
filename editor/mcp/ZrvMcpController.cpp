/*
 * Turns settings and commands into starts and stops of one server object, which is built at the
 * first start and kept through later stops. During set-up a pending port is saved before a pending
 * command is applied, so an "on" starts on the new port. Starting attaches the server's log
 * listener to Ogre's default log, and stopping or destruction detaches it. Each frame the pump
 * runs the queued tool calls and then a stored export job.
 */
#include "editor/mcp/ZrvMcpController.h"

#include "editor/mcp/ZrvMcpServer.h"
#include "editor/shell/EditorSettings.h"
#include "editor/shell/Zorvane3DEditor.h"
#include "utils/core/ZrvLog.h"

#include <OgreLogManager.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace Zorvane3D {

namespace {

constexpr int kStartRetries = 10;
constexpr auto kRetryPause = std::chrono::milliseconds(200);
constexpr int kMinPort = 1024;
constexpr int kMaxPort = 65535;

// Null when Ogre has no log manager, as in a program that runs without the engine; callers then
// skip the listener.
Ogre::Log* defaultLog() {
  Ogre::LogManager* manager = Ogre::LogManager::getSingletonPtr();
  return manager ? manager->getDefaultLog() : nullptr;
}

}  // namespace

ZrvMcpController::ZrvMcpController(Zorvane3DEditor* owner) : editor(owner) {
  toast = [this](const std::string& text, float seconds) {
    if (editor) editor->showToast(text, seconds);
  };
}

// The log holds a plain pointer to the server's listener, so it must go before the members are
// destroyed.
ZrvMcpController::~ZrvMcpController() { detachLogs(); }

void ZrvMcpController::setPending(const std::string& command, const std::string& portText) {
  pendingCommand = command;
  pendingPort = portText;
}

void ZrvMcpController::setup() {
  permissions.load();
  startingUp = true;
  if (!pendingPort.empty()) {
    applyPort(pendingPort);
    pendingPort.clear();
  }
  if (!pendingCommand.empty()) {
    // A pending command ends the set-up even when its word is unknown, so the saved switch is not
    // read after it.
    applyCommand(pendingCommand);
    pendingCommand.clear();
    startingUp = false;
    return;
  }
  EditorSettings& settings = EditorSettings::getInstance();
  if (settings.getBool("mcpEnabled", false) && !start(settings.getInt("mcpPort", kDefaultPort))) {
    toast("MCP server failed to start: " + lastError(), 5.0f);
  }
  startingUp = false;
}

bool ZrvMcpController::start(int portNumber) {
  permissions.resumePrompts();
  if (!server) {
    // The server keeps a pointer to the permissions. They are declared before it in the class, so
    // they are destroyed after it.
    server = std::make_unique<ZrvMcpServer>(editor, &permissions);
    server->onRequest = [owner = editor] {
      if (owner) owner->getStandbyController().requestWake();
    };
  }
  // During set-up this makes up to eleven attempts with ten pauses between them, blocking the
  // caller for about two seconds at worst. Otherwise the first failure is final.
  for (int retries = 0; !server->start(portNumber); ++retries) {
    if (!startingUp || retries >= kStartRetries) {
      ZrvLog::message("MCP server failed to start: " + server->lastError());
      return false;
    }
    std::this_thread::sleep_for(kRetryPause);
  }
  if (Ogre::Log* log = defaultLog()) {
    // Removing first keeps the listener attached once when start runs again.
    log->removeListener(&server->logs);
    log->addListener(&server->logs);
  }
  ZrvLog::message("MCP server listening on http://127.0.0.1:" + std::to_string(portNumber) + "/mcp");
  return true;
}

void ZrvMcpController::detachLogs() {
  if (Ogre::Log* log = defaultLog(); log && server) log->removeListener(&server->logs);
}

void ZrvMcpController::stop() {
  if (!isRunning()) return;
  detachLogs();
  // A request waiting for the user's answer is released before the HTTP server stops, so it can
  // still send its reply.
  permissions.cancelPendingPrompt();
  server->dispatcher.shutdown();
  server->stop();
  ZrvLog::message("MCP server stopped");
}

bool ZrvMcpController::isRunning() const { return server && server->httpServer.isRunning(); }

std::string ZrvMcpController::lastError() const { return server ? server->lastError() : std::string(); }

int ZrvMcpController::port() const { return server ? server->httpServer.port() : 0; }

void ZrvMcpController::pumpMainThread() {
  if (!server) return;
  server->dispatcher.pump();
  // After the calls, so the job's announcement has reached the agent.
  server->tools.startPendingExport();
}

void ZrvMcpController::applyCommand(const std::string& value) {
  const bool on = value == "1" || value == "on" || value == "true";
  const bool off = value == "0" || value == "off" || value == "false";
  if (!on && !off) return;
  EditorSettings& settings = EditorSettings::getInstance();
  // Saved before the start is tried, so a failed start leaves the switch on for the next set-up.
  settings.setBool("mcpEnabled", on);
  if (off) {
    if (isRunning()) {
      stop();
      toast("MCP server disabled", 3.0f);
    }
    return;
  }
  if (isRunning()) return;
  const int portNumber = settings.getInt("mcpPort", kDefaultPort);
  if (start(portNumber)) {
    toast("MCP server enabled on port " + std::to_string(portNumber), 3.0f);
  } else {
    toast("MCP server failed to start: " + lastError(), 5.0f);
  }
}

void ZrvMcpController::applyPort(const std::string& value) {
  const int number = std::atoi(value.c_str());
  if (number < kMinPort || number > kMaxPort) {
    toast("Invalid MCP port: " + value + " (use 1024-65535)", 5.0f);
    return;
  }
  EditorSettings::getInstance().setInt("mcpPort", number);
  if (!isRunning() || number == port()) return;
  stop();
  // The old port is already given up here. If the new one can't be bound, the server stays stopped
  // and the new port stays saved.
  if (start(number)) {
    toast("MCP server moved to port " + std::to_string(number), 3.0f);
  } else {
    toast("MCP server failed to rebind: " + lastError(), 5.0f);
  }
}

}  // namespace Zorvane3D
