// The MCP stdio bridge: one standard-input line goes to the editor, whose
// HTTP reply comes back as one line, and a request that cannot be forwarded
// is answered with a JSON-RPC error. The input is the line, a newline, then
// the raw reply a stand-in editor on 127.0.0.1 sends back.
#include "tools/fuzz/FuzzRegistry.h"
#include "tools/mcp-bridge/McpBridge.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <thread>

namespace Zorvane3D::Fuzz {

namespace {

// Answers each connection with the reply it was given: it reads the whole
// request first, so closing never resets the connection under the reply.
class StandInEditor {
 public:
  StandInEditor() {
    listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listenFd < 0 || ::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd, 4) != 0 || ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      throw std::runtime_error("the stand-in editor cannot listen on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    thread = std::thread([this] { serve(); });
  }

  ~StandInEditor() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    // A connection of our own wakes the accept.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::close(fd);
    thread.join();
    ::close(listenFd);
  }

  void expect(std::size_t requestSize, std::string reply) {
    std::lock_guard lock(mutex);
    expectedRequest = requestSize;
    nextReply = std::move(reply);
  }

  int port = 0;

 private:
  void serve() {
    for (;;) {
      const int client = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      std::size_t requestSize;
      std::string reply;
      {
        std::lock_guard lock(mutex);
        if (stopping) {
          if (client >= 0) ::close(client);
          return;
        }
        requestSize = expectedRequest;
        reply = nextReply;
      }
      if (client < 0) continue;
      char buffer[4096];
      std::size_t received = 0;
      while (received < requestSize) {
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        received += static_cast<std::size_t>(n);
      }
      std::size_t sent = 0;
      while (sent < reply.size()) {
        const ssize_t n = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      ::shutdown(client, SHUT_WR);
      while (::recv(client, buffer, sizeof buffer, 0) > 0) {
      }
      ::close(client);
    }
  }

  int listenFd = -1;
  std::thread thread;
  std::mutex mutex;
  bool stopping = false;
  std::size_t expectedRequest = 0;
  std::string nextReply;
};

// The size of the bridge's POST for a line: its fixed head, the length's
// digits, the line.
std::size_t requestSize(const std::string& line) {
  return std::string("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nConnection: close\r\n"
                     "Content-Length: \r\n\r\n")
             .size() +
         std::to_string(line.size()).size() + line.size();
}

class JsonRpcTarget final : public FuzzTarget {
 public:
  void run(std::string_view input) override {
    const auto newline = input.find('\n');
    const std::string line(input.substr(0, newline));
    const std::string reply(newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1));
    if (line.empty()) return;  // the bridge skips empty lines

    editor.expect(requestSize(line), reply);
    if (const auto body = McpBridge::postLine(editor.port, line)) {
      if (reply.find(*body) == std::string::npos) throw FuzzFailure("the reply body is not part of the reply");
    }

    if (const auto id = McpBridge::requestId(line)) {
      const std::string answer = McpBridge::errorResponse(*id, -32000, McpBridge::kUnreachableMessage);
      if (answer.find('\n') != std::string::npos) throw FuzzFailure("the error reply spans more than one line");
      const auto parsed = nlohmann::json::parse(answer, nullptr, false);
      if (!parsed.is_object() || !parsed.contains("id") || !parsed.contains("error")) {
        throw FuzzFailure("the error reply is not a JSON-RPC error: " + answer);
      }
    }
  }

 private:
  StandInEditor editor;
};

}  // namespace

FuzzTargetInfo jsonRpcTarget() {
  return {"jsonrpc",
          {"{\"jsonrpc\":\"2.0\",", "\"id\":", "\"method\":", "\"params\":", "\"result\":", "\"error\":", "null",
           "true", "1e308", "-0", "\"\\u0000\"", "\"\\ud800\"", "[", "]", "{", "}", ",", ":", "\r\n\r\n",
           "HTTP/1.1 200 OK\r\n", "Content-Length: ", "content-length:\t", "18446744073709551615",
           "Transfer-Encoding: chunked\r\n"},
          [] { return std::make_unique<JsonRpcTarget>(); }};
}

}  // namespace Zorvane3D::Fuzz
