#pragma once

#include <optional>
#include <string>

// The MCP stdio bridge: each newline-delimited JSON-RPC message read from
// standard input is posted to the editor's MCP endpoint on 127.0.0.1, and
// the reply body is written back as one line. When the editor cannot be
// reached, requests are answered with a JSON-RPC error instead.
namespace Zorvane3D::McpBridge {

constexpr int kDefaultPort = 49222;
constexpr const char* kUnreachableMessage =
    "Zorvane3D Editor is not running or MCP is disabled in Settings > MCP Server.";
constexpr const char* kParseErrorMessage = "Parse error: the line is not JSON";

// The editor's port: the last "--port N" of the arguments, replaced by the
// environment variable's value when that is a positive number. Values that
// are not a TCP port (outside 1-65535) are ignored.
int resolvePort(int argc, const char* const* argv, const char* environmentValue);

// The JSON text of a request's id ("null" for an array or object id), or
// nothing for a notification, a reply or a line that is not one JSON-RPC
// message.
std::optional<std::string> requestId(const std::string& line);

// {"jsonrpc":"2.0","id":<id>,"error":{"code":code,"message":message}}
std::string errorResponse(const std::string& idJson, int code, const std::string& message);

// Posts one line to POST /mcp and returns the reply body, or nothing when no
// complete reply arrived.
std::optional<std::string> postLine(int port, const std::string& line);

// The bridge's main loop over standard input; returns the exit code.
int run(int port);

}  // namespace Zorvane3D::McpBridge
