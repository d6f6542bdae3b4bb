#pragma once

#include <chrono>
#include <string>

namespace Zorvane3D::Testing {

// A socket listening on an ephemeral loopback port, as another program
// holding it would ("port in use").
struct ListeningPort {
  ListeningPort();
  ~ListeningPort();
  ListeningPort(const ListeningPort&) = delete;
  ListeningPort& operator=(const ListeningPort&) = delete;
  int fd = -1;
  int port = 0;
};

// A loopback port nothing listens on right now.
int freeLoopbackPort();

// A TCP connection to 127.0.0.1:port; -1 when refused.
int connectLoopback(int port);

// The local port of a socket; 0 when it has none.
int localPortOf(int fd);

// The TCP state of a socket (TCP_ESTABLISHED, TCP_CLOSE_WAIT...); -1 when
// it cannot be read.
int tcpStateOf(int fd);

// Waits up to `limit` for `fd` to be in TCP `state`, as a client's end is
// in TCP_CLOSE_WAIT once the server has closed its own.
bool waitForTcpState(int fd, int state, std::chrono::milliseconds limit);

// Reads an HTTP reply on `fd` until the peer closes, its Content-Length is
// complete or `limit` passes; what arrived, raw.
std::string readHttpReply(int fd, std::chrono::milliseconds limit);

// Sends `raw` on a new connection to 127.0.0.1:port and shuts the sending
// side at once, as a client does that has said all it will; then reads the
// reply as readHttpReply does. Empty when the connection was refused.
std::string sendAndShutdown(int port, const std::string& raw, std::chrono::milliseconds limit);

}  // namespace Zorvane3D::Testing
