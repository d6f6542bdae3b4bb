#include "testing/LoopbackPorts.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace Zorvane3D::Testing {

namespace {

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Binding to port 0 lets the kernel choose; getsockname then overwrites the address with the port
// it chose. The result is 0 when the bind fails.
int boundPort(int fd) {
  sockaddr_in address = loopback(0);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

}  // namespace

ListeningPort::ListeningPort() : fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  port = boundPort(fd);
  // Listening must follow the bind, or the kernel would pick another port itself, on every
  // address.
  listen(fd, 1);
}

ListeningPort::~ListeningPort() { close(fd); }

RefusingPort::RefusingPort() : fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) { port = boundPort(fd); }

RefusingPort::~RefusingPort() { close(fd); }

std::string RefusingPort::url() const { return "http://127.0.0.1:" + std::to_string(port); }

int freeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int port = boundPort(fd);
  close(fd);
  return port;
}

int connectLoopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const sockaddr_in address = loopback(port);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int localPortOf(int fd) {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  return getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 ? ntohs(local.sin_port) : 0;
}

int tcpStateOf(int fd) {
  tcp_info info{};
  socklen_t length = sizeof info;
  return getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 ? info.tcpi_state : -1;
}

bool waitForTcpState(int fd, int state, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The state is tested before the deadline, so even a zero limit checks once.
  while (tcpStateOf(fd) != state) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::string readHttpReply(int fd, std::chrono::milliseconds limit) {
  std::string reply;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    // Waits at most 100 ms at a time so that the deadline is looked at again even when the peer
    // stays silent.
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(n));
    const std::size_t headEnd = reply.find("\r\n\r\n");
    const std::size_t lengthAt = reply.find("Content-Length: ");
    // The length counts only when found before the blank line, so body text cannot pass for it.
    // With "HTTP/1.1 200 OK" and "Content-Length: 5" as the whole head, headEnd is 34 and the
    // reply is complete at 34 + 4 + 5 = 43 bytes.
    if (headEnd != std::string::npos && lengthAt != std::string::npos && lengthAt < headEnd &&
        reply.size() >= headEnd + 4 + std::stoul(reply.substr(lengthAt + 16))) {
      break;
    }
  }
  return reply;
}

std::string sendAndShutdown(int port, const std::string& raw, std::chrono::milliseconds limit) {
  const int fd = connectLoopback(port);
  if (fd < 0) return {};
  for (std::size_t sent = 0; sent < raw.size();) {
    // send may take only part of the data, hence the loop; MSG_NOSIGNAL makes a closed peer an
    // error here instead of a SIGPIPE that ends the process.
    const ssize_t n = send(fd, raw.data() + sent, raw.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  // Closes only the sending direction: the server reads end of file, while its reply can still
  // come in.
  shutdown(fd, SHUT_WR);
  const std::string reply = readHttpReply(fd, limit);
  close(fd);
  return reply;
}

}  // namespace Zorvane3D::Testing
