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

// A service that is down: a loopback port bound, without SO_REUSEADDR, and
// never listening, for the object's life. A connection to it is refused,
// and no other socket can take the port meanwhile, as one a test's server
// (or another program's) would take from freeLoopbackPort, which is only
// free at the moment it is asked.
struct RefusingPort {
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  // "http://127.0.0.1:<port>".
  std::string url() const;
  int fd = -1;
  int port = 0;
};

// A loopback port nothing listens on right now, for a server to start on;
// anything may take it after. A service that must stay down is a
// RefusingPort.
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
