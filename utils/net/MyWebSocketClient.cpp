/*
 * Runs the client side of one WebSocket connection as a state machine that moves forward when
 * poll() is called. connect() stores the callbacks and starts the transport; poll() then advances
 * the connection, sends the upgrade request, checks the reply, and takes frames off the input
 * buffer. The steps share a Connection object, whose identity tells them whether a callback has
 * replaced it with a new connect(). Sends append to an output buffer that flush() hands to the
 * socket. Failures go through fail(), which reports the error and then continues to finish(),
 * where the close callback runs.
 */
#include "utils/net/MyWebSocketClient.h"

#include "utils/net/Base64.h"
#include "utils/net/Utf8Validator.h"
#include "utils/net/WebSocketFrame.h"
#include "utils/net/WebSocketHandshake.h"
#include "utils/net/WebSocketTransport.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>

#include <sys/random.h>

namespace Zorvane3D {

namespace {

// Caps the HTTP reply head while its blank line has not arrived, and is also spare room in the
// bound that receive() puts on buffered input.
constexpr std::size_t kMaxReplyHead = 16 * 1024;
// One poll reads at most kSlicesPerPoll slices (16 MiB), so a flooding
// server cannot hold it, yet a large frame arrives in few polls.
constexpr std::size_t kReadSlice = 256 * 1024;
constexpr std::size_t kSlicesPerPoll = 64;
// How long a close waits for the other side's close frame.
constexpr auto kCloseWait = std::chrono::seconds(2);

// Close codes (RFC 6455 section 7.4.1).
constexpr std::uint16_t kNormalClosure = 1000;
constexpr std::uint16_t kProtocolError = 1002;
// Stands for a close frame without a code. queueClose() turns it into an empty payload, so the
// number itself does not go on the wire.
constexpr std::uint16_t kNoStatus = 1005;
// Reported locally when an open connection is lost. fail() checks for it so that no close frame is
// sent with it.
constexpr std::uint16_t kAbnormal = 1006;
constexpr std::uint16_t kInvalidData = 1007;
constexpr std::uint16_t kPolicyViolation = 1008;
constexpr std::uint16_t kTooBig = 1009;

// Codes a server may put in its close frame: the defined ones that are not
// reserved for local use (1004-1006, 1015), those registered since (up to
// 1014), and the ranges for libraries and applications.
bool closeCodeAllowed(std::uint16_t code) {
  // Worked cases: 3000 and 4999 pass here; 2999 falls through to the next test and fails its upper
  // bound, as does 1015; 1012 passes there, while 1005 lies inside that range and is excluded by
  // name.
  if (code >= 3000 && code <= 4999) return true;
  return code >= 1000 && code <= 1014 && code != 1004 && code != kNoStatus && code != kAbnormal;
}

void randomBytes(void* into, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(into);
  while (size > 0) {
    // getrandom may be interrupted or hand back fewer bytes than asked, so the loop advances by
    // what it got until the whole buffer is filled.
    const ssize_t got = getrandom(bytes, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      // getrandom cannot fail on the kernels this runs on; stay defined anyway.
      for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 131 + size);
      return;
    }
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
}

// Counts the client's callbacks on the stack, exceptions included.
class InCallback {
 public:
  // Holds a reference to the counter, not a copy, so the destructor lowers the same counter even
  // when a callback throws. Without that, a later poll() would believe it was still nested and
  // would stop reading.
  explicit InCallback(int& depth) : depth_(depth) { ++depth_; }
  ~InCallback() { --depth_; }
  InCallback(const InCallback&) = delete;
  InCallback& operator=(const InCallback&) = delete;

 private:
  int& depth_;
};

// Each frame the client sends gets a fresh mask from here, because the protocol requires client
// frames to be masked with an unpredictable key.
std::array<std::uint8_t, 4> newMask() {
  std::array<std::uint8_t, 4> mask;
  randomBytes(mask.data(), mask.size());
  return mask;
}

}  // namespace

// Kept behind a shared_ptr so that a callback may call connect(), which replaces the set, while
// its own std::function is still running from the caller's local copy.
struct MyWebSocketClient::Callbacks {
  OpenCallback onOpen;
  MessageCallback onMessage;
  CloseCallback onClose;
  ErrorCallback onError;
};

// All state of a single connect(). A new connect() makes a new object instead of resetting this
// one, so comparing pointers is enough to detect that a callback has started another connection.
struct MyWebSocketClient::Connection {
  enum class Stage {
    Invalid,     // the URL could not be used
    Connecting,  // resolution, TCP, TLS
    Handshake,   // HTTP upgrade sent, reply awaited
    Open,
    Aborted,     // close() before the handshake finished
  };

  Stage stage = Stage::Connecting;
  WebSocketUrl url;
  WebSocketTransport transport;
  // The base64 nonce sent in the upgrade request; the server's reply is checked against it.
  std::string key;
  std::chrono::steady_clock::time_point openDeadline{};
  // Bytes received but not yet taken as a reply head or as frames. A partial frame stays at the
  // front until a later read completes it.
  std::string in;
  // Bytes ready for the socket, already framed and masked. It holds the upgrade request first and
  // frames afterwards, and a frame may be left partly written, so new data may only be appended.
  std::string out;
  // Only the latest ping is answered; its payload waits here until the
  // frames queued before it have gone.
  bool pongWanted = false;
  std::string pongPayload;
  WebSocketFrame frame;  // reused, so a flood of small frames allocates nothing
  std::string message;   // fragments of a message not yet complete
  // Remembered from the first frame of a message, since continuation frames carry no type of their
  // own.
  std::uint8_t messageOpcode = 0;
  bool inMessage = false;
  Utf8Validator text;  // over the text message being received
  // A failure found outside poll(), reported by the next one.
  std::string failure;
  std::uint16_t failureCode = 0;
  // Stays 0 until the connection fails with a code or the server's close frame arrives, which is
  // why an aborted opening reports 0.
  std::int32_t closeCode = 0;
  std::string closeReason;
  bool closeSent = false;
  bool closeReceived = false;
  // Set by queueClose(), so it means something only once closeSent is true.
  std::chrono::steady_clock::time_point closeDeadline{};

  // Counts a waiting pong as if it were already framed: its payload of at most 125 bytes plus 2
  // header bytes and a 4-byte mask.
  std::size_t queued() const { return out.size() + (pongWanted ? pongPayload.size() + 6 : 0); }

  // A close frame with `code` and `reason`, or with no payload for 1005,
  // which stands for a close frame without a code. Nothing is sent after it.
  void queueClose(std::uint16_t code, std::string_view reason = {}) {
    std::string payload;
    if (code != kNoStatus) {
      // The code goes first in network byte order: 1000 is 0x03E8, giving the bytes 0x03 and 0xE8.
      payload = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
      payload += reason;
    }
    WebSocketFrame::append(out, WebSocketFrame::Close, payload, newMask());
    // A pong still waiting would be framed after the close, where no frame may follow, so it is
    // dropped.
    pongWanted = false;
    closeSent = true;
    closeDeadline = std::chrono::steady_clock::now() + kCloseWait;
  }
};

MyWebSocketClient::MyWebSocketClient() = default;

MyWebSocketClient::MyWebSocketClient(const Options& options) : options_(options) {}

MyWebSocketClient::~MyWebSocketClient() {
  // Dropping the callbacks before the connection, without going through finish(), keeps
  // destruction silent.
  callbacks_.reset();
  connection_.reset();
}

void MyWebSocketClient::setCaBundle(const std::string& pemFile) { WebSocketTransport::setCaBundle(pemFile); }

void MyWebSocketClient::connect(const std::string& url, OpenCallback onOpen, MessageCallback onMessage,
                                CloseCallback onClose, ErrorCallback onError) {
  callbacks_ = std::make_shared<Callbacks>(
      Callbacks{std::move(onOpen), std::move(onMessage), std::move(onClose), std::move(onError)});
  connected_ = false;
  // The old connection goes without a close callback. If this runs inside a callback, the outer
  // poll() still holds its own reference and notices the change through the pointer comparison.
  connection_.reset();
  if (url.empty()) {
    return;
  }
  auto connection = std::make_shared<Connection>();
  if (!WebSocketUrl::parse(url, connection->url)) {
    // The bad URL is only recorded here. The next poll() reports it, which keeps every callback
    // inside poll() and lets connect() return before any handler runs.
    connection->stage = Connection::Stage::Invalid;
  } else {
    unsigned char nonce[16];
    randomBytes(nonce, sizeof nonce);
    connection->key = base64_encode(nonce, sizeof nonce);
    connection->openDeadline = std::chrono::steady_clock::now() + options_.openTimeout;
    connection->transport.begin(connection->url);
  }
  connection_ = std::move(connection);
}

std::size_t MyWebSocketClient::queuedBytes() const { return connection_ ? connection_->queued() : 0; }

void MyWebSocketClient::queueFrame(std::uint8_t opcode, const void* data, std::uint64_t size) {
  Connection& c = *connection_;
  // The first failure wins. Later sends are dropped until poll() reports it, so they cannot
  // overwrite its text or grow the queue.
  if (!c.failure.empty()) return;
  // Testing size alone first keeps the sum from wrapping for a huge 64-bit size. The largest
  // possible header is added to the estimate, so a frame that passes cannot push the queue over
  // the limit.
  if (size > options_.maxQueuedBytes || c.queued() + size + WebSocketFrame::kMaxHeader > options_.maxQueuedBytes) {
    c.failure = "WebSocket send queue over its limit of " + std::to_string(options_.maxQueuedBytes) + " bytes";
    c.failureCode = kPolicyViolation;
    return;
  }
  WebSocketFrame::append(c.out, opcode,
                         std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size)), newMask());
}

void MyWebSocketClient::send(const std::string& text) {
  // connected_ turns true only after the handshake, and closeSent rules out data after a close
  // frame.
  if (connection_ && connected_ && !connection_->closeSent) {
    queueFrame(WebSocketFrame::Text, text.data(), text.size());
  }
}

void MyWebSocketClient::sendBinary(const void* data, std::uint64_t size) {
  // A null pointer is accepted with size 0, which sends an empty binary frame; with any other size
  // the call is ignored.
  if (connection_ && connected_ && !connection_->closeSent && (data || size == 0)) {
    queueFrame(WebSocketFrame::Binary, data, size);
  }
}

void MyWebSocketClient::close() {
  const std::shared_ptr<Connection> connection = connection_;
  if (!connection) {
    return;
  }
  switch (connection->stage) {
    case Connection::Stage::Open:
      if (!connection->closeSent) connection->queueClose(kNormalClosure);
      break;
    case Connection::Stage::Connecting:
    case Connection::Stage::Handshake:
      // The callback is left to the next poll(), which finishes without an error and with code 0.
      connection->stage = Connection::Stage::Aborted;
      break;
    case Connection::Stage::Invalid:
    case Connection::Stage::Aborted:
      break;
  }
}

void MyWebSocketClient::flushQueued() {
  const std::shared_ptr<Connection> connection = connection_;
  if (connection && connection->stage == Connection::Stage::Open && !connection->out.empty()) {
    // The result is not examined because this method reports nothing; a waiting pong is not framed
    // here either, as that is done by flush().
    connection->transport.write(connection->out);
  }
}

void MyWebSocketClient::poll() {
  // This copy keeps the connection alive for the whole pass, even if a callback calls connect()
  // and the member lets go of it.
  const std::shared_ptr<Connection> connection = connection_;
  if (!connection) {
    return;
  }
  Connection& c = *connection;
  if (callbackDepth_ > 0) {
    // Called from inside one of this client's callbacks (a handler that
    // sends and leaves): the outer poll is still taking frames off `in`, so
    // this one only sends what is queued. A failure shows in the outer poll.
    flushQueued();
    return;
  }
  switch (c.stage) {
    case Connection::Stage::Invalid:
      fail(connection, "invalid WebSocket URL", 0);
      return;
    case Connection::Stage::Aborted:
      finish(connection);
      return;
    case Connection::Stage::Connecting:
    case Connection::Stage::Handshake:
      // Checked before any progress is made, so the deadline covers both opening stages even when
      // the server keeps sending slowly.
      if (std::chrono::steady_clock::now() >= c.openDeadline) {
        const std::string step =
            c.stage == Connection::Stage::Handshake ? "waiting for the handshake reply" : c.transport.step();
        fail(connection,
             "WebSocket opening timed out after " + std::to_string(options_.openTimeout.count()) + " ms (" + step +
                 ")",
             0);
        return;
      }
      // A false result also covers an attempt that is still pending. On success the stage is
      // already Handshake and the flush below sends the request in this same pass.
      if (c.stage == Connection::Stage::Connecting && !progressConnect(connection)) return;
      break;
    case Connection::Stage::Open:
      if (!c.failure.empty()) {
        fail(connection, c.failure, c.failureCode);
        return;
      }
      break;
  }

  // Sending comes before reading so that the upgrade request, and frames queued since the last
  // pass, leave before new input is handled.
  if (!flush(connection)) return;
  // Reading in slices and taking frames off after each keeps a stream of
  // small frames from piling up unread.
  bool ended = false;
  for (std::size_t slice = 1;; ++slice) {
    bool more = false;
    if (!receive(connection, ended, more)) return;
    if (c.stage == Connection::Stage::Handshake && !receiveHandshake(connection, ended)) return;
    // The reply head is still incomplete, so there are no frames to look for until a later pass.
    if (c.stage != Connection::Stage::Open) return;
    if (!dispatchFrames(connection)) return;
    // A slice that was not filled means the socket had no more for now. The loop also stops at the
    // end of the stream, after the server's close frame and at the slice cap.
    if (!more || ended || c.closeReceived || slice == kSlicesPerPoll) break;
  }
  // Sends what the frames just caused: pongs, the answer to a close, and messages queued by
  // handlers.
  if (!flush(connection)) return;

  const bool closeWaitOver = c.closeSent && std::chrono::steady_clock::now() >= c.closeDeadline;
  // The server's close is reported once our answer has left, or once it no longer can because the
  // stream ended or the wait ran out. Testing this before `ended` keeps an orderly close from
  // turning into 1006.
  if (c.closeReceived && (c.out.empty() || ended || closeWaitOver)) {
    finish(connection);
  } else if (ended) {
    fail(connection, "WebSocket connection closed without a close frame", kAbnormal);
  } else if (closeWaitOver) {
    fail(connection, "WebSocket server did not answer the close frame in time", kAbnormal);
  }
}

bool MyWebSocketClient::progressConnect(const std::shared_ptr<Connection>& connection) {
  switch (connection->transport.advance()) {
    case WebSocketTransport::Progress::Pending:
      return false;
    case WebSocketTransport::Progress::Failed:
      fail(connection, connection->transport.error(), 0);
      return false;
    case WebSocketTransport::Progress::Ready:
      break;
  }
  connection->out = WebSocketHandshake::request(connection->url, connection->key);
  connection->stage = Connection::Stage::Handshake;
  return true;
}

bool MyWebSocketClient::flush(const std::shared_ptr<Connection>& connection) {
  Connection& c = *connection;
  for (;;) {
    // A pong is framed only when the buffer is empty, so a newer ping can still replace its
    // payload until then. After the buffer drains, the loop comes round once more to send it.
    if (c.out.empty() && c.pongWanted) {
      WebSocketFrame::append(c.out, WebSocketFrame::Pong, c.pongPayload, newMask());
      c.pongWanted = false;
    }
    if (c.out.empty()) return true;
    if (c.transport.write(c.out) == WebSocketTransport::Io::Failed) {
      // After the server's close frame a broken socket is no error: only our answer is lost, and
      // the server's code still gets reported.
      if (c.closeReceived) {
        finish(connection);
      } else {
        fail(connection, c.transport.error(), c.stage == Connection::Stage::Open ? kAbnormal : 0);
      }
      return false;
    }
    if (!c.out.empty()) return true;  // the socket is full
  }
}

bool MyWebSocketClient::receive(const std::shared_ptr<Connection>& connection, bool& ended, bool& more) {
  Connection& c = *connection;
  // Whatever stays in `in` after frames are taken off is part of one frame
  // within the limit, so this bound always leaves room to go on.
  const std::size_t bound = options_.maxFrameBytes + WebSocketFrame::kMaxHeader + kMaxReplyHead;
  // The comparison keeps the unsigned subtraction from wrapping when the buffer has already
  // reached the bound; the limit is then 0 and `more` stays false.
  const std::size_t limit = std::min(kReadSlice, bound > c.in.size() ? bound - c.in.size() : 0);
  const std::size_t before = c.in.size();
  const auto outcome = c.transport.read(c.in, limit);
  if (outcome == WebSocketTransport::Io::Failed) {
    fail(connection, c.transport.error(), c.stage == Connection::Stage::Open ? kAbnormal : 0);
    return false;
  }
  ended = outcome == WebSocketTransport::Io::Ended;
  more = limit > 0 && c.in.size() - before == limit;
  return true;
}

bool MyWebSocketClient::receiveHandshake(const std::shared_ptr<Connection>& connection, bool ended) {
  Connection& c = *connection;
  const std::size_t headEnd = c.in.find("\r\n\r\n");
  if (headEnd == std::string::npos) {
    if (ended) {
      fail(connection, "WebSocket handshake failed: connection closed", 0);
      return false;
    }
    if (c.in.size() > kMaxReplyHead) {
      fail(connection, "WebSocket handshake failed: reply too long", 0);
      return false;
    }
    return true;
  }
  const std::string problem = WebSocketHandshake::checkReply(c.in.substr(0, headEnd), c.key);
  if (!problem.empty()) {
    fail(connection, problem, 0);
    return false;
  }
  // Only the head and its 4-byte terminator are removed. A server may send frames right behind its
  // reply, and these stay for dispatchFrames() in the same pass.
  c.in.erase(0, headEnd + 4);
  c.stage = Connection::Stage::Open;
  connected_ = true;
  // The local copy keeps the running callback alive if it calls connect(); the comparison
  // afterwards then stops this pass from touching the new connection.
  if (const auto callbacks = callbacks_; callbacks && callbacks->onOpen) {
    InCallback guard(callbackDepth_);
    callbacks->onOpen();
    if (connection_ != connection) return false;
  }
  return true;
}

bool MyWebSocketClient::dispatchFrames(const std::shared_ptr<Connection>& connection) {
  Connection& c = *connection;
  std::size_t offset = 0;
  while (!c.closeReceived) {
    // Cannot go below zero, because each earlier fragment was held to the room left. With limits
    // of 100 and 150, a 100-byte fragment leaves 50, so a following fragment of 51 bytes is too
    // large and is reported as a message error, since 50 is not the frame limit.
    const std::size_t messageRoom = options_.maxMessageBytes - (c.inMessage ? c.message.size() : 0);
    const std::size_t room = std::min(options_.maxFrameBytes, messageRoom);
    const auto reading = WebSocketFrame::parse(std::string_view(c.in).substr(offset), room, c.frame);
    switch (reading.outcome) {
      case WebSocketFrame::Parse::Incomplete:
        // Taken frames are erased together here instead of one by one, so many small frames do not
        // each shift the rest of the buffer.
        c.in.erase(0, offset);
        return true;
      case WebSocketFrame::Parse::Invalid:
        fail(connection, "WebSocket protocol error: " + std::string(reading.problem), kProtocolError);
        return false;
      case WebSocketFrame::Parse::TooLarge:
        fail(connection,
             room == options_.maxFrameBytes
                 ? "WebSocket frame over the limit of " + std::to_string(options_.maxFrameBytes) + " bytes"
                 : "WebSocket message over the limit of " + std::to_string(options_.maxMessageBytes) + " bytes",
             kTooBig);
        return false;
      case WebSocketFrame::Parse::Complete:
        break;
    }
    offset += reading.consumed;
    if (!takeFrame(connection)) return false;
  }
  c.in.clear();  // nothing after the server's close frame counts
  return true;
}

bool MyWebSocketClient::takeFrame(const std::shared_ptr<Connection>& connection) {
  Connection& c = *connection;
  WebSocketFrame& frame = c.frame;
  switch (frame.opcode) {
    case WebSocketFrame::Text:
    case WebSocketFrame::Binary:
      if (c.inMessage) {
        fail(connection, "WebSocket protocol error: new message inside a fragmented one", kProtocolError);
        return false;
      }
      c.messageOpcode = frame.opcode;
      c.text.reset();
      break;
    case WebSocketFrame::Continuation:
      if (!c.inMessage) {
        fail(connection, "WebSocket protocol error: continuation frame outside a message", kProtocolError);
        return false;
      }
      break;
    case WebSocketFrame::Ping:
      // After a close frame no pong may follow, so pings are ignored from then on. Otherwise a
      // newer payload overwrites one still waiting.
      if (!c.closeSent) {
        c.pongPayload.assign(frame.payload);
        c.pongWanted = true;
      }
      return true;
    case WebSocketFrame::Pong:
      return true;
    case WebSocketFrame::Close:
      return takeClose(connection);
  }

  const bool text = c.messageOpcode == WebSocketFrame::Text;
  // The validator keeps its state between fragments, so a code point may be split across them, but
  // the final fragment must not end inside one. Bad bytes fail at the fragment that carries them,
  // without waiting for the rest.
  if (text && (!c.text.feed(frame.payload) || (frame.fin && !c.text.complete()))) {
    fail(connection, "WebSocket text message is not valid UTF-8", kInvalidData);
    return false;
  }
  if (!frame.fin) {
    if (c.inMessage) {
      c.message += frame.payload;
    } else {
      c.message.assign(frame.payload);
      c.inMessage = true;
    }
    return true;
  }
  // The assembled text moves to a local and the message state is reset before the handler runs. A
  // message in a single frame skips this and is passed straight from the frame; if all fragments
  // were empty, the frame's payload is empty too.
  std::string whole;
  if (c.inMessage) {
    c.message += frame.payload;
    whole = std::move(c.message);
    c.message.clear();
    c.inMessage = false;
  }
  const std::string& payload = whole.empty() ? frame.payload : whole;
  if (const auto callbacks = callbacks_; callbacks && callbacks->onMessage) {
    InCallback guard(callbackDepth_);
    callbacks->onMessage(payload, !text);
  }
  return connection_ == connection;
}

bool MyWebSocketClient::takeClose(const std::shared_ptr<Connection>& connection) {
  Connection& c = *connection;
  const std::string& payload = c.frame.payload;
  if (payload.size() == 1) {
    fail(connection, "WebSocket protocol error: close frame with a 1-byte payload", kProtocolError);
    return false;
  }
  std::uint16_t code = kNoStatus;
  if (payload.size() >= 2) {
    // The casts to unsigned matter where char is signed: 0xE8 would otherwise widen to a negative
    // value and overwrite the high byte. With them, 0x03 and 0xE8 give 1000.
    code = static_cast<std::uint16_t>((static_cast<std::uint8_t>(payload[0]) << 8) |
                                      static_cast<std::uint8_t>(payload[1]));
    if (!closeCodeAllowed(code)) {
      fail(connection, "WebSocket protocol error: close code " + std::to_string(code) + " is not allowed",
           kProtocolError);
      return false;
    }
    if (!Utf8Validator::isValid(std::string_view(payload).substr(2))) {
      fail(connection, "WebSocket close reason is not valid UTF-8", kInvalidData);
      return false;
    }
  }
  c.closeCode = code;
  c.closeReason = payload.size() > 2 ? payload.substr(2) : std::string();
  c.closeReceived = true;
  // The answer carries the server's code and reason back.
  if (!c.closeSent) c.queueClose(code, c.closeReason);
  return true;
}

void MyWebSocketClient::fail(const std::shared_ptr<Connection>& connection, const std::string& error,
                             std::uint16_t code) {
  Connection& c = *connection;
  // Skipped for 0, where no WebSocket is open, for 1006, which must not be sent, and when a close
  // frame has already gone out. Just one write is tried, since the connection is dropped right
  // after.
  if (code != 0 && code != kAbnormal && !c.closeSent) {
    c.queueClose(code);
    c.transport.write(c.out);
  }
  c.closeCode = code;
  c.closeReason.clear();
  if (const auto callbacks = callbacks_; callbacks && callbacks->onError) {
    InCallback guard(callbackDepth_);
    callbacks->onError(error.empty() ? "unknown" : error);
    // The error handler has started a new connection, so the old one ends without its close
    // callback.
    if (connection_ != connection) return;
  }
  finish(connection);
}

void MyWebSocketClient::finish(const std::shared_ptr<Connection>& connection) {
  if (connection_ != connection) return;
  connected_ = false;
  // Cleared before the callback so that the handler sees no connection and may call connect() at
  // once. The parameter still keeps the code and reason alive.
  connection_.reset();
  if (const auto callbacks = callbacks_; callbacks && callbacks->onClose) {
    InCallback guard(callbackDepth_);
    callbacks->onClose(connection->closeCode, connection->closeReason);
  }
}

}  // namespace Zorvane3D
