#include "utils/net/ZrvLocalHttpServer.h"

#include "utils/net/HttpReplyText.h"
#include "utils/net/HttpRequestReader.h"
#include "utils/net/ZrvSocketOwner.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Zorvane3D {

namespace {

using Clock = std::chrono::steady_clock;

// A reply to HEAD is the head alone.
std::string replyText(const ZrvLocalHttpServer::Response& response, bool withBody,
                      const HttpReplyText::Persistence& persistence, const std::string& allow) {
  std::string text = HttpReplyText::head(response, persistence, allow);
  if (withBody) text += response.body;
  return text;
}

}  // namespace

struct ZrvLocalHttpServer::Impl {
  // Bytes looked at per read; the head is taken from a peek, so nothing past
  // it leaves the socket before the head is screened.
  static constexpr std::size_t kReadChunk = 64 * 1024;
  // Reads of one connection per wake-up, so one fast sender cannot keep the
  // thread from the others.
  static constexpr int kReadsPerWake = 16;
  // Connections accepted per wake-up, for the same reason.
  static constexpr int kAcceptsPerWake = 64;
  // How long replies already made may take to leave at stop.
  static constexpr std::chrono::milliseconds kFlushTime{1000};
  static constexpr const char* kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

  struct Connection {
    explicit Connection(HttpRequestReader::Limits limits) : reader(limits) {}

    enum class Phase { reading, handling, writing };

    int fd = -1;
    int clientPort = 0;
    HttpRequestReader reader;
    Phase phase = Phase::reading;
    // Waiting for a first request rather than a later one on a kept-alive
    // connection.
    bool first = true;
    int served = 0;
    // What is left to send: an interim "100 Continue", then the reply.
    std::string out;
    std::size_t sent = 0;
    bool closeAfterReply = false;
    bool headOnly = false;
    // When the current stage must be over: the head's or the body's total
    // time, or sooner for a body or reply that stalls.
    Clock::time_point deadline;
    // The end of the body's total time.
    Clock::time_point bodyEnd;
  };


  struct Job {
    std::uint64_t connection;
    Request request;
  };
  struct Done {
    std::uint64_t connection;
    Response response;
  };

  Handler handler;
  Options options;
  int listenFd = -1;
  int wakeFd = -1;
  int port = 0;
  std::atomic<bool> running{false};
  std::thread network;
  std::thread worker;

  // Between the network thread and the handler's thread.
  std::mutex mutex;
  std::condition_variable jobReady;
  std::deque<Job> jobs;
  std::deque<Done> done;
  bool stopping = false;

  // The network thread's own.
  std::map<std::uint64_t, Connection> connections;
  std::uint64_t nextId = 1;
  std::vector<char> scratch = std::vector<char>(kReadChunk);
  Clock::time_point acceptPausedUntil{};

  HttpRequestReader::Limits readerLimits() const {
    return {options.limits.maxHeadBytes, options.limits.maxBodyBytes};
  }

  void wake() {
    const std::uint64_t one = 1;
    (void)!::write(wakeFd, &one, sizeof one);
  }

  void runWorker() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex);
        jobReady.wait(lock, [this] { return stopping || !jobs.empty(); });
        if (stopping) return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      Response response = handler(job.request);
      {
        std::lock_guard lock(mutex);
        done.push_back({job.connection, std::move(response)});
      }
      wake();
    }
  }

  void runNetwork() {
    std::vector<pollfd> polled;
    std::vector<std::uint64_t> ids;
    while (running) {
      polled.clear();
      ids.clear();
      polled.push_back({wakeFd, POLLIN, 0});
      const bool accepting = static_cast<int>(connections.size()) < options.limits.maxConnections &&
                             Clock::now() >= acceptPausedUntil;
      if (accepting) polled.push_back({listenFd, POLLIN, 0});
      Clock::time_point next = Clock::now() + std::chrono::seconds(1);
      for (auto& [id, connection] : connections) {
        short events = 0;
        if (connection.phase == Connection::Phase::reading) events |= POLLIN;
        if (connection.sent < connection.out.size()) events |= POLLOUT;
        // A connection whose request is with the handler is not watched:
        // poll would report its hang-up at once, again and again.
        polled.push_back({events ? connection.fd : -1, events, 0});
        ids.push_back(id);
        if (connection.phase != Connection::Phase::handling) next = std::min(next, connection.deadline);
      }
      if (!accepting && Clock::now() < acceptPausedUntil) next = std::min(next, acceptPausedUntil);
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
      if (::poll(polled.data(), polled.size(), static_cast<int>(std::max<long long>(wait, 0))) < 0 && errno != EINTR) {
        break;
      }
      if (!running) break;
      if (polled[0].revents) takeReplies();
      const std::size_t first = accepting ? 2 : 1;
      if (accepting && polled[1].revents) acceptSome();
      for (std::size_t i = first; i < polled.size(); ++i) {
        if (!polled[i].revents) continue;
        const auto found = connections.find(ids[i - first]);
        if (found == connections.end()) continue;
        if (polled[i].revents & POLLOUT) write(found->first, found->second);
        if (connections.count(ids[i - first]) && (polled[i].revents & (POLLIN | POLLHUP | POLLERR))) {
          read(found->first, found->second);
        }
      }
      expire();
    }
    flush();
  }

  // At stop: the replies already made (the handler's last one among them)
  // still go out, for a moment.
  void flush() {
    takeReplies();
    const Clock::time_point end = Clock::now() + kFlushTime;
    std::vector<pollfd> polled;
    std::vector<std::uint64_t> ids;
    while (Clock::now() < end) {
      polled.clear();
      ids.clear();
      for (auto& [id, connection] : connections) {
        if (connection.sent == connection.out.size()) continue;
        polled.push_back({connection.fd, POLLOUT, 0});
        ids.push_back(id);
      }
      if (polled.empty()) return;
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
      if (::poll(polled.data(), polled.size(), static_cast<int>(std::max<long long>(wait, 0))) < 0 && errno != EINTR) {
        return;
      }
      for (std::size_t i = 0; i < polled.size(); ++i) {
        const auto found = connections.find(ids[i]);
        if (polled[i].revents && found != connections.end()) write(found->first, found->second);
      }
    }
  }

  void acceptSome() {
    for (int i = 0; i < kAcceptsPerWake && static_cast<int>(connections.size()) < options.limits.maxConnections; ++i) {
      sockaddr_storage peer{};
      socklen_t length = sizeof peer;
      const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        // Out of descriptors: the listener stays readable, so wait a
        // little rather than spin.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          acceptPausedUntil = Clock::now() + std::chrono::milliseconds(100);
        }
        return;
      }
      const std::optional<TcpEndpoint> client = TcpEndpoint::of(peer);
      if (options.peerCheck && !admitted(fd, client)) {
        const std::string refusal = HttpReplyText::head({403, "", ""}, {}, options.allow);
        (void)!::send(fd, refusal.data(), refusal.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(fd);
        continue;
      }
      const std::uint64_t id = nextId++;
      Connection& connection = connections.emplace(id, Connection(readerLimits())).first->second;
      connection.fd = fd;
      connection.clientPort = client ? client->port : 0;
      connection.deadline = Clock::now() + options.limits.headTime;
    }
  }

  // The peer check sees the whole address pair, the accept's peer and the
  // socket's own end: any address of 127/8 reaches 127.0.0.1, so a
  // connection from 127.0.0.2 may carry the client port of another's
  // connection from 127.0.0.1. A pair that cannot be read is refused.
  bool admitted(int fd, const std::optional<TcpEndpoint>& client) const {
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (!client || ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return false;
    const std::optional<TcpEndpoint> server = TcpEndpoint::of(local);
    return server && options.peerCheck(*client, *server);
  }

  void close(std::uint64_t id) {
    const auto found = connections.find(id);
    if (found == connections.end()) return;
    ::close(found->second.fd);
    connections.erase(found);
  }

  void read(std::uint64_t id, Connection& connection) {
    for (int round = 0; round < kReadsPerWake && connection.phase == Connection::Phase::reading; ++round) {
      const ssize_t peeked = ::recv(connection.fd, scratch.data(), scratch.size(), MSG_PEEK);
      if (peeked < 0 && errno == EINTR) continue;
      if (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (peeked <= 0) return close(id);
      const bool wasStarted = connection.reader.started();
      const std::size_t taken = connection.reader.take({scratch.data(), static_cast<std::size_t>(peeked)});
      if (taken > 0 && ::recv(connection.fd, scratch.data(), taken, 0) != static_cast<ssize_t>(taken)) return close(id);
      if (!wasStarted && connection.reader.started() && !connection.first) {
        connection.deadline = Clock::now() + options.limits.headTime;
      }
      if (connection.reader.stage() == HttpRequestReader::Stage::headRead) screen(id, connection);
      if (!connections.count(id)) return;
      switch (connection.reader.stage()) {
        case HttpRequestReader::Stage::body:
          if (taken > 0) connection.deadline = bodyDeadline(connection);
          break;
        case HttpRequestReader::Stage::complete:
          return dispatch(id, connection);
        case HttpRequestReader::Stage::failed:
          return refuse(id, connection, {connection.reader.failure(), "", ""});
        default:
          break;
      }
      if (taken == 0 && connection.reader.stage() == HttpRequestReader::Stage::head) return;
    }
  }

  // The head is in: the owner's gate, then the body's cap, then the body.
  void screen(std::uint64_t id, Connection& connection) {
    if (options.gate) {
      Request head = connection.reader.request();
      head.remotePort = connection.clientPort;
      head.localPort = port;
      if (std::optional<Response> refusal = options.gate(head)) return refuse(id, connection, *refusal);
    }
    connection.reader.beginBody();
    if (connection.reader.stage() == HttpRequestReader::Stage::body) {
      connection.bodyEnd = Clock::now() + options.limits.bodyTime;
      connection.deadline = bodyDeadline(connection);
      if (connection.reader.expectsContinue()) send(id, connection, kContinue);
    }
  }

  // A body that keeps coming still ends within its total time.
  Clock::time_point bodyDeadline(const Connection& connection) const {
    return std::min(Clock::now() + options.limits.stallTime, connection.bodyEnd);
  }

  void dispatch(std::uint64_t id, Connection& connection) {
    connection.closeAfterReply =
        !connection.reader.keepAlive() || connection.served + 1 >= options.limits.requestsPerConnection;
    Request request = connection.reader.takeRequest();
    connection.headOnly = request.method == "HEAD";
    request.remotePort = connection.clientPort;
    request.localPort = port;
    connection.phase = Connection::Phase::handling;
    {
      std::lock_guard lock(mutex);
      jobs.push_back({id, std::move(request)});
    }
    jobReady.notify_one();
  }

  // Answers and closes, whatever of the request is still unread.
  void refuse(std::uint64_t id, Connection& connection, const Response& response) {
    connection.closeAfterReply = true;
    connection.phase = Connection::Phase::writing;
    connection.deadline = Clock::now() + options.limits.stallTime;
    send(id, connection, replyText(response, connection.reader.request().method != "HEAD", {}, options.allow));
  }

  void takeReplies() {
    std::uint64_t count = 0;
    (void)!::read(wakeFd, &count, sizeof count);
    std::deque<Done> replies;
    {
      std::lock_guard lock(mutex);
      replies.swap(done);
    }
    for (Done& reply : replies) {
      const auto found = connections.find(reply.connection);
      if (found == connections.end()) continue;
      Connection& connection = found->second;
      HttpReplyText::Persistence persistence;
      if (!connection.closeAfterReply) {
        persistence.keepAlive = true;
        persistence.idleSeconds =
            static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(options.limits.idleTime).count());
        persistence.requestsLeft = options.limits.requestsPerConnection - connection.served - 1;
      }
      connection.phase = Connection::Phase::writing;
      connection.deadline = Clock::now() + options.limits.stallTime;
      send(found->first, connection, replyText(reply.response, !connection.headOnly, persistence, options.allow));
    }
  }

  void send(std::uint64_t id, Connection& connection, std::string_view bytes) {
    connection.out.erase(0, connection.sent);
    connection.sent = 0;
    connection.out.append(bytes);
    write(id, connection);
  }

  void write(std::uint64_t id, Connection& connection) {
    while (connection.sent < connection.out.size()) {
      const ssize_t n = ::send(connection.fd, connection.out.data() + connection.sent,
                               connection.out.size() - connection.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (n <= 0) return close(id);
      connection.sent += static_cast<std::size_t>(n);
      if (connection.phase != Connection::Phase::handling) {
        connection.deadline = Clock::now() + options.limits.stallTime;
      }
    }
    connection.out.clear();
    connection.sent = 0;
    if (connection.phase != Connection::Phase::writing) return;
    if (connection.closeAfterReply) return close(id);
    ++connection.served;
    connection.first = false;
    connection.phase = Connection::Phase::reading;
    connection.deadline = Clock::now() + options.limits.idleTime;
  }

  // A connection past its time: one in the middle of a request hears so.
  void expire() {
    const Clock::time_point now = Clock::now();
    std::vector<std::uint64_t> late;
    for (auto& [id, connection] : connections) {
      if (connection.phase != Connection::Phase::handling && now >= connection.deadline) late.push_back(id);
    }
    for (const std::uint64_t id : late) {
      Connection& connection = connections.at(id);
      if (connection.phase == Connection::Phase::reading && connection.reader.started()) {
        refuse(id, connection, {408, "", ""});
      } else {
        close(id);
      }
    }
  }

  void closeAll() {
    for (auto& [id, connection] : connections) ::close(connection.fd);
    connections.clear();
    if (listenFd >= 0) ::close(listenFd);
    if (wakeFd >= 0) ::close(wakeFd);
    listenFd = wakeFd = -1;
    jobs.clear();
    done.clear();
  }
};

ZrvLocalHttpServer::ZrvLocalHttpServer() : impl_(std::make_unique<Impl>()) {}

ZrvLocalHttpServer::~ZrvLocalHttpServer() { stop(); }

bool ZrvLocalHttpServer::isRunning() const { return impl_->running.load(); }

ZrvLocalHttpServer::PeerCheck ZrvLocalHttpServer::ownUserOnly() {
  return [user = ::geteuid()](const TcpEndpoint& client, const TcpEndpoint& server) {
    const std::optional<uid_t> owner = ZrvSocketOwner::lookup(client, server);
    return owner && *owner == user;
  };
}

bool ZrvLocalHttpServer::start(int port, Handler handler) { return start(port, std::move(handler), Options{}); }

bool ZrvLocalHttpServer::start(int port, Handler handler, Options options) {
  if (impl_->network.joinable()) stop();
  error_.clear();
  impl_->handler = std::move(handler);
  impl_->options = std::move(options);
  const std::string failure = "failed to bind http://127.0.0.1:" + std::to_string(port) + " (port already in use?)";

  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  // Only SO_REUSEADDR: a second server (of this process or another program)
  // must fail to bind a port that is already listening, as the sign-in's
  // port walk relies on. SO_REUSEPORT would let both bind.
  int yes = 1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || port < 0 || port > 65535 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, SOMAXCONN) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) ::close(fd);
    error_ = failure;
    return false;
  }
  const int wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd < 0) {
    ::close(fd);
    error_ = failure;
    return false;
  }

  impl_->listenFd = fd;
  impl_->wakeFd = wakeFd;
  impl_->port = port_ = ntohs(address.sin_port);
  impl_->stopping = false;
  impl_->running = true;
  impl_->worker = std::thread([impl = impl_.get()] { impl->runWorker(); });
  impl_->network = std::thread([impl = impl_.get()] { impl->runNetwork(); });
  return true;
}

void ZrvLocalHttpServer::stop() {
  if (!impl_->network.joinable()) return;
  // A handler that is running is waited for, and its reply is sent; the
  // requests waiting behind it are dropped.
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
    impl_->jobs.clear();
  }
  impl_->jobReady.notify_all();
  impl_->worker.join();
  impl_->running = false;
  impl_->wake();
  impl_->network.join();
  impl_->closeAll();
  port_ = 0;
}

}  // namespace Zorvane3D
