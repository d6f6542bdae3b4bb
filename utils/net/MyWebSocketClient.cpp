#include "utils/net/MyWebSocketClient.h"

#include "utils/net/Base64.h"
#include "utils/net/WebSocketFrame.h"
#include "utils/net/WebSocketHandshake.h"
#include "utils/net/WebSocketTransport.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <string_view>

#include <sys/random.h>

namespace Zorvane3D {

namespace {

constexpr std::size_t kMaxReceive = 268435456;  // 256 MiB of unprocessed data
constexpr std::size_t kMaxReplyHead = 16 * 1024;
// How long a close() waits for the server's answering close frame.
constexpr auto kCloseWait = std::chrono::seconds(2);
constexpr std::uint16_t kNormalClosure = 1000;

void randomBytes(void* into, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(into);
  while (size > 0) {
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

}  // namespace

struct MyWebSocketClient::Callbacks {
  OpenCallback onOpen;
  MessageCallback onMessage;
  CloseCallback onClose;
  ErrorCallback onError;
};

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
  std::string key;
  std::string in;
  std::string out;
  std::string message;  // fragments of a message not yet complete
  std::uint8_t messageOpcode = 0;
  bool inMessage = false;
  std::int32_t closeCode = 0;
  std::string closeReason;
  bool closeSent = false;
  bool closeReceived = false;
  std::chrono::steady_clock::time_point closeDeadline{};
};

MyWebSocketClient::MyWebSocketClient() = default;

MyWebSocketClient::~MyWebSocketClient() {
  callbacks_.reset();
  connection_.reset();
}

void MyWebSocketClient::setCaBundle(const std::string& pemFile) { WebSocketTransport::setCaBundle(pemFile); }

void MyWebSocketClient::connect(const std::string& url, OpenCallback onOpen, MessageCallback onMessage,
                                CloseCallback onClose, ErrorCallback onError) {
  callbacks_ = std::make_shared<Callbacks>(
      Callbacks{std::move(onOpen), std::move(onMessage), std::move(onClose), std::move(onError)});
  connected_ = false;
  connection_.reset();
  if (url.empty()) {
    return;
  }
  auto connection = std::make_shared<Connection>();
  if (!WebSocketUrl::parse(url, connection->url)) {
    connection->stage = Connection::Stage::Invalid;
  } else {
    unsigned char nonce[16];
    randomBytes(nonce, sizeof nonce);
    connection->key = base64_encode(nonce, sizeof nonce);
    connection->transport.begin(connection->url);
  }
  connection_ = std::move(connection);
}

void MyWebSocketClient::queueFrame(std::uint8_t opcode, const void* data, std::uint64_t size) {
  std::array<std::uint8_t, 4> mask;
  randomBytes(mask.data(), mask.size());
  connection_->out += WebSocketFrame::encode(
      opcode, std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size)), mask);
}

void MyWebSocketClient::send(const std::string& text) {
  if (connection_ && connected_ && !connection_->closeSent) {
    queueFrame(WebSocketFrame::Text, text.data(), text.size());
  }
}

void MyWebSocketClient::sendBinary(const void* data, std::uint64_t size) {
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
      if (!connection->closeSent) {
        const unsigned char code[] = {kNormalClosure >> 8, kNormalClosure & 0xFF};
        queueFrame(WebSocketFrame::Close, code, sizeof code);
        connection->closeSent = true;
        connection->closeDeadline = std::chrono::steady_clock::now() + kCloseWait;
      }
      break;
    case Connection::Stage::Connecting:
    case Connection::Stage::Handshake:
      connection->stage = Connection::Stage::Aborted;
      break;
    case Connection::Stage::Invalid:
    case Connection::Stage::Aborted:
      break;
  }
}

void MyWebSocketClient::poll() {
  const std::shared_ptr<Connection> connection = connection_;
  if (!connection) {
    return;
  }
  switch (connection->stage) {
    case Connection::Stage::Invalid:
      fail(connection, "invalid WebSocket URL");
      return;
    case Connection::Stage::Aborted:
      finish(connection);
      return;
    case Connection::Stage::Connecting:
      if (!progressConnect(connection)) return;
      break;
    case Connection::Stage::Handshake:
    case Connection::Stage::Open:
      break;
  }

  if (!connection->out.empty() && connection->transport.write(connection->out) == WebSocketTransport::Io::Failed) {
    fail(connection, connection->transport.error());
    return;
  }
  bool ended = false;
  if (!receive(connection, ended)) return;

  if (connection->stage == Connection::Stage::Handshake) {
    const std::size_t headEnd = connection->in.find("\r\n\r\n");
    if (headEnd == std::string::npos) {
      if (ended) {
        fail(connection, "WebSocket handshake failed: connection closed");
      } else if (connection->in.size() > kMaxReplyHead) {
        fail(connection, "WebSocket handshake failed: reply too long");
      }
      return;
    }
    const std::string problem = WebSocketHandshake::checkReply(connection->in.substr(0, headEnd), connection->key);
    if (!problem.empty()) {
      fail(connection, problem);
      return;
    }
    connection->in.erase(0, headEnd + 4);
    connection->stage = Connection::Stage::Open;
    connected_ = true;
    if (const auto callbacks = callbacks_; callbacks && callbacks->onOpen) {
      callbacks->onOpen();
      if (connection_ != connection) return;
    }
  }

  if (!dispatchFrames(connection)) return;
  if (!connection->out.empty() && connection->transport.write(connection->out) == WebSocketTransport::Io::Failed) {
    fail(connection, connection->transport.error());
    return;
  }
  if (ended || (connection->closeReceived && connection->out.empty()) ||
      (connection->closeSent && std::chrono::steady_clock::now() >= connection->closeDeadline)) {
    finish(connection);
  }
}

bool MyWebSocketClient::progressConnect(const std::shared_ptr<Connection>& connection) {
  switch (connection->transport.advance()) {
    case WebSocketTransport::Progress::Pending:
      return false;
    case WebSocketTransport::Progress::Failed:
      fail(connection, connection->transport.error());
      return false;
    case WebSocketTransport::Progress::Ready:
      break;
  }
  connection->out = WebSocketHandshake::request(connection->url, connection->key);
  connection->stage = Connection::Stage::Handshake;
  return true;
}

bool MyWebSocketClient::receive(const std::shared_ptr<Connection>& connection, bool& ended) {
  const std::size_t buffered = connection->in.size() + connection->message.size();
  const auto outcome = connection->transport.read(connection->in, kMaxReceive - buffered);
  if (outcome == WebSocketTransport::Io::Failed) {
    fail(connection, connection->transport.error());
    return false;
  }
  ended = outcome == WebSocketTransport::Io::Ended;
  return true;
}

bool MyWebSocketClient::dispatchFrames(const std::shared_ptr<Connection>& connection) {
  Connection& c = *connection;
  std::size_t offset = 0;
  const auto deliver = [&](const std::string& payload, bool binary) {
    const auto callbacks = callbacks_;
    if (callbacks && callbacks->onMessage) {
      callbacks->onMessage(payload, binary);
    }
    return connection_ == connection;
  };

  while (!c.closeReceived) {
    WebSocketFrame frame;
    std::size_t consumed = 0;
    bool tooLarge = false;
    const auto parsed = WebSocketFrame::parse(std::string_view(c.in).substr(offset), kMaxReceive - c.message.size(),
                                              frame, consumed, tooLarge);
    if (tooLarge) {
      fail(connection, "max_recv_buf_size reached");
      return false;
    }
    if (parsed == WebSocketFrame::Parse::Incomplete) break;
    const bool misplaced = (frame.opcode == WebSocketFrame::Continuation && !c.inMessage) ||
                           ((frame.opcode == WebSocketFrame::Text || frame.opcode == WebSocketFrame::Binary) &&
                            c.inMessage);
    if (parsed == WebSocketFrame::Parse::Invalid || misplaced) {
      fail(connection, "WebSocket protocol error");
      return false;
    }
    offset += consumed;
    switch (frame.opcode) {
      case WebSocketFrame::Text:
      case WebSocketFrame::Binary:
        if (frame.fin) {
          if (!deliver(frame.payload, frame.opcode == WebSocketFrame::Binary)) return false;
        } else {
          c.inMessage = true;
          c.messageOpcode = frame.opcode;
          c.message = std::move(frame.payload);
        }
        break;
      case WebSocketFrame::Continuation:
        c.message += frame.payload;
        if (frame.fin) {
          c.inMessage = false;
          const std::string whole = std::move(c.message);
          c.message.clear();
          if (!deliver(whole, c.messageOpcode == WebSocketFrame::Binary)) return false;
        }
        break;
      case WebSocketFrame::Ping:
        if (!c.closeSent) queueFrame(WebSocketFrame::Pong, frame.payload.data(), frame.payload.size());
        break;
      case WebSocketFrame::Close:
        if (frame.payload.size() >= 2) {
          c.closeCode = (static_cast<std::uint8_t>(frame.payload[0]) << 8) | static_cast<std::uint8_t>(frame.payload[1]);
          c.closeReason = frame.payload.substr(2);
        }
        c.closeReceived = true;
        if (!c.closeSent) {
          queueFrame(WebSocketFrame::Close, frame.payload.data(), frame.payload.size());
          c.closeSent = true;
        }
        break;
      default:  // pong
        break;
    }
  }
  c.in.erase(0, offset);
  if (c.in.size() + c.message.size() >= kMaxReceive) {
    fail(connection, "max_recv_buf_size reached");
    return false;
  }
  return true;
}

void MyWebSocketClient::fail(const std::shared_ptr<Connection>& connection, const std::string& error) {
  if (const auto callbacks = callbacks_; callbacks && callbacks->onError) {
    callbacks->onError(error.empty() ? "unknown" : error);
    if (connection_ != connection) return;
  }
  finish(connection);
}

void MyWebSocketClient::finish(const std::shared_ptr<Connection>& connection) {
  if (connection_ != connection) return;
  connected_ = false;
  connection_.reset();
  if (const auto callbacks = callbacks_; callbacks && callbacks->onClose) {
    callbacks->onClose(connection->closeCode, connection->closeReason);
  }
}

}  // namespace Zorvane3D
