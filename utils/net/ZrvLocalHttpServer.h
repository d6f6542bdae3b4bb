#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Zorvane3D {

// A small HTTP/1.1 server bound to 127.0.0.1 only, at a port its owner
// chooses. Every complete request goes to one handler, whose answer becomes
// the reply; the server itself routes nothing and checks no origin. The
// handler runs on the server's own threads, one request at a time.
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
    // The connection's two TCP ports, so a handler can find who owns the
    // client's end.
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
  // Runs on the connection's thread, outside the handler's turn.
  using Gate = std::function<std::optional<Response>(const Request&)>;

  // Bodies past this many bytes are refused with 413, unread.
  static constexpr std::size_t kMaxBodyBytes = 16u * 1024u * 1024u;

  ZrvLocalHttpServer();
  ~ZrvLocalHttpServer();
  ZrvLocalHttpServer(const ZrvLocalHttpServer&) = delete;
  ZrvLocalHttpServer& operator=(const ZrvLocalHttpServer&) = delete;

  // Listens at 127.0.0.1:port with `handler`; a running server is stopped
  // first. False, with lastError() set, when the port cannot be bound.
  // The handler must not throw, and start/stop must not be called from it.
  bool start(int port, Handler handler, Gate gate = {});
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
