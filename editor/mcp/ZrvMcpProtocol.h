#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace Zorvane3D {

// The Model Context Protocol message handler of the editor's MCP server: one
// JSON-RPC 2.0 body in, the HTTP status and body to send back out. It knows
// nothing of HTTP, threads or permissions; the server configures it and
// calls it for every accepted POST, one message at a time.
class ZrvMcpProtocol {
 public:
  struct ToolDefinition {
    std::string name;  // matched byte for byte by "tools/call"
    std::string description;
    nlohmann::json inputSchema;
  };

  struct ResourceDefinition {
    std::string uri;  // matched byte for byte by "resources/read"
    std::string name;
    std::string description;
    std::string mimeType;
  };

  // 200, or 202 with an empty body for a notification.
  struct Reply {
    int status = 200;
    std::string body;
  };

  using CallTool = std::function<nlohmann::json(const std::string& name, const nlohmann::json& arguments)>;
  // An empty text means the content is not available.
  using ReadResource = std::function<std::string(const std::string& uri)>;

  // The first is the server's own, answered to clients asking for another.
  static const std::vector<std::string> kSupportedProtocolVersions;
  static bool speaks(const std::string& version);

  void configure(const std::string& version, const std::string& instructions, std::vector<ToolDefinition> tools,
                 std::vector<ResourceDefinition> resources, CallTool callTool, ReadResource readResource);

  // Never throws: whatever the body holds, the reply is a JSON-RPC answer
  // (or the empty 202 of a notification).
  Reply handleMessage(const std::string& body) const;

  // The response object to a request whose id is not null.
  nlohmann::json handleRequest(const std::string& method, const nlohmann::json& params,
                               const nlohmann::json& id) const;

  nlohmann::json initializeResult(const nlohmann::json& params) const;
  nlohmann::json toolsListResult() const;
  nlohmann::json resourcesListResult() const;
  // Null when the URI is not listed or its text is empty.
  nlohmann::json resourceReadResult(const nlohmann::json& params) const;

 private:
  std::string serverVersion;
  std::string serverInstructions;
  std::vector<ToolDefinition> toolDefinitions;
  std::vector<ResourceDefinition> resourceDefinitions;
  CallTool callToolFunction;
  ReadResource readResourceFunction;
  std::string toolsListText;  // toolsListResult() as written
};

}  // namespace Zorvane3D
