/*
 * Runs a scripted HTTP/1.1 server on loopback for tests. One acceptor thread polls the listening
 * socket and starts a worker thread per connection; the worker loops in serve(), which parses a
 * request, picks a reply through replyFor(), stores the request with record() and then writes,
 * delays, stalls or drops the answer. Scripts, recorded requests, open descriptors and the stop
 * flag are shared under `mutex_`, and `changed_` wakes the various waiters. Shutdown sets the flag
 * first, then unblocks sockets and waits, and finally joins the acceptor before the workers.
 */
#include "testing/StubHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cctype>
#include <stdexcept>
#include <string_view>
#include <strings.h>

namespace Zorvane3D::Testing {

namespace {

// Bounds how much readUntil() buffers while it still looks for the blank line that ends a request
// head.
constexpr std::size_t kMaxHeaderBytes = 1 << 20;

// Strips blanks from both ends and a carriage return from the right, but keeps inner spacing: "  a
// b \r" becomes "a  b". Text of blanks alone gives an empty string.
std::string trim(const std::string& text) {
  auto begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  auto end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// The size test comes first because strncasecmp compares just a.size() characters, which would
// otherwise let a longer `b` match on its prefix.
bool equalsNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

const char* reasonPhrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // A status outside the table still gets a phrase, so a test can script a code such as 418 and
    // the status line stays well formed.
    default: return "Status";
  }
}

}  // namespace

std::string StubRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (equalsNoCase(key, name)) return value;
  }
  // An absent header and one with an empty value look alike here; hasHeader() tells them apart.
  return {};
}

bool StubRequest::hasHeader(const std::string& name) const {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& entry) { return equalsNoCase(entry.first, name); });
}

StubReply StubReply::text(int status, std::string body) {
  StubReply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.headers = {{"Content-Type", "text/plain"}};
  return reply;
}

// The remaining fields keep their defaults and are not sent, since serve() leaves its loop before
// it builds a response.
StubReply StubReply::hang() {
  StubReply reply;
  reply.action = Action::Hang;
  return reply;
}

StubReply StubReply::close() {
  StubReply reply;
  reply.action = Action::Close;
  return reply;
}

// One accepted socket, plain or TLS, with buffered reads.
class StubHttpServer::Connection {
 public:
  // Does the TLS handshake in the constructor, so it blocks the worker thread and not the
  // acceptor. A failed handshake leaves `ok_` false, and serve() then skips its request loop.
  Connection(int fd, SSL_CTX* tls) : fd_(fd) {
    if (tls) {
      ssl_ = SSL_new(tls);
      SSL_set_fd(ssl_, fd);
      ok_ = SSL_accept(ssl_) == 1;
    }
  }
  // Frees the TLS state but leaves the descriptor open: serve() closes it later, after removing it
  // from `openFds_`. The TLS closing message is sent only when the handshake succeeded.
  ~Connection() {
    if (ssl_) {
      if (ok_) SSL_shutdown(ssl_);
      SSL_free(ssl_);
    }
  }

  bool ok() const { return ok_; }

  // Reads until the buffer holds `delimiter`; returns the text before it.
  std::optional<std::string> readUntil(const std::string& delimiter, std::size_t limit) {
    while (true) {
      // Searching the buffer before reading matters with keep-alive: one read may bring in the
      // head, the body and the start of the next request. Bytes after the delimiter stay in
      // `buffer_` for the next call, whichever read method that is.
      auto at = buffer_.find(delimiter);
      if (at != std::string::npos) {
        std::string head = buffer_.substr(0, at);
        buffer_.erase(0, at + delimiter.size());
        return head;
      }
      // The limit is checked between reads, so the buffer may pass it by up to one chunk of 16384
      // bytes before the read is given up.
      if (buffer_.size() > limit || !fill()) return std::nullopt;
    }
  }

  // Takes bytes left over by readUntil() first and reads from the socket just for the shortfall.
  // If the peer closes early the result is nullopt, not a shortened body.
  std::optional<std::string> readExactly(std::size_t count) {
    while (buffer_.size() < count) {
      if (!fill()) return std::nullopt;
    }
    std::string data = buffer_.substr(0, count);
    buffer_.erase(0, count);
    return data;
  }

  bool write(std::string_view data) {
    std::size_t sent = 0;
    // A send may accept part of the data, so the loop resumes at `sent` until the rest is out.
    while (sent < data.size()) {
      long n = ssl_ ? SSL_write(ssl_, data.data() + sent, static_cast<int>(data.size() - sent))
                    : ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  bool fill() {
    char chunk[16384];
    long n = ssl_ ? SSL_read(ssl_, chunk, sizeof chunk) : ::recv(fd_, chunk, sizeof chunk, 0);
    // Zero means the peer closed or the destructor shut the socket down, and a negative value is
    // an error; callers treat both as the end of the connection.
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  int fd_;
  SSL* ssl_ = nullptr;
  bool ok_ = true;
  std::string buffer_;
};

StubHttpServer::StubHttpServer() { start(); }

StubHttpServer::StubHttpServer(const TlsCredentials& tls) {
  tls_ = SSL_CTX_new(TLS_server_method());
  if (!tls_ || SSL_CTX_use_certificate_chain_file(tls_, tls.certificate.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(tls_, tls.privateKey.c_str(), SSL_FILETYPE_PEM) != 1) {
    if (tls_) SSL_CTX_free(tls_);
    throw std::runtime_error("stand-in server: cannot load the TLS certificate");
  }
  start();
}

void StubHttpServer::start() {
  // OpenSSL writes with write(): a client that hangs up mid-handshake must
  // not kill the test process.
  ::signal(SIGPIPE, SIG_IGN);
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port. getsockname() below overwrites `address` with the
  // real one, which is why `port_` is read after it.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listenFd_, 64) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe2(wakePipe_, O_CLOEXEC) != 0) {
    throw std::runtime_error("stand-in server: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  // The thread starts last, once the socket listens and the pipe exists, because acceptLoop() uses
  // both. Clients may connect as soon as the constructor returns.
  acceptor_ = std::thread([this] { acceptLoop(); });
}

StubHttpServer::~StubHttpServer() {
  {
    // The flag and the shutdowns share one lock with the acceptor's registration step. A
    // connection is therefore either in `openFds_` and shut down here, or it sees `stopping_` and
    // is closed at once.
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Unblocks workers waiting in a read; hanging replies wake on the flag.
    for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
  }
  changed_.notify_all();
  // The acceptor sleeps in poll() without a timeout and doesn't wait on `changed_`, so it needs
  // this byte in the pipe to wake up.
  char wake = 1;
  (void)!::write(wakePipe_[1], &wake, 1);
  // The acceptor appends to `workers_`, so it must have ended before the vector is walked. The TLS
  // context goes last, after the workers that use it.
  acceptor_.join();
  for (auto& worker : workers_) worker.join();
  ::close(listenFd_);
  ::close(wakePipe_[0]);
  ::close(wakePipe_[1]);
  if (tls_) SSL_CTX_free(tls_);
}

std::string StubHttpServer::baseUrl() const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

void StubHttpServer::reply(const std::string& method, const std::string& path, StubReply reply) {
  std::lock_guard lock(mutex_);
  routes_[{method, path}].push_back(std::move(reply));
}

void StubHttpServer::replaceReplies(const std::string& method, const std::string& path, StubReply reply) {
  std::lock_guard lock(mutex_);
  // Leaves a queue of one, which replyFor() never removes, so this reply repeats.
  routes_[{method, path}] = {std::move(reply)};
}

void StubHttpServer::setHandler(std::function<StubReply(const StubRequest&)> handler) {
  std::lock_guard lock(mutex_);
  // An empty function switches back to the body routes and queues, since replyFor() tests
  // `handler_` first. A call already running keeps its own copy of the old handler.
  handler_ = std::move(handler);
}

std::vector<StubRequest> StubHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t StubHttpServer::requestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

bool StubHttpServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // Returns true at once if the count is already reached and false if the timeout passes first.
  // Requests count once their body has been read, even when their reply hangs or is held.
  return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

std::size_t StubHttpServer::connectionCount() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

void StubHttpServer::releaseHeld() {
  {
    std::lock_guard lock(mutex_);
    // The flag is not reset, so a reply held after this call passes straight through.
    heldReleased_ = true;
  }
  changed_.notify_all();
}

bool StubHttpServer::stopping() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

void StubHttpServer::waitForStop() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopping_; });
}

void StubHttpServer::acceptLoop() {
  pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
  while (::poll(fds, 2, -1) >= 0 || errno == EINTR) {
    // The stop check precedes accept, so a wake-up that arrives together with a new client ends
    // the loop.
    if (fds[1].revents || stopping()) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    // Checked again under the lock, because the destructor may have started since the test above;
    // it would not shut down a descriptor added after its own pass.
    if (stopping_) {
      ::close(fd);
      return;
    }
    ++connections_;
    openFds_.insert(fd);
    workers_.emplace_back([this, fd] { serve(fd); });
  }
}

void StubHttpServer::serve(int fd) {
  try {
    Connection connection(fd, tls_);
    while (connection.ok() && !stopping()) {
      auto head = connection.readUntil("\r\n\r\n", kMaxHeaderBytes);
      if (!head) break;

      StubRequest request;
      auto lineEnd = head->find("\r\n");
      std::string requestLine = head->substr(0, lineEnd);
      auto firstSpace = requestLine.find(' ');
      auto secondSpace = requestLine.find(' ', firstSpace + 1);
      // Both spaces are needed to cut "GET /a?x=1 HTTP/1.1" into method "GET" and target "/a?x=1",
      // which then splits into path "/a" and query "x=1". Anything else ends the connection
      // without a reply.
      if (firstSpace == std::string::npos || secondSpace == std::string::npos) break;
      request.method = requestLine.substr(0, firstSpace);
      request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
      auto question = request.target.find('?');
      request.path = request.target.substr(0, question);
      if (question != std::string::npos) request.query = request.target.substr(question + 1);

      // Without a line break the head is a request line alone, so `at` starts at the end and no
      // headers are read.
      std::size_t at = lineEnd == std::string::npos ? head->size() : lineEnd + 2;
      while (at < head->size()) {
        auto end = head->find("\r\n", at);
        if (end == std::string::npos) end = head->size();
        std::string line = head->substr(at, end - at);
        auto colon = line.find(':');
        if (colon != std::string::npos) {
          request.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
        }
        at = end + 2;
      }

      // A client that sent this header may hold its body back until it sees the interim response,
      // so this must go out before the body is read.
      if (equalsNoCase(request.header("Expect"), "100-continue") &&
          !connection.write("HTTP/1.1 100 Continue\r\n\r\n")) {
        break;
      }
      bool bodyOk = true;
      if (equalsNoCase(request.header("Transfer-Encoding"), "chunked")) {
        while (true) {
          auto sizeLine = connection.readUntil("\r\n", 1024);
          if (!sizeLine) { bodyOk = false; break; }
          std::size_t size = std::stoul(*sizeLine, nullptr, 16);
          // The two extra bytes are the line break after the chunk data: a size line of "5" reads
          // 7 bytes and keeps 5. For the final chunk of size 0 they are the closing blank line. A
          // size that isn't a number makes stoul throw, which ends the connection.
          auto data = connection.readExactly(size + 2);
          if (!data) { bodyOk = false; break; }
          if (size == 0) break;
          request.body.append(*data, 0, size);
        }
      } else if (request.hasHeader("Content-Length")) {
        auto data = connection.readExactly(std::stoul(request.header("Content-Length")));
        if (!data) bodyOk = false;
        else request.body = std::move(*data);
      }
      if (!bodyOk) break;

      bool closeAfter = equalsNoCase(request.header("Connection"), "close");
      bool isHead = request.method == "HEAD";
      // The reply is chosen before the request is recorded. When waitForRequests() returns, the
      // reply is thus already fixed, and later changes to the script affect later requests only. A
      // handler doesn't yet find its current request in requests().
      StubReply reply = replyFor(request);
      record(std::move(request));

      if (reply.delay.count() > 0) {
        std::unique_lock lock(mutex_);
        // Waiting on the condition instead of sleeping lets the destructor cut a long delay short.
        changed_.wait_for(lock, reply.delay, [&] { return stopping_; });
      }
      if (reply.held) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || heldReleased_; });
      }
      if (reply.action == StubReply::Action::Hang) {
        waitForStop();
        break;
      }
      if (reply.action == StubReply::Action::Close) break;

      const std::uint64_t bodySize = reply.generatedBodyBytes > 0 ? reply.generatedBodyBytes : reply.body.size();
      // Without an announced length the client can tell the end of the body only from the
      // connection closing, so keep-alive is off.
      closeAfter = closeAfter || !reply.announceLength;
      std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
      // Starting as true suppresses the computed header. A Content-Length among the scripted
      // headers does the same, so a test can announce a length of its own.
      bool hasLength = !reply.announceLength;
      for (const auto& [name, value] : reply.headers) {
        hasLength = hasLength || equalsNoCase(name, "Content-Length");
        response += name + ": " + value + "\r\n";
      }
      if (!hasLength) response += "Content-Length: " + std::to_string(bodySize) + "\r\n";
      if (closeAfter) response += "Connection: close\r\n";
      response += "\r\n";
      if (!connection.write(response)) break;
      // HEAD gets the headers, including the length a body would have, but no body bytes.
      if (isHead) continue;
      // With a body of 100 bytes and a cut at 40, the head announces 100 and 40 are sent. A cut at
      // or beyond the body's size changes nothing.
      const std::uint64_t sent = std::min(bodySize, reply.cutAfterBytes.value_or(bodySize));
      if (reply.generatedBodyBytes == 0) {
        if (!connection.write(std::string_view(reply.body).substr(0, sent))) break;
      } else {
        constexpr std::size_t kSlice = 1 << 16;
        // The 26 spare bytes let a full slice start at any letter. The second slice begins at
        // offset 65536, and 65536 % 26 is 16, so it starts with 'q' and the pattern runs on
        // unbroken.
        std::string alphabet(kSlice + 26, '\0');
        for (std::size_t i = 0; i < alphabet.size(); ++i) alphabet[i] = static_cast<char>('a' + i % 26);
        std::uint64_t at = 0;
        while (at < sent && !stopping()) {
          const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(sent - at, kSlice));
          if (!connection.write(std::string_view(alphabet).substr(at % 26, size))) break;
          at += size;
        }
      }
      if (sent < bodySize && reply.stallAtCut) waitForStop();
      // After a cut the client still expects the missing bytes, so the connection can't carry
      // another response.
      if (sent < bodySize || closeAfter) break;
    }
  } catch (const std::exception&) {
    // A malformed request ends its connection; the test sees no reply.
  }
  // The descriptor is removed and closed under one lock. Otherwise the kernel could reuse its
  // number while it is still listed, and the destructor would shut down an unrelated socket.
  std::lock_guard lock(mutex_);
  openFds_.erase(fd);
  ::close(fd);
}

void StubHttpServer::replyToBody(const std::string& method, const std::string& path, const std::string& bodyPrefix,
                                 StubReply reply) {
  std::lock_guard lock(mutex_);
  bodyRoutes_.push_back({method, path, bodyPrefix, std::move(reply)});
}

StubReply StubHttpServer::replyFor(const StubRequest& request) {
  std::function<StubReply(const StubRequest&)> handler;
  {
    std::lock_guard lock(mutex_);
    if (!handler_) {
      // Body routes are tried in the order they were added and the first match wins, so a longer
      // prefix must be added before a shorter one that also fits.
      for (const BodyRoute& bodyRoute : bodyRoutes_) {
        if (bodyRoute.method == request.method && bodyRoute.path == request.path &&
            request.body.rfind(bodyRoute.bodyPrefix, 0) == 0) {
          return bodyRoute.reply;
        }
      }
      auto route = routes_.find({request.method, request.path});
      if (route == routes_.end() || route->second.empty()) return StubReply::text(404, "not found");
      StubReply next = route->second.front();
      // The last entry stays: a queue of 503 and 200 answers 503, then 200, then 200 again.
      if (route->second.size() > 1) route->second.erase(route->second.begin());
      return next;
    }
    handler = handler_;
  }
  // Runs on a copy outside the lock, so a handler may call methods of this server that lock
  // `mutex_`, and a slow one doesn't block other connections. Handlers can run on several worker
  // threads at once.
  return handler(request);
}

void StubHttpServer::record(StubRequest request) {
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
  }
  // Threads with different conditions wait on `changed_`, so waking just one could miss the test
  // in waitForRequests().
  changed_.notify_all();
}

}  // namespace Zorvane3D::Testing
