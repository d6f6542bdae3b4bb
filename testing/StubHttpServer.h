#pragma once

#include "testing/TestCertificateAuthority.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

namespace Zorvane3D::Testing {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One request as the stand-in received it: headers in arrival order with
// their original spelling, the body exactly as sent (chunked bodies decoded).
struct StubRequest {
  std::string method;
  std::string target;  // as on the request line: path and query
  std::string path;
  std::string query;   // after '?', without it
  HeaderList headers;
  std::string body;

  // The first header of that name, compared without case; empty if absent.
  std::string header(const std::string& name) const;
  bool hasHeader(const std::string& name) const;
};

// What the stand-in does with a request.
struct StubReply {
  enum class Action {
    Respond,  // send the status, headers and body
    Hang,     // accept the request and never answer (until the server stops)
    Close,    // close the connection without answering
  };

  int status = 200;
  HeaderList headers;
  std::string body;
  std::chrono::milliseconds delay{0};  // wait before answering
  // Answered only once the test calls releaseHeld() (or the server stops):
  // a reply that must come after something the test does, however long
  // that takes on a loaded machine.
  bool held = false;
  Action action = Action::Respond;
  // Instead of `body`: this many bytes of a repeating alphabet, made while
  // they are sent, so a test can serve a body larger than it wants to hold.
  std::uint64_t generatedBodyBytes = 0;
  // Closes the connection once this many body bytes are out; the head
  // still announces the whole body.
  std::optional<std::uint64_t> cutAfterBytes;
  // With cutAfterBytes: the connection stays open, silent, until the server stops.
  bool stallAtCut = false;
  // Without a Content-Length header the body ends when the connection does.
  bool announceLength = true;

  static StubReply text(int status, std::string body);
  static StubReply hang();
  static StubReply close();
};

// A scripted HTTP/1.1 (or HTTPS) server on 127.0.0.1 at an ephemeral port,
// for tests of network clients. It records every request, answers from
// per-route reply queues (the last reply of a queue repeats; unknown routes
// get 404) or from a handler, and supports keep-alive, chunked request
// bodies and "Expect: 100-continue". It listens from construction to
// destruction.
class StubHttpServer {
 public:
  // Plain HTTP.
  StubHttpServer();
  // HTTPS with the given certificate, e.g. TestCertificateAuthority's.
  explicit StubHttpServer(const TlsCredentials& tls);
  ~StubHttpServer();
  StubHttpServer(const StubHttpServer&) = delete;
  StubHttpServer& operator=(const StubHttpServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>", no trailing slash.
  std::string baseUrl() const;

  // Queues a reply for requests with this method and path (query ignored).
  void reply(const std::string& method, const std::string& path, StubReply reply);
  // Drops the route's queued replies: this one answers from now on.
  void replaceReplies(const std::string& method, const std::string& path, StubReply reply);
  // Answers the route's requests whose body starts with `bodyPrefix` with
  // `reply`, every time and ahead of the route's queue: requests a program
  // makes on its own (catalogue lists) then leave the queue to the ones the
  // test is about.
  void replyToBody(const std::string& method, const std::string& path, const std::string& bodyPrefix,
                   StubReply reply);
  // Lets every held reply go, and those held later at once.
  void releaseHeld();
  // Answers every request with the handler instead of the queues.
  void setHandler(std::function<StubReply(const StubRequest&)> handler);

  std::vector<StubRequest> requests() const;
  std::size_t requestCount() const;
  // Waits until at least `count` requests have arrived.
  bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
  // Connections accepted so far.
  std::size_t connectionCount() const;

 private:
  class Connection;
  void start();
  void acceptLoop();
  void serve(int fd);
  StubReply replyFor(const StubRequest& request);
  void record(StubRequest request);
  bool stopping() const;
  void waitForStop();

  SSL_CTX* tls_ = nullptr;
  int listenFd_ = -1;
  int wakePipe_[2] = {-1, -1};
  int port_ = 0;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  bool heldReleased_ = false;
  std::map<std::pair<std::string, std::string>, std::vector<StubReply>> routes_;
  std::function<StubReply(const StubRequest&)> handler_;
  struct BodyRoute {
    std::string method;
    std::string path;
    std::string bodyPrefix;
    StubReply reply;
  };
  std::vector<BodyRoute> bodyRoutes_;
  std::vector<StubRequest> requests_;
  std::size_t connections_ = 0;
  std::set<int> openFds_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace Zorvane3D::Testing
