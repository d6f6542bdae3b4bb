#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include "testing/LoopbackPorts.h"
#include "utils/account/ApiConfig.h"
#include "utils/net/Base64.h"
#include "utils/net/UrlUtils.h"

#include <filesystem>
#include <optional>
#include <regex>
#include <string>

namespace Zorvane3D::Testing {

// The browser sign-in's ports are fixed, so tests that use them run one at
// a time, across test processes too.
class PortRangeLock {
 public:
  PortRangeLock() {
    const auto path = std::filesystem::temp_directory_path() / "zorvane3d-sign-in-ports.lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~PortRangeLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  PortRangeLock(const PortRangeLock&) = delete;
  PortRangeLock& operator=(const PortRangeLock&) = delete;

 private:
  int fd_ = -1;
};

struct Page {
  int status = 0;
  std::string body;
};

// A browser's request to the sign-in listener on `port`.
inline std::optional<Page> visit(int port, const std::string& target) {
  const int fd = connectLoopback(port);
  if (fd < 0) return std::nullopt;
  const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string reply;
  char buffer[4096];
  for (;;) {
    pollfd waiting{fd, POLLIN, 0};
    if (poll(&waiting, 1, 5000) <= 0) break;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  if (reply.size() < 12) return std::nullopt;
  return Page{std::stoi(reply.substr(9, 3)), reply.substr(reply.find("\r\n\r\n") + 4)};
}

// The return address a browser sign-in handed the service's page, read from
// the address it opened; empty for any other address.
inline std::string signInReturnAddress(const std::string& opened) {
  const std::string prefix = ApiConfig::getGoogleAuthUrl() + "&return=";
  if (opened.rfind(prefix, 0) != 0) return "";
  const auto bytes = base64_decode(UrlUtils::urlDecode(opened.substr(prefix.size())));
  return std::string(bytes.begin(), bytes.end());
}

// The listener's port in that return address, 0 when there is none.
inline int signInPort(const std::string& opened) {
  std::smatch match;
  const std::string address = signInReturnAddress(opened);
  return std::regex_search(address, match, std::regex("zrvport=(\\d+)")) ? std::stoi(match[1]) : 0;
}

// The attempt's state in that return address, empty when there is none.
inline std::string signInState(const std::string& opened) {
  std::smatch match;
  const std::string address = signInReturnAddress(opened);
  return std::regex_search(address, match, std::regex("state=([0-9a-f]{32})$")) ? match[1].str() : "";
}

}  // namespace Zorvane3D::Testing
