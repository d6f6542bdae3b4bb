#include "utils/net/ZrvLocalHttpServer.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <sys/socket.h>

namespace Zorvane3D {

namespace {

constexpr const char* kLoopback = "127.0.0.1";
// Idle keep-alive connections are dropped soon, so stop() never waits long
// on a browser that keeps its connection open.
constexpr time_t kKeepAliveSeconds = 1;

// Only SO_REUSEADDR: a second server (of this process or another program)
// must fail to bind a port that is already listening, as the sign-in's port
// walk relies on. SO_REUSEPORT would let both bind.
void loopbackSocketOptions(socket_t sock) {
  int yes = 1;
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

ZrvLocalHttpServer::Request toRequest(const httplib::Request& in, bool withBody) {
  ZrvLocalHttpServer::Request out;
  out.method = in.method;
  const std::size_t question = in.target.find('?');
  out.uri = in.target.substr(0, question);
  if (question != std::string::npos) {
    out.query = in.target.substr(question + 1);
  }
  out.origin = in.get_header_value("Origin");
  out.host = in.get_header_value("Host");
  out.headers.assign(in.headers.begin(), in.headers.end());
  if (withBody) out.body = in.body;
  out.remotePort = in.remote_port;
  out.localPort = in.local_port;
  return out;
}

}  // namespace

struct ZrvLocalHttpServer::Impl {
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  std::atomic<bool> running{false};
  std::atomic<bool> listenEnded{false};
  Handler handler;
  Gate gate;
  // Requests reach the handler one at a time, in arrival order.
  std::mutex handlerMutex;

  void serve(const httplib::Request& in, httplib::Response& out) {
    Response reply;
    {
      std::lock_guard lock(handlerMutex);
      reply = handler(toRequest(in, true));
    }
    out.status = reply.status;
    out.set_header("X-Content-Type-Options", "nosniff");
    out.set_content(reply.body, reply.contentType.c_str());
  }
};

ZrvLocalHttpServer::ZrvLocalHttpServer() : impl_(std::make_unique<Impl>()) {}

ZrvLocalHttpServer::~ZrvLocalHttpServer() { stop(); }

bool ZrvLocalHttpServer::isRunning() const { return impl_->running.load(); }

bool ZrvLocalHttpServer::start(int port, Handler handler, Gate gate) {
  if (impl_->thread.joinable()) {
    stop();
  }
  error_.clear();
  impl_->handler = std::move(handler);
  impl_->gate = std::move(gate);

  auto server = std::make_unique<httplib::Server>();
  server->set_socket_options(loopbackSocketOptions);
  server->set_keep_alive_timeout(kKeepAliveSeconds);
  server->set_payload_max_length(kMaxBodyBytes);
  // Runs before httplib reads the body.
  server->set_pre_routing_handler([impl = impl_.get()](const httplib::Request& in, httplib::Response& out) {
    if (impl->gate) {
      if (std::optional<Response> refusal = impl->gate(toRequest(in, false))) {
        out.status = refusal->status;
        out.set_header("X-Content-Type-Options", "nosniff");
        out.set_header("Connection", "close");
        out.set_content(refusal->body, refusal->contentType.c_str());
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    // httplib parses multipart bodies into parts and leaves the body empty;
    // the handler is owed the raw bytes, and it never sees the content type,
    // so the header is dropped before httplib reads the body.
    if (in.is_multipart_form_data()) {
      const_cast<httplib::Request&>(in).headers.erase("Content-Type");
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  const auto serve = [impl = impl_.get()](const httplib::Request& in, httplib::Response& out) { impl->serve(in, out); };
  server->Get(".*", serve);
  server->Post(".*", serve);
  server->Put(".*", serve);
  server->Patch(".*", serve);
  server->Delete(".*", serve);
  server->Options(".*", serve);

  const std::string address = "http://127.0.0.1:" + std::to_string(port);
  int bound = port;
  if (port == 0) {
    bound = server->bind_to_any_port(kLoopback);
  } else if (!server->bind_to_port(kLoopback, port)) {
    bound = -1;
  }
  if (bound <= 0) {
    error_ = "failed to bind " + address + " (port already in use?)";
    return false;
  }

  impl_->server = std::move(server);
  impl_->listenEnded = false;
  port_ = bound;
  impl_->running = true;
  impl_->thread = std::thread([impl = impl_.get()] {
    impl->server->listen_after_bind();
    impl->listenEnded = true;
  });
  // httplib ignores a stop() that comes before its loop has begun; wait for
  // the loop so that an early stop() cannot leave it running.
  while (!impl_->server->is_running() && !impl_->listenEnded) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void ZrvLocalHttpServer::stop() {
  if (!impl_->thread.joinable()) {
    return;
  }
  impl_->running = false;
  impl_->server->stop();
  impl_->thread.join();
  impl_->server.reset();
  port_ = 0;
}

}  // namespace Zorvane3D
