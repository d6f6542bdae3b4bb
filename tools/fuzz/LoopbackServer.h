#pragma once

#include <functional>
#include <thread>

namespace Zorvane3D::Fuzz {

// A TCP server on 127.0.0.1 (a free port) that hands each connection, one
// at a time, to the handler on its own thread, then closes it. Stand-in
// peers of network clients are built on it.
class LoopbackServer {
 public:
  using Handler = std::function<void(int fd)>;

  explicit LoopbackServer(Handler handler);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }

  // Writes everything; false when the peer went away.
  static bool sendAll(int fd, const char* data, std::size_t size);
  // Shuts the sending side and reads until the peer closes, so closing
  // never resets the connection under data the peer has yet to read.
  static void finish(int fd);

 private:
  void serve();

  Handler handler_;
  int listenFd_ = -1;
  int port_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace Zorvane3D::Fuzz
