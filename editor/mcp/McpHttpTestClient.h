// Raw HTTP to a local MCP endpoint, as the bridge speaks it, for the MCP
// tests.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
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

inline int connectLoopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Sends `raw` on `fd` and reads one reply by its Content-Length.
inline std::optional<McpHttpReply> exchangeOn(int fd, const std::string& raw) {
  send(fd, raw.data(), raw.size(), MSG_NOSIGNAL);
  std::string reply;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(n));
    const std::size_t headEnd = reply.find("\r\n\r\n");
    const std::size_t lengthAt = reply.find("Content-Length: ");
    if (headEnd != std::string::npos && lengthAt != std::string::npos && lengthAt < headEnd &&
        reply.size() >= headEnd + 4 + std::stoul(reply.substr(lengthAt + 16))) {
      break;
    }
  }
  const std::size_t headEnd = reply.find("\r\n\r\n");
  if (reply.rfind("HTTP/1.1 ", 0) != 0 || headEnd == std::string::npos) return std::nullopt;
  return McpHttpReply{std::stoi(reply.substr(9, 3)), reply.substr(headEnd + 4)};
}

// One request on a connection of its own, as the bridge sends it.
inline std::optional<McpHttpReply> mcpRequest(int port, const std::string& body, const std::string& method = "POST",
                                              const std::string& target = "/mcp",
                                              const std::string& extraHeaders = "") {
  const int fd = connectLoopback(port);
  if (fd < 0) return std::nullopt;
  const std::string raw = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                          extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  std::optional<McpHttpReply> reply = exchangeOn(fd, raw);
  close(fd);
  return reply;
}

// A port nothing listens on right now.
inline int freeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

}  // namespace Zorvane3D::Testing
