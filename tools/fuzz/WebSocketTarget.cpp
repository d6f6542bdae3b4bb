// What a WebSocket client reads from a server: the reply to its opening
// handshake, then frames, arriving in pieces of any size. An input starting
// with "HTTP/" holds the reply head first; any other input is frames only.
// The frames are read twice: by the frame reader directly, whole and in
// pieces, and by the real client from a stand-in server on 127.0.0.1.
#include "tools/fuzz/FuzzRegistry.h"
#include "tools/fuzz/LoopbackServer.h"
#include "utils/net/MyWebSocketClient.h"
#include "utils/net/Utf8Validator.h"
#include "utils/net/WebSocketFrame.h"
#include "utils/net/WebSocketHandshake.h"

#include <sys/socket.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace Zorvane3D::Fuzz {

namespace {

// The key of RFC 6455's example; its accept value is
// "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=".
constexpr const char* kKey = "dGhlIHNhbXBsZSBub25jZQ==";
// Small, so the too-large path is reached by short inputs.
constexpr std::uint64_t kMaxPayload = 1024;

struct Parsed {
  std::vector<WebSocketFrame> frames;
  bool invalid = false;
  bool tooLarge = false;
};

// The client's reading loop: bytes are appended as they arrive and every
// complete frame at the front is taken off.
Parsed readFrames(std::string_view bytes, const std::vector<std::size_t>& pieces) {
  Parsed parsed;
  std::string buffer;
  std::size_t at = 0;
  for (std::size_t piece = 0; at < bytes.size(); ++piece) {
    const std::size_t size = piece < pieces.size() ? pieces[piece] : bytes.size() - at;
    buffer.append(bytes.substr(at, size));
    at += std::min(size, bytes.size() - at);
    for (;;) {
      WebSocketFrame frame;
      const auto reading = WebSocketFrame::parse(buffer, kMaxPayload, frame);
      if (reading.outcome == WebSocketFrame::Parse::TooLarge) {
        parsed.tooLarge = true;
        return parsed;
      }
      if (reading.outcome == WebSocketFrame::Parse::Incomplete) break;
      if (reading.outcome == WebSocketFrame::Parse::Invalid) {
        if (reading.problem.empty()) throw FuzzFailure("a frame was refused without a reason");
        parsed.invalid = true;
        return parsed;
      }
      const std::size_t consumed = reading.consumed;
      if (consumed == 0 || consumed > buffer.size()) throw FuzzFailure("a frame consumed a wrong number of bytes");
      if ((buffer[1] & 0x80) != 0) throw FuzzFailure("a masked frame from the server was accepted");
      if ((buffer[0] & 0x70) != 0) throw FuzzFailure("a frame with reserved bits was accepted");
      if (!WebSocketFrame::isControl(frame.opcode) && frame.payload.size() > kMaxPayload) {
        throw FuzzFailure("a data frame passed the payload limit");
      }
      if (WebSocketFrame::isControl(frame.opcode) && (frame.payload.size() > 125 || !frame.fin)) {
        throw FuzzFailure("a control frame was accepted that is too long or fragmented");
      }
      buffer.erase(0, consumed);
      parsed.frames.push_back(std::move(frame));
    }
  }
  return parsed;
}

// Piece sizes drawn from the input itself, so a run repeats.
std::vector<std::size_t> pieceSizes(std::string_view bytes) {
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  for (const char c : bytes) state = (state ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  std::vector<std::size_t> sizes;
  for (std::size_t total = 0; total < bytes.size();) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const std::size_t size = 1 + state % 17;
    sizes.push_back(size);
    total += size;
  }
  return sizes;
}

bool sameFrames(const Parsed& a, const Parsed& b) {
  if (a.invalid != b.invalid || a.tooLarge != b.tooLarge || a.frames.size() != b.frames.size()) return false;
  for (std::size_t i = 0; i < a.frames.size(); ++i) {
    const auto& x = a.frames[i];
    const auto& y = b.frames[i];
    if (x.fin != y.fin || x.opcode != y.opcode || x.payload != y.payload) return false;
  }
  return true;
}

// The server's side: completes the client's handshake with the right
// accept value, then sends the frames and closes.
class StandInServer {
 public:
  void willSend(std::string frames) {
    std::lock_guard lock(mutex);
    nextFrames = std::move(frames);
  }

  int port() const { return server.port(); }

 private:
  void answer(int fd) {
    std::lock_guard lock(mutex);
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string field = "Sec-WebSocket-Key: ";
    const auto at = request.find(field);
    if (at == std::string::npos) return;
    const std::string key = request.substr(at + field.size(), request.find("\r\n", at) - at - field.size());
    const std::string reply = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Accept: " + WebSocketHandshake::acceptFor(key) + "\r\n\r\n" + nextFrames;
    LoopbackServer::sendAll(fd, reply.data(), reply.size());
    LoopbackServer::finish(fd);
  }

  std::mutex mutex;
  std::string nextFrames;
  LoopbackServer server{[this](int fd) { answer(fd); }};
};

// The client's callbacks must come as: open, messages, close; or error,
// then close; and nothing after the close. Text messages are valid UTF-8,
// and an open connection closes with a code that says how it ended: the
// server's, 1005, or after an error 1006 or the code the client sent.
void runClient(StandInServer& server, std::string_view frames) {
  server.willSend(std::string(frames));
  MyWebSocketClient::Options options;
  options.maxFrameBytes = kMaxPayload;
  options.maxMessageBytes = 3 * kMaxPayload;
  MyWebSocketClient client(options);
  bool opened = false;
  bool failed = false;
  bool closed = false;
  std::string problem;
  const auto report = [&](std::string text) {
    if (problem.empty()) problem = std::move(text);
  };
  const auto after = [&](const char* what) {
    if (closed) report(std::string(what) + " after the close callback");
  };
  client.connect(
      "ws://127.0.0.1:" + std::to_string(server.port()) + "/",
      [&] {
        after("open");
        opened = true;
      },
      [&](const std::string& message, bool binary) {
        after("a message");
        if (message.size() > frames.size()) report("a message longer than what the server sent");
        if (message.size() > options.maxMessageBytes) report("a message over the limit");
        if (!binary && !Utf8Validator::isValid(message)) report("a text message that is not UTF-8");
      },
      [&](std::int32_t code, const std::string&) {
        after("a second close");
        closed = true;
        const bool ours = code == 1002 || code == 1006 || code == 1007 || code == 1009;
        if (opened && failed && !ours) report("an error followed by close code " + std::to_string(code));
        if (opened && !failed && (code < 1000 || code == 1006 || code == 1004 || code == 1015 || code >= 5000)) {
          report("a clean close with code " + std::to_string(code));
        }
      },
      [&](const std::string&) {
        after("an error");
        failed = true;
      });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!closed && std::chrono::steady_clock::now() < deadline) {
    client.poll();
    std::this_thread::sleep_for(std::chrono::microseconds(20));
  }
  client.poll();
  if (!closed) throw FuzzFailure("the client did not close after the server did");
  if (!problem.empty()) throw FuzzFailure(problem);
}

class WebSocketTarget final : public FuzzTarget {
 public:
  void run(std::string_view input) override {
    std::string_view frames = input;
    if (input.substr(0, 5) == "HTTP/") {
      const auto headEnd = input.find("\r\n\r\n");
      if (headEnd == std::string_view::npos) return;  // the client waits for more
      const std::string problem = WebSocketHandshake::checkReply(std::string(input.substr(0, headEnd)), kKey);
      if (!problem.empty()) return;
      frames = input.substr(headEnd + 4);
    }
    const Parsed whole = readFrames(frames, {});
    const Parsed pieces = readFrames(frames, pieceSizes(frames));
    if (!sameFrames(whole, pieces)) throw FuzzFailure("frames read in pieces differ from frames read whole");
    // What was read, written as the client writes it (with a zero mask, so
    // dropping the mask key leaves a server's frame), reads the same.
    for (const auto& frame : whole.frames) {
      if (!frame.fin) continue;
      std::string encoded;
      WebSocketFrame::append(encoded, frame.opcode, frame.payload, {0, 0, 0, 0});
      if ((encoded[1] & 0x80) == 0) throw FuzzFailure("a frame from the client is not masked");
      encoded[1] = static_cast<char>(encoded[1] & 0x7F);
      encoded.erase(encoded.size() - frame.payload.size() - 4, 4);
      WebSocketFrame again;
      const auto reading = WebSocketFrame::parse(encoded, kMaxPayload, again);
      if (reading.outcome != WebSocketFrame::Parse::Complete || reading.consumed != encoded.size() ||
          again.payload != frame.payload || again.opcode != frame.opcode) {
        throw FuzzFailure("an encoded frame does not read back");
      }
    }
    runClient(server, frames);
  }

 private:
  StandInServer server;
};

}  // namespace

FuzzTargetInfo webSocketTarget() {
  return {"websocket",
          {"HTTP/1.1 101 Switching Protocols\r\n", "Upgrade: websocket\r\n", "Connection: Upgrade\r\n",
           "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n", "Sec-WebSocket-Protocol: chat\r\n",
           "Sec-WebSocket-Extensions: permessage-deflate\r\n", "\r\n\r\n", std::string("\x81\x05hello", 7),
           std::string("\x88\x02\x03\xe8", 4), std::string("\x89\x00", 2), std::string("\x01\x03" "abc", 5),
           std::string("\x80\x03" "def", 5), std::string("\x82\x7e\x00\x80", 4),
           std::string("\x82\x7f\x00\x00\x00\x00\x00\x00\x04\x01", 10),
           std::string("\x82\x7f\xff\xff\xff\xff\xff\xff\xff\xff", 10), std::string("\x81\x85\x01\x02\x03\x04", 6)},
          [] { return std::make_unique<WebSocketTarget>(); }};
}

}  // namespace Zorvane3D::Fuzz
