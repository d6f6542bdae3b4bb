#pragma once

#include "editor/mcp/ZrvMcpProtocol.h"
#include "editor/mcp/ZrvMcpTools.h"
#include "editor/shell/ZrvLogRingBuffer.h"
#include "editor/shell/ZrvMainThreadDispatcher.h"
#include "utils/net/ZrvLocalHttpServer.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace Zorvane3D {

class Zorvane3DEditor;
class ZrvMcpPermissions;

// The editor's MCP endpoint: POST /mcp on 127.0.0.1, answered only for the
// editor's own user and for local origins (or none). JSON-RPC goes to the
// protocol handler; tool calls pass the permission gate, then run here on
// the server thread (the read-only ones) or as main-thread jobs with a time
// limit. Requests are handled one at a time.
class ZrvMcpServer {
 public:
  static constexpr const char* kVersion = "2.2.1";
  static constexpr int kDefaultJobLimitMs = 10000;

  // `permissions` may be null: every tool is then allowed.
  ZrvMcpServer(Zorvane3DEditor* editor, ZrvMcpPermissions* permissions);
  ZrvMcpServer(const ZrvMcpServer&) = delete;
  ZrvMcpServer& operator=(const ZrvMcpServer&) = delete;

  // Main thread. Ports outside 1-65535 are refused with the bind error.
  bool start(int port);
  void stop();
  // Why the last start failed; empty after a successful one.
  std::string lastError() const;

  // The server thread's handler; never throws.
  ZrvLocalHttpServer::Response handleHttp(const ZrvLocalHttpServer::Request& request);
  // Who may be served, from the headers alone (run before the body is read,
  // and again before the request is handled): a Host naming this server, an
  // accepted Origin. The refusal, or nothing when the request may go on.
  std::optional<ZrvLocalHttpServer::Response> screen(const ZrvLocalHttpServer::Request& request);
  nlohmann::json executeTool(const std::string& name, const nlohmann::json& arguments);
  // Empty when the call may proceed, else the tool error result to send.
  std::optional<nlohmann::json> checkPermission(const std::string& name);
  // The editor-UI tools: the recorder is armed in one job and the tool runs
  // in a later one, so a whole frame drawn after the request is recorded.
  nlohmann::json captureThenCall(const std::string& name, const nlohmann::json& arguments);
  // "get_screenshot_burst": 2-24 screenshots, each its own job and so its
  // own frame, with a pause of the server thread between them.
  nlohmann::json runScreenshotBurst(const nlohmann::json& arguments);
  static void sleepServerThread(std::chrono::nanoseconds pause);

  // The fallback instructions when the knowledge base has no "mcp" section.
  static const char* const kFallbackInstructions;

  ZrvLogRingBuffer logs;
  ZrvMcpTools tools;
  // Runs on the server thread before every accepted request.
  std::function<void()> onRequest;
  ZrvMcpPermissions* permissions;
  ZrvMainThreadDispatcher dispatcher;
  ZrvMcpProtocol protocol;
  ZrvLocalHttpServer httpServer;

  // Tests shorten the main-thread jobs' limit.
  int jobLimitMs = kDefaultJobLimitMs;
  // The burst's pause; tests record it instead of waiting.
  std::function<void(std::chrono::nanoseconds)> sleepFor = &ZrvMcpServer::sleepServerThread;

 private:
  std::string refusedBind;
};

}  // namespace Zorvane3D
