/*
 * Turns the text of one JSON-RPC message into an HTTP status and a reply body. handleMessage
 * parses the body, sorts out malformed messages, notifications and client responses, and passes
 * the remaining requests to handleRequest, which checks the params before it picks a result
 * builder. configure has to run first: it stores the tools, resources and callbacks that the const
 * handlers read, and it prepares the tools list that is later sent as ready-made text. Errors
 * travel as JSON-RPC error objects under status 200, while a message that needs no answer gets 202
 * and an empty body.
 */
#include "editor/mcp/ZrvMcpProtocol.h"

#include "editor/mcp/McpJson.h"

#include <algorithm>

namespace Zorvane3D {

using nlohmann::json;

const std::vector<std::string> ZrvMcpProtocol::kSupportedProtocolVersions = {"2025-06-18", "2025-03-26",
                                                                             "2024-11-05"};

// Compares whole strings, with no ordering of dates: "2025-03-26" is found, but "2025-04-01" is
// not, although it lies between two listed versions.
bool ZrvMcpProtocol::speaks(const std::string& version) {
  const auto& versions = kSupportedProtocolVersions;
  return std::find(versions.begin(), versions.end(), version) != versions.end();
}

namespace {

constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
// Lies in the range JSON-RPC leaves to servers (-32099 to -32000), unlike the five codes above,
// which the standard defines itself.
constexpr int kResourceNotFound = -32002;

json rpcResult(const json& id, json result) {
  return json{{"id", id}, {"jsonrpc", "2.0"}, {"result", std::move(result)}};
}

json rpcError(const json& id, int code, const std::string& message) {
  return json{{"error", {{"code", code}, {"message", message}}}, {"id", id}, {"jsonrpc", "2.0"}};
}

// The member as text; absent counts as the empty text. The caller has
// checked that a present member is a string.
std::string textMember(const json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto member = object.find(key);
  return member == object.end() ? std::string() : member->get<std::string>();
}

// The message naming what is wrong with the params of a method that reads
// them, or the empty text when they can be read.
std::string paramsFault(const std::string& method, const json& params) {
  // Only three methods read a member of params, so only they can fail here: params of [1] stop
  // "tools/call" but not "ping". A missing member passes and later reads as empty text, which ends
  // as an unknown tool, a resource not found or the default version.
  const char* key = method == "initialize"       ? "protocolVersion"
                    : method == "tools/call"     ? "name"
                    : method == "resources/read" ? "uri"
                                                 : nullptr;
  if (key == nullptr) return {};
  if (!params.is_object()) return "Invalid params: params must be an object";
  const auto member = params.find(key);
  if (member != params.end() && !member->is_string()) {
    return std::string("Invalid params: ") + key + " must be a string";
  }
  return {};
}

ZrvMcpProtocol::Reply replyWith(const json& response) { return {200, McpJson::write(response)}; }

}  // namespace

// Replaces the whole setup, so it may be called again. handleMessage reads these members without a
// lock, so the two must not overlap.
void ZrvMcpProtocol::configure(const std::string& version, const std::string& instructions,
                               std::vector<ToolDefinition> tools, std::vector<ResourceDefinition> resources,
                               CallTool callTool, ReadResource readResource) {
  serverVersion = version;
  serverInstructions = instructions;
  toolDefinitions = std::move(tools);
  resourceDefinitions = std::move(resources);
  callToolFunction = std::move(callTool);
  readResourceFunction = std::move(readResource);
  // Has to follow the assignment of toolDefinitions, which toolsListResult reads; earlier, the
  // stored text would list the previous tools.
  toolsListText = McpJson::write(toolsListResult());
}

ZrvMcpProtocol::Reply ZrvMcpProtocol::handleMessage(const std::string& body) const {
  // Declared outside the try block so that the handlers at the end can still answer with the id of
  // the request that failed. It stays null until the message has been parsed and found to be an
  // object.
  json id;
  try {
    json message;
    switch (McpJson::parse(body, message)) {
      case McpJson::ParseStatus::syntax:
        return replyWith(rpcError(nullptr, kParseError, "Parse error: request body is not valid JSON"));
      case McpJson::ParseStatus::tooDeep:
        return replyWith(rpcError(nullptr, kInvalidRequest,
                                  "Invalid request: nested deeper than " + std::to_string(McpJson::kMaxDepth) +
                                      " levels"));
      case McpJson::ParseStatus::ok:
        break;
    }
    if (!message.is_object()) {
      return replyWith(rpcError(nullptr, kInvalidRequest, "Invalid request: expected a single JSON-RPC object"));
    }
    const auto idMember = message.find("id");
    if (idMember != message.end()) id = *idMember;
    const auto methodMember = message.find("method");
    if (methodMember != message.end() && !methodMember->is_string()) {
      return replyWith(rpcError(id, kInvalidRequest, "Invalid request: method must be a string"));
    }
    const std::string method = methodMember == message.end() ? std::string() : methodMember->get<std::string>();
    // A client's response (to a request this server never sends) is taken
    // as a notification is.
    if (methodMember == message.end() && (message.contains("result") || message.contains("error"))) return {202, {}};
    // Comes before the test for a null id, so {} and {"id":null} get an error with a null id
    // instead of being acknowledged as notifications.
    if (method.empty()) return replyWith(rpcError(id, kInvalidRequest, "Invalid request: missing method"));
    // A null id counts the same as an absent one. Leaving here, before any dispatch, means a
    // "tools/call" sent as a notification runs no tool.
    if (id.is_null()) return {202, {}};
    const auto paramsMember = message.find("params");
    // Absent params become an empty object and pass the later check; an explicit null stays null
    // and is refused by the methods that read params.
    const json params = paramsMember == message.end() ? json::object() : *paramsMember;
    if (method == "tools/list") {
      // The largest answer and the same every time: written once, at
      // configuration (members in name order: id, jsonrpc, result).
      return {200, "{\"id\":" + McpJson::write(id) + ",\"jsonrpc\":\"2.0\",\"result\":" + toolsListText + "}"};
    }
    return replyWith(handleRequest(method, params, id));
  } catch (const std::exception& error) {
    // Only memory exhaustion or a failing tool-call function gets here; the
    // server thread must go on serving.
    return replyWith(rpcError(id, kInternalError, std::string("Internal error: ") + error.what()));
  } catch (...) {
    return replyWith(rpcError(id, kInternalError, "Internal error"));
  }
}

json ZrvMcpProtocol::handleRequest(const std::string& method, const json& params, const json& id) const {
  // Must come first: textMember reads its member with get<std::string>, which throws on a number,
  // so {"name":7} would otherwise end as an internal error instead of invalid params.
  if (const std::string fault = paramsFault(method, params); !fault.empty()) {
    return rpcError(id, kInvalidParams, fault);
  }
  if (method == "initialize") return rpcResult(id, initializeResult(params));
  // handleMessage answers this method from toolsListText before it gets here, so this branch
  // serves direct callers. Both forms must keep the same content.
  if (method == "tools/list") return rpcResult(id, toolsListResult());
  if (method == "tools/call") {
    const std::string name = textMember(params, "name");
    const bool listed = std::any_of(toolDefinitions.begin(), toolDefinitions.end(),
                                    [&](const ToolDefinition& tool) { return tool.name == name; });
    // Checked before the callback runs, so callToolFunction receives only names that were passed
    // to configure.
    if (!listed) return rpcError(id, kInvalidParams, "Unknown tool: " + name);
    const auto arguments = params.find("arguments");
    return rpcResult(id, callToolFunction(name, arguments == params.end() ? json::object() : *arguments));
  }
  if (method == "resources/list") return rpcResult(id, resourcesListResult());
  if (method == "resources/read") {
    // A null result is the signal for "not found", which covers both an unlisted URI and a listed
    // one whose text is empty.
    json result = resourceReadResult(params);
    if (result.is_null()) return rpcError(id, kResourceNotFound, "Resource not found: " + textMember(params, "uri"));
    return rpcResult(id, std::move(result));
  }
  if (method == "prompts/list") return rpcResult(id, json{{"prompts", json::array()}});
  if (method == "ping") return rpcResult(id, json::object());
  return rpcError(id, kMethodNotFound, "Method not found: " + method);
}

json ZrvMcpProtocol::initializeResult(const json& params) const {
  const std::string requested = textMember(params, "protocolVersion");
  const auto& versions = kSupportedProtocolVersions;
  const bool supported = std::find(versions.begin(), versions.end(), requested) != versions.end();
  // An unsupported version is not an error: a request for "2099-01-01" is answered with
  // "2025-06-18", the front of the list, and so is one that names no version.
  return json{{"capabilities", {{"resources", json::object()}, {"tools", json::object()}}},
              {"instructions", serverInstructions},
              {"protocolVersion", supported ? requested : versions.front()},
              {"serverInfo", {{"name", "zorvane3d-editor"}, {"title", "Zorvane3D Editor"}, {"version", serverVersion}}}};
}

json ZrvMcpProtocol::toolsListResult() const {
  json tools = json::array();
  for (const ToolDefinition& tool : toolDefinitions) {
    tools.push_back({{"description", tool.description}, {"inputSchema", tool.inputSchema}, {"name", tool.name}});
  }
  return json{{"tools", std::move(tools)}};
}

json ZrvMcpProtocol::resourcesListResult() const {
  json resources = json::array();
  for (const ResourceDefinition& resource : resourceDefinitions) {
    resources.push_back({{"description", resource.description},
                         {"mimeType", resource.mimeType},
                         {"name", resource.name},
                         {"uri", resource.uri}});
  }
  return json{{"resources", std::move(resources)}};
}

json ZrvMcpProtocol::resourceReadResult(const json& params) const {
  const std::string uri = textMember(params, "uri");
  const auto resource = std::find_if(resourceDefinitions.begin(), resourceDefinitions.end(),
                                     [&](const ResourceDefinition& entry) { return entry.uri == uri; });
  // Unlisted URIs stop here, so readResourceFunction is asked only for resources that were passed
  // to configure.
  if (resource == resourceDefinitions.end()) return nullptr;
  std::string text = readResourceFunction(uri);
  if (text.empty()) return nullptr;
  return json{{"contents", json::array({{{"mimeType", resource->mimeType}, {"text", std::move(text)}, {"uri", uri}}})}};
}

}  // namespace Zorvane3D
