#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Zorvane3D {

// One WebSocket connection (ws or wss) to a server. The client has no
// thread: resolution, connecting, the handshakes, sending, receiving and
// every callback happen inside poll(), on the owner's thread. It does not
// reconnect and does not queue messages while disconnected.
//
// On one connection the callbacks come as: open, any number of messages,
// close; a failure gives error, then close. The close code is the server's
// (1005 when its close frame had none); 1006 when an open connection ended
// without a close frame; the code the client sent when it failed the
// connection (1002 protocol error, 1007 invalid UTF-8, 1008 send queue
// full, 1009 message too big); 0 when the connection never opened.
class MyWebSocketClient {
 public:
  using OpenCallback = std::function<void()>;
  using MessageCallback = std::function<void(const std::string& message, bool binary)>;
  using CloseCallback = std::function<void(std::int32_t code, const std::string& reason)>;
  using ErrorCallback = std::function<void(const std::string& error)>;

  // Limits that hold a connection to what its owner can afford, fixed when
  // the client is made.
  struct Options {
    // A larger message, all its fragments together, or a larger single
    // frame fails the connection with 1009.
    std::size_t maxMessageBytes = 16 * 1024 * 1024;
    std::size_t maxFrameBytes = 16 * 1024 * 1024;
    // From connect() to open: name resolution, TCP, TLS and the opening
    // handshake together.
    std::chrono::milliseconds openTimeout{10000};
    // Bytes waiting to be sent; a send() past it fails the connection with
    // 1008. Answers to pings never add up: an unsent pong is replaced.
    std::size_t maxQueuedBytes = 32 * 1024 * 1024;
  };

  MyWebSocketClient();
  explicit MyWebSocketClient(const Options& options);
  // Calls no callback; the connection is dropped.
  ~MyWebSocketClient();
  MyWebSocketClient(const MyWebSocketClient&) = delete;
  MyWebSocketClient& operator=(const MyWebSocketClient&) = delete;

  // Root certificates for wss: a PEM file, or empty for the system's bundle.
  static void setCaBundle(const std::string& pemFile);

  // Starts connecting and returns at once. An earlier connection is dropped
  // without reporting through the new callbacks. An empty URL gives no
  // callback at all.
  void connect(const std::string& url, OpenCallback onOpen, MessageCallback onMessage, CloseCallback onClose,
               ErrorCallback onError);
  // One text frame, only while open; otherwise dropped silently.
  void send(const std::string& text);
  // One binary frame, only while open; otherwise dropped silently.
  void sendBinary(const void* data, std::uint64_t size);
  // Sends a close frame (1000) after what is queued; the close callback
  // follows from a later poll once the server has answered or gone.
  void close();
  // One pass that never waits. Called from inside one of the client's own
  // callbacks, it only sends what is queued.
  void poll();
  // Writes what is queued, as far as the socket takes it now, while open;
  // reads nothing and calls no callback.
  void flushQueued();

  // Bytes of frames (and of the opening request) not yet taken by the socket.
  std::size_t queuedBytes() const;

 private:
  struct Callbacks;
  struct Connection;

  void queueFrame(std::uint8_t opcode, const void* data, std::uint64_t size);
  // Each returns false when the connection ended or a callback replaced it.
  bool progressConnect(const std::shared_ptr<Connection>& connection);
  bool flush(const std::shared_ptr<Connection>& connection);
  bool receive(const std::shared_ptr<Connection>& connection, bool& ended, bool& more);
  bool receiveHandshake(const std::shared_ptr<Connection>& connection, bool ended);
  bool dispatchFrames(const std::shared_ptr<Connection>& connection);
  bool takeFrame(const std::shared_ptr<Connection>& connection);
  bool takeClose(const std::shared_ptr<Connection>& connection);
  // Reports `error`, then the close with `code`. A code the protocol lets
  // an endpoint send goes to the server first, as far as the socket takes
  // it at once.
  void fail(const std::shared_ptr<Connection>& connection, const std::string& error, std::uint16_t code);
  void finish(const std::shared_ptr<Connection>& connection);

  Options options_;
  std::shared_ptr<Callbacks> callbacks_;
  std::shared_ptr<Connection> connection_;
  bool connected_ = false;
  // Callbacks of this client running now (a poll inside one only sends).
  int callbackDepth_ = 0;
};

}  // namespace Zorvane3D
