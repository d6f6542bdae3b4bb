/*
 * Accepts loopback connections on one thread, which runs the handler and closes the socket before
 * accepting the next. The constructor returns with the socket already listening, so a client may
 * connect at once. The destructor stops the thread through stopping_ and a connection to its own
 * port.
 */
#include "tools/fuzz/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>

namespace Zorvane3D::Fuzz {

namespace {

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return address;
}

}  // namespace

LoopbackServer::LoopbackServer(Handler handler) : handler_(std::move(handler)) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopback(0);
  socklen_t size = sizeof address;
  if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listenFd_, 8) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (listenFd_ >= 0) ::close(listenFd_);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  // Binding to port 0 let the kernel choose; getsockname wrote its choice into address.
  port_ = ntohs(address.sin_port);
  // Started last, because serve() reads listenFd_ at once.
  thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
  // Set before connecting, so the woken thread finds it true.
  std::atomic_ref(stopping_).store(true);
  // A connection of our own wakes the blocked accept.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = loopback(port_);
  ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::close(fd);
  // Waits for a handler still running; the listening socket must stay open until serve() has left
  // it.
  thread_.join();
  ::close(listenFd_);
}

void LoopbackServer::serve() {
  for (;;) {
    const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    // Checked before the handler, which therefore never sees the waking connection.
    if (std::atomic_ref(stopping_).load()) {
      if (client >= 0) ::close(client);
      return;
    }
    if (client < 0) continue;
    handler_(client);
    ::close(client);
  }
}

bool LoopbackServer::sendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would end
    // the process.
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

void LoopbackServer::finish(int fd) {
  ::shutdown(fd, SHUT_WR);
  char buffer[4096];
  while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
  }
}

}  // namespace Zorvane3D::Fuzz
