#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

struct addrinfo;

namespace Zorvane3D {

struct WebSocketUrl;

// The byte stream under a WebSocket connection: name resolution, a TCP
// connection and, for wss, TLS with a verified certificate chain and host
// name. Every call returns at once; the owner calls advance() until the
// stream is ready, then reads and writes what the socket takes.
class WebSocketTransport {
 public:
  enum class Progress { Pending, Ready, Failed };
  enum class Io { Ok, Ended, Failed };

  WebSocketTransport();
  ~WebSocketTransport();
  WebSocketTransport(const WebSocketTransport&) = delete;
  WebSocketTransport& operator=(const WebSocketTransport&) = delete;

  // Root certificates for wss: a PEM file, or empty for the system's bundle.
  static void setCaBundle(const std::string& pemFile);

  void begin(const WebSocketUrl& url);
  Progress advance();

  // Appends what has arrived, at most `limit` bytes. Ended means the peer
  // closed the stream in order.
  Io read(std::string& in, std::size_t limit);
  // Writes from the front of `out` and erases what was written.
  Io write(std::string& out);

  const std::string& error() const { return error_; }
  // What the transport is doing while not yet ready, for time-out messages.
  std::string step() const;

 private:
  struct Lookup;
  struct Tls;
  enum class Stage { Resolving, Connecting, TlsHandshake, Ready, Failed };

  Progress fail(std::string error);
  Progress resolve();
  Progress connectNext();
  Progress awaitConnect();
  Progress startTls();
  Progress handshake();
  void closeSocket();

  Stage stage_ = Stage::Failed;
  bool tlsWanted_ = false;
  std::string host_;
  int port_ = 0;
  std::unique_ptr<Lookup> lookup_;
  std::chrono::steady_clock::time_point lookupDeadline_{};
  addrinfo* addresses_ = nullptr;
  addrinfo* nextAddress_ = nullptr;
  int fd_ = -1;
  std::string lastConnectError_;
  std::unique_ptr<Tls> tls_;
  std::string error_;
};

}  // namespace Zorvane3D
