#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace Zorvane3D::Testing {

// A WebSocket server on 127.0.0.1 that writes raw bytes, to show how the
// client meets a server that misbehaves. It takes one connection, answers
// the opening handshake (unless told to stay silent) and hands the socket
// to a script on its own thread; the connection closes when the script
// returns. Every wait gives up after its time limit or when the server is
// destroyed, so a test never hangs on it.
class WebSocketRawServer {
 public:
  enum class Handshake { Answer, Silent };

  // A frame from the client, unmasked.
  struct Frame {
    std::uint8_t opcode = 0;
    std::string payload;
    bool masked = false;
  };

  class Peer {
   public:
    // False when the client went away.
    bool send(std::string_view bytes);
    // The next frame, or nothing when none came within `limit`.
    std::optional<Frame> readFrame(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Reads frames until a close frame and returns its code (1005 when it
    // has none), or nothing when none came within `limit`.
    std::optional<int> readCloseCode(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Reads nothing until the server is destroyed or `limit` passes.
    void hold(std::chrono::milliseconds limit = std::chrono::seconds(30));
    // Ends the connection with a reset instead of an orderly close.
    void reset();

   private:
    friend class WebSocketRawServer;
    Peer(int fd, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {}
    bool waitReadable(std::chrono::steady_clock::time_point deadline);

    int fd_;
    const std::atomic<bool>& stopping_;
    std::string buffer_;
  };

  using Script = std::function<void(Peer& peer)>;

  explicit WebSocketRawServer(Script script, Handshake handshake = Handshake::Answer);
  ~WebSocketRawServer();
  WebSocketRawServer(const WebSocketRawServer&) = delete;
  WebSocketRawServer& operator=(const WebSocketRawServer&) = delete;

  std::string url(const char* scheme = "ws") const;
  // Waits for the script to return, so what it recorded can be read.
  void finish();

  // A frame as a server sends it: final unless `first` says otherwise,
  // unmasked, with the shortest length form.
  static std::string frame(std::uint8_t first, std::string_view payload);

 private:
  void serve(const Script& script, Handshake handshake);

  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace Zorvane3D::Testing
