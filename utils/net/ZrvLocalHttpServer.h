#pragma once

#include "utils/net/TcpEndpoint.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Zorvane3D {

// A small HTTP/1.1 server bound to 127.0.0.1 only, at a port its owner
// chooses. Every complete request goes to one handler, whose answer becomes
// the reply; the server itself routes nothing and checks no origin.
//
// Any local account can reach a loopback port, so a connection costs the
// server only what its caps allow: one network thread accepts, reads and
// writes every connection without blocking, and holds per connection at
// most the head (request line and headers) and then the body, each under
// its cap, each within a total time. An optional peer check screens a
// connection when it is accepted, before any of its bytes is read (both
// owners let only their own user in: ownUserOnly). The handler runs on
// a thread of its own, one request at a time in arrival order, so a slow or
// silent connection never holds the one that is being served.
class ZrvLocalHttpServer {
 public:
  struct Request {
    std::string method;
    std::string uri;     // the path as sent, without the query
    std::string query;   // after '?', undecoded; empty when there is none
    std::string origin;  // the Origin header; empty when absent
    std::string body;
    std::string host;  // the Host header; empty when absent
    // Every header as sent, for what the fields above do not carry.
    std::vector<std::pair<std::string, std::string>> headers;
    // The connection's two TCP ports (the Host header must name this
    // server's). Who holds the client's end is the peer check's to judge,
    // by the whole address pair.
    int remotePort = 0;
    int localPort = 0;
  };

  struct Response {
    int status = 200;
    std::string contentType;
    std::string body;
  };

  using Handler = std::function<Response(const Request&)>;
  // Sees each request once its headers are in and before its body is read
  // (the body is empty): an answer refuses the request with it, the body
  // unread and the connection closed; nothing lets it go on to the handler.
  // Runs on the network thread: it must be quick.
  using Gate = std::function<std::optional<Response>(const Request&)>;
  // Screens a connection as it is accepted, by its two ends as the accept
  // gave them (the client's address and port, this server's address and
  // port): false closes it at once (after a bare 403 status), before any
  // byte of it is read. Runs on the network thread.
  using PeerCheck = std::function<bool(const TcpEndpoint& client, const TcpEndpoint& server)>;

  // The peer check of a server for one user: the connection's client end,
  // the socket with exactly its addresses and ports, open or half-closed (a
  // client may send its request and shut its sending side before the
  // connection is accepted), must have been made by the account this
  // process runs as (its effective user when ownUserOnly is called). What is
  // compared is the user the kernel recorded when that socket was made, the
  // account of the process that made it: a socket its maker hands to
  // another process (over a Unix socket, or across fork and exec) keeps that
  // account, and so does a maker that changes its user afterwards. Any
  // local account can reach a loopback port, from any address of 127/8;
  // another's connection costs one look at the kernel's socket table.
  static PeerCheck ownUserOnly();

  // Bodies past this many bytes are refused with 413, unread.
  static constexpr std::size_t kMaxBodyBytes = 16u * 1024u * 1024u;
  // The request line and headers together; past it, 431.
  static constexpr std::size_t kMaxHeadBytes = 64u * 1024u;

  // What one connection may make the server hold, and for how long.
  struct Limits {
    std::size_t maxHeadBytes = kMaxHeadBytes;
    std::size_t maxBodyBytes = kMaxBodyBytes;
    // From the connection's start (or the first byte of a later request)
    // to the end of the head; past it, 408 and the connection closes.
    std::chrono::milliseconds headTime{5000};
    // From the end of the head to the end of the body, however steadily it
    // comes; past it, 408 and the connection closes.
    std::chrono::milliseconds bodyTime{10000};
    // A kept-alive connection with no new request is closed after this.
    std::chrono::milliseconds idleTime{1000};
    // A body or a reply that makes no progress for this long ends its
    // connection.
    std::chrono::milliseconds stallTime{5000};
    // Requests served on one connection before it is closed.
    int requestsPerConnection = 5;
    // Connections held at once; more wait in the listen queue.
    int maxConnections = 128;
  };

  struct Options {
    Gate gate;
    PeerCheck peerCheck;
    Limits limits;
    // The methods the server's targets take ("POST"), named by the Allow
    // header of every 405 it sends; empty says none is.
    std::string allow;
  };

  ZrvLocalHttpServer();
  ~ZrvLocalHttpServer();
  ZrvLocalHttpServer(const ZrvLocalHttpServer&) = delete;
  ZrvLocalHttpServer& operator=(const ZrvLocalHttpServer&) = delete;

  // Listens at 127.0.0.1:port with `handler`; a running server is stopped
  // first. False, with lastError() set, when the port cannot be bound.
  // The handler must not throw, and start/stop must not be called from it.
  bool start(int port, Handler handler);
  bool start(int port, Handler handler, Options options);
  // Closes the listener and every connection and joins the threads.
  void stop();

  bool isRunning() const;
  const std::string& lastError() const { return error_; }
  int port() const { return port_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string error_;
  int port_ = 0;
};

}  // namespace Zorvane3D
