/*
 * Plays the server's side of one WebSocket connection for tests, on plain sockets and a thread of
 * its own. The constructor binds a loopback port and starts the thread; serve() waits for the
 * client, answers its handshake and runs the script with a Peer that reads and writes on the
 * connection. The two threads share stopping_, which the waiting loops look at between short
 * steps. A test that reads what its script recorded must call finish() first, because only the
 * join makes that data complete.
 */
#include "utils/net/WebSocketRawServer.h"

#include "utils/net/WebSocketHandshake.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace Zorvane3D::Testing {

namespace {

// Bounds the wait for a client, so finish() returns even when none ever connects.
constexpr auto kAcceptLimit = std::chrono::seconds(15);
// The longest single poll or sleep, and so about how late a waiting loop notices stopping_.
constexpr int kWaitStepMs = 20;

}  // namespace

// Also true on a hang-up or a socket error, which poll reports unasked; the recv that follows
// finds out which it was.
bool WebSocketRawServer::Peer::waitReadable(std::chrono::steady_clock::time_point deadline) {
  while (!stopping_ && std::chrono::steady_clock::now() < deadline) {
    pollfd waiting{fd_, POLLIN, 0};
    if (::poll(&waiting, 1, kWaitStepMs) > 0) return true;
  }
  return false;
}

bool WebSocketRawServer::Peer::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise SIGPIPE and
    // end the test process. A partial send is normal, so the loop goes on with the rest.
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Tries to cut a frame from buffer_ before it reads the socket, so frames that arrived together
// come out one per call. The result is also empty when the client closes or recv fails.
std::optional<WebSocketRawServer::Frame> WebSocketRawServer::Peer::readFrame(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (buffer_.size() >= 2) {
      const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(buffer_[i]); };
      const bool masked = (byte(1) & 0x80) != 0;
      const std::uint8_t shortLength = byte(1) & 0x7F;
      // A masked payload of 200 bytes has 0xFE as its second byte: the mask bit plus 126. Two
      // length bytes follow, 0x00 0xC8, and the header is 2 + 2 + 4 = 8 bytes long.
      const std::size_t lengthBytes = shortLength == 126 ? 2 : shortLength == 127 ? 8 : 0;
      const std::size_t header = 2 + lengthBytes + (masked ? 4 : 0);
      if (buffer_.size() >= header) {
        std::uint64_t length = lengthBytes == 0 ? shortLength : 0;
        for (std::size_t i = 0; i < lengthBytes; ++i) length = (length << 8) | byte(2 + i);
        // Subtracting from the buffer's size, instead of adding header and length, keeps a huge
        // 64-bit length from wrapping round.
        if (buffer_.size() - header >= length) {
          Frame frame{static_cast<std::uint8_t>(byte(0) & 0x0F), buffer_.substr(header, length), masked};
          for (std::size_t i = 0; masked && i < frame.payload.size(); ++i) {
            // The four mask bytes are the last of the header, hence header - 4.
            frame.payload[i] = static_cast<char>(frame.payload[i] ^ buffer_[header - 4 + i % 4]);
          }
          buffer_.erase(0, header + length);
          return frame;
        }
      }
    }
    if (!waitReadable(deadline)) return std::nullopt;
    char chunk[65536];
    const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
    if (got <= 0) return std::nullopt;
    buffer_.append(chunk, static_cast<std::size_t>(got));
  }
}

std::optional<int> WebSocketRawServer::Peer::readCloseCode(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    // Passes on only the time that is left, so frames skipped on the way do not extend the limit.
    const auto frame = readFrame(left);
    if (!frame) return std::nullopt;
    if (frame->opcode != 0x8) continue;
    if (frame->payload.size() < 2) return 1005;
    // High byte first: 0x03 0xE8 gives 3 * 256 + 232 = 1000. The casts keep a byte such as 0xE8
    // from turning negative where char is signed.
    return (static_cast<std::uint8_t>(frame->payload[0]) << 8) | static_cast<std::uint8_t>(frame->payload[1]);
  }
}

void WebSocketRawServer::Peer::hold(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!stopping_ && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kWaitStepMs));
  }
}

void WebSocketRawServer::Peer::reset() {
  // Lingering for zero seconds makes close() drop unsent data and send a reset. Nothing happens
  // until serve() closes the socket after the script.
  const linger abort{1, 0};
  setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

WebSocketRawServer::WebSocketRawServer(Script script, Handshake handshake) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  // The port is left at 0, so the kernel picks a free one, which getsockname then reports.
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listenFd_, 1) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return;  // port_ stays 0: the client's connection is refused and the test says so
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this, script = std::move(script), handshake] { serve(script, handshake); });
}

// stopping_ must be set before the join, or a script in hold() would run to its limit. The
// listening socket is closed last because the thread polls it.
WebSocketRawServer::~WebSocketRawServer() {
  stopping_ = true;
  finish();
  if (listenFd_ >= 0) ::close(listenFd_);
}

// Leaves stopping_ alone, so the script runs to its own end; a second call does nothing.
void WebSocketRawServer::finish() {
  if (thread_.joinable()) thread_.join();
}

std::string WebSocketRawServer::url(const char* scheme) const {
  return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + "/";
}

std::string WebSocketRawServer::frame(std::uint8_t first, std::string_view payload) {
  std::string bytes(1, static_cast<char>(first));
  // 125 bytes fit the short form; 200 are written as 126, 0x00, 0xC8; 65536 need 127 and eight
  // bytes. The mask bit stays clear.
  if (payload.size() < 126) {
    bytes += static_cast<char>(payload.size());
  } else if (payload.size() <= 0xFFFF) {
    bytes += static_cast<char>(126);
    bytes += static_cast<char>(payload.size() >> 8);
    bytes += static_cast<char>(payload.size() & 0xFF);
  } else {
    bytes += static_cast<char>(127);
    for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>((payload.size() >> shift) & 0xFF);
  }
  return bytes.append(payload);
}

void WebSocketRawServer::serve(const Script& script, Handshake handshake) {
  const auto deadline = std::chrono::steady_clock::now() + kAcceptLimit;
  int fd = -1;
  while (fd < 0 && !stopping_ && std::chrono::steady_clock::now() < deadline) {
    pollfd waiting{listenFd_, POLLIN, 0};
    if (::poll(&waiting, 1, kWaitStepMs) > 0) fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
  }
  if (fd < 0) return;
  Peer peer(fd, stopping_);
  // The client gets a TCP connection but no reply, which lets a test reach its handshake time-out.
  if (handshake == Handshake::Silent) {
    peer.hold();
    ::close(fd);
    return;
  }
  std::string request;
  const auto handshakeDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (request.find("\r\n\r\n") == std::string::npos && peer.waitReadable(handshakeDeadline)) {
    char chunk[4096];
    const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) break;
    request.append(chunk, static_cast<std::size_t>(got));
  }
  const std::string field = "Sec-WebSocket-Key: ";
  const auto at = request.find(field);
  // Without a complete request that holds a key, the connection closes unanswered and the script
  // never runs.
  if (request.find("\r\n\r\n") != std::string::npos && at != std::string::npos) {
    const auto start = at + field.size();
    const std::string key = request.substr(start, request.find("\r\n", start) - start);
    peer.send("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
              "Sec-WebSocket-Accept: " + WebSocketHandshake::acceptFor(key) + "\r\n\r\n");
    script(peer);
  }
  ::close(fd);
}

}  // namespace Zorvane3D::Testing
