#pragma once

#include "editor/mcp/ZrvMcpPermissions.h"

#include <functional>
#include <memory>
#include <string>

namespace Zorvane3D {

class Zorvane3DEditor;
class ZrvMcpServer;

// Owns the editor's MCP server for the editor's life: starts it from the
// launch options or the saved settings, turns on/off and port commands
// (command line, second launch, settings dialog) into saved settings and
// toasts, and runs the server's main-thread jobs once a frame. Main thread
// only, but for the wake hook it gives the server.
class ZrvMcpController {
 public:
  static constexpr int kDefaultPort = 49222;
  using Toast = std::function<void(const std::string& text, float seconds)>;

  explicit ZrvMcpController(Zorvane3DEditor* editor);
  ~ZrvMcpController();
  ZrvMcpController(const ZrvMcpController&) = delete;
  ZrvMcpController& operator=(const ZrvMcpController&) = delete;

  // The last step of the editor's set-up.
  void setup();
  bool start(int port);
  void stop();
  bool isRunning() const;
  std::string lastError() const;
  int port() const;
  void pumpMainThread();
  // "1", "on", "true" or "0", "off", "false"; anything else is ignored.
  void applyCommand(const std::string& value);
  // 1024-65535, read as atoi reads it.
  void applyPort(const std::string& value);

  // The launch options, kept until the set-up applies them.
  void setPending(const std::string& command, const std::string& portText);

  ZrvMcpPermissions& getPermissions() { return permissions; }
  // Null until the first start.
  ZrvMcpServer* getServer() const { return server.get(); }

  // The editor's toasts; tests read them here.
  Toast toast;

 private:
  void detachLogs();

  Zorvane3DEditor* editor;
  ZrvMcpPermissions permissions;
  std::string pendingCommand;
  std::string pendingPort;
  bool startingUp = false;
  std::unique_ptr<ZrvMcpServer> server;
};

}  // namespace Zorvane3D
