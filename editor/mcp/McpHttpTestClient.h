// Raw HTTP to a local MCP endpoint, as the bridge speaks it, for the MCP
// tests and the round-trip benchmark.
#pragma once

#include "testing/LoopbackPorts.h"

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

namespace Zorvane3D::Testing {

// One HTTP reply: status and body.
struct McpHttpReply {
  int status = 0;
  std::string body;
};

// One request on a connection of its own, as the bridge sends it.
inline std::optional<McpHttpReply> mcpRequest(int port, const std::string& body, const std::string& method = "POST",
                                              const std::string& target = "/mcp",
                                              const std::string& extraHeaders = "",
                                              const char* hostHeader = nullptr) {
  const int fd = connectLoopback(port);
  if (fd < 0) return std::nullopt;
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  const std::string raw = method + " " + target + " HTTP/1.1\r\n" + (hostHeader ? hostHeader : host) +
                          "Connection: close\r\n" + extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  send(fd, raw.data(), raw.size(), MSG_NOSIGNAL);
  const std::string reply = readHttpReply(fd, std::chrono::seconds(30));
  close(fd);
  const std::size_t headEnd = reply.find("\r\n\r\n");
  if (reply.rfind("HTTP/1.1 ", 0) != 0 || headEnd == std::string::npos) return std::nullopt;
  return McpHttpReply{std::stoi(reply.substr(9, 3)), reply.substr(headEnd + 4)};
}

}  // namespace Zorvane3D::Testing
