#include "editor/mcp/ZrvMcpServer.h"

#include "editor/mcp/ZrvMcpPermissions.h"
#include "utils/ai/AiKnowledgeBase.h"
#include "utils/core/ZrvLog.h"

#include <exception>

#include <strings.h>

namespace Zorvane3D {

using nlohmann::json;

namespace {

constexpr const char* kContentType = "application/json";
constexpr const char* kForbiddenOrigin = R"({"error":"forbidden origin"})";
constexpr const char* kForbiddenHost = R"({"error":"forbidden host"})";
constexpr const char* kNotFound = "{\"error\":\"not found \xe2\x80\x94 the MCP endpoint is /mcp\"}";
constexpr const char* kMethodNotAllowed =
    "{\"error\":\"method not allowed \xe2\x80\x94 MCP messages are POSTed to /mcp\"}";
constexpr const char* kServerFault = R"({"error":"internal error"})";

ZrvLocalHttpServer::Response reply(int status, std::string body) { return {status, kContentType, std::move(body)}; }

// Only "http://" or "https://" and exactly the host 127.0.0.1 or localhost;
// a port or path after the host is not looked at.
bool originAccepted(const std::string& origin) {
  if (origin.empty()) return true;
  if (origin.size() <= 6) return false;
  std::size_t hostStart = 0;
  if (origin.rfind("http://", 0) == 0) {
    hostStart = 7;
  } else if (origin.rfind("https://", 0) == 0) {
    hostStart = 8;
  } else {
    return false;
  }
  const std::size_t hostEnd = origin.find_first_of("/:", hostStart);
  const std::string host = origin.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
  return host == "127.0.0.1" || host == "localhost";
}

// 127.0.0.1, localhost or [::1], with this server's port.
bool hostAccepted(const std::string& host, int port) {
  const std::string suffix = ":" + std::to_string(port);
  for (const char* name : {"127.0.0.1", "localhost", "[::1]"}) {
    if (host == name + suffix) return true;
  }
  return false;
}

std::string headerValue(const ZrvLocalHttpServer::Request& request, const char* name) {
  for (const auto& [key, value] : request.headers) {
    if (strcasecmp(key.c_str(), name) == 0) return value;
  }
  return {};
}

}  // namespace

const char* const ZrvMcpServer::kFallbackInstructions =
    "Zorvane3D Editor MCP server. Call get_documentation(\"rules\") and get_documentation(\"schema\") before "
    "building; get_game_xml to read the game; apply_edits to change it; get_logs to verify.";

ZrvMcpServer::ZrvMcpServer(Zorvane3DEditor* editor, ZrvMcpPermissions* permissionStore)
    : tools(editor, logs), permissions(permissionStore) {}

bool ZrvMcpServer::start(int port) {
  dispatcher.reset();
  std::string instructions = AiKnowledgeBase::section("mcp");
  if (instructions.empty()) instructions = kFallbackInstructions;
  protocol.configure(
      kVersion, instructions, ZrvMcpTools::definitions(), ZrvMcpTools::resourceDefinitions(),
      [this](const std::string& name, const json& arguments) { return executeTool(name, arguments); },
      [](const std::string& uri) { return ZrvMcpTools::readResource(uri); });
  // The HTTP server would take 0 as "any free port", and a saved port
  // reaches here unchecked: such a port fails as a busy one would.
  refusedBind.clear();
  if (port < 1 || port > 65535) {
    httpServer.stop();
    refusedBind = "failed to bind http://127.0.0.1:" + std::to_string(port) + " (port already in use?)";
    return false;
  }
  ZrvLocalHttpServer::Options options;
  // Any local account can reach a loopback port: only the editor's own
  // user may drive it, and another's connection is closed before a byte of
  // it is read.
  options.peerCheck = ZrvLocalHttpServer::ownUserOnly();
  options.gate = [this](const ZrvLocalHttpServer::Request& request) { return screen(request); };
  options.allow = "POST";
  return httpServer.start(
      port, [this](const ZrvLocalHttpServer::Request& request) { return handleHttp(request); }, std::move(options));
}

std::string ZrvMcpServer::lastError() const { return refusedBind.empty() ? httpServer.lastError() : refusedBind; }

void ZrvMcpServer::stop() { httpServer.stop(); }

std::optional<ZrvLocalHttpServer::Response> ZrvMcpServer::screen(const ZrvLocalHttpServer::Request& request) {
  // A web page's script on another name (DNS rebinding) sends that name.
  if (!hostAccepted(request.host, request.localPort)) return reply(403, kForbiddenHost);
  if (!originAccepted(request.origin)) return reply(403, kForbiddenOrigin);
  return std::nullopt;
}

ZrvLocalHttpServer::Response ZrvMcpServer::handleHttp(const ZrvLocalHttpServer::Request& request) {
  try {
    // The gate's checks again, for a caller that comes without the HTTP
    // server's gate (the fuzzer). Bodies are never logged (they carry
    // passwords).
    if (std::optional<ZrvLocalHttpServer::Response> refusal = screen(request)) return std::move(*refusal);
    if (request.uri != "/mcp") return reply(404, kNotFound);
    if (request.method != "POST") return reply(405, kMethodNotAllowed);
    if (const std::string version = headerValue(request, "MCP-Protocol-Version");
        !version.empty() && !ZrvMcpProtocol::speaks(version)) {
      return reply(400, R"({"error":"unsupported MCP-Protocol-Version"})");
    }
    if (onRequest) onRequest();
    ZrvMcpProtocol::Reply answer = protocol.handleMessage(request.body);
    return reply(answer.status, std::move(answer.body));
  } catch (const std::exception& error) {
    ZrvLog::error("ZrvMcpServer::handleHttp", error.what());
  } catch (...) {
    ZrvLog::unknownError("ZrvMcpServer::handleHttp");
  }
  return reply(500, kServerFault);
}

json ZrvMcpServer::executeTool(const std::string& name, const json& arguments) {
  if (std::optional<json> refusal = checkPermission(name)) return *refusal;
  try {
    if (ZrvMcpTools::isThreadSafe(name)) return tools.call(name, arguments);
    // Decided here: the export that runs may hold the main thread for
    // minutes (its outside tools run there), and the job would only time
    // out behind it. The handler checks again when it runs.
    if (name == "export_game") {
      if (std::optional<json> busy = ZrvMcpTools::exportRunningRefusal()) return *busy;
    }
    if (name == "get_screenshot_burst") return runScreenshotBurst(arguments);
    if (name == "get_editor_ui" || name == "click_element" || name == "type_text") {
      return captureThenCall(name, arguments);
    }
    ZrvMainThreadDispatcher::Result result = dispatcher.postAndWait(
        [server = this, name, arguments] { return server->tools.call(name, arguments); }, jobLimitMs);
    return result.ok ? std::move(result.value) : ZrvMcpTools::errorResult(result.error);
  } catch (const std::exception& error) {
    return ZrvMcpTools::errorResult("Tool '" + name + "' failed: " + error.what());
  }
}

std::optional<json> ZrvMcpServer::checkPermission(const std::string& name) {
  McpPermission group = McpPermission::Run;
  if (!permissions || !ZrvMcpPermissions::toolPermission(name, group)) return std::nullopt;
  const std::string description = ZrvMcpPermissions::actionDescription(group);
  switch (permissions->state(group)) {
    case McpPermissionState::Approve:
      return std::nullopt;
    case McpPermissionState::Deny:
      return ZrvMcpTools::errorResult(name + " is blocked: permission to " + description +
                                      " is set to Deny in the editor (Settings > MCP Server). Ask the user to "
                                      "change it.");
    default:
      break;
  }
  switch (permissions->requestDecision(group, name)) {
    case McpPromptDecision::ApproveOnce:
    case McpPromptDecision::ApproveAlways:
      return std::nullopt;
    case McpPromptDecision::Deny:
      return ZrvMcpTools::errorResult(name + " was denied by the user.");
    default:
      return ZrvMcpTools::errorResult(name +
                                      " timed out waiting for the user to approve it (no response in the editor). "
                                      "Ask the user to allow '" +
                                      description + "' in Settings > MCP Server, then retry.");
  }
}

}  // namespace Zorvane3D
