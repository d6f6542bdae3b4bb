#pragma once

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
// close; a failure gives error, then close.
class MyWebSocketClient {
 public:
  using OpenCallback = std::function<void()>;
  using MessageCallback = std::function<void(const std::string& message, bool binary)>;
  using CloseCallback = std::function<void(std::int32_t code, const std::string& reason)>;
  using ErrorCallback = std::function<void(const std::string& error)>;

  MyWebSocketClient();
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
  // One pass that never waits.
  void poll();

 private:
  struct Callbacks;
  struct Connection;

  void queueFrame(std::uint8_t opcode, const void* data, std::uint64_t size);
  // Each returns false when the connection ended or a callback replaced it.
  bool progressConnect(const std::shared_ptr<Connection>& connection);
  bool receive(const std::shared_ptr<Connection>& connection, bool& ended);
  bool dispatchFrames(const std::shared_ptr<Connection>& connection);
  void fail(const std::shared_ptr<Connection>& connection, const std::string& error);
  void finish(const std::shared_ptr<Connection>& connection);

  std::shared_ptr<Callbacks> callbacks_;
  std::shared_ptr<Connection> connection_;
  bool connected_ = false;
};

}  // namespace Zorvane3D
