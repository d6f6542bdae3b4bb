// The MCP stdio bridge: one standard-input line goes to the editor, whose
// HTTP reply comes back as one line, and a request that cannot be forwarded
// is answered with a JSON-RPC error. The input is the line, a newline, then
// the raw reply a stand-in editor on 127.0.0.1 sends back.
#include "tools/fuzz/FuzzRegistry.h"
#include "tools/fuzz/LoopbackServer.h"
#include "tools/mcp-bridge/McpBridge.h"

#include <nlohmann/json.hpp>

#include <sys/socket.h>

#include <mutex>

namespace Zorvane3D::Fuzz {

namespace {

// The editor's side: reads the whole request, then answers with the reply
// it was given.
class StandInEditor {
 public:
  void expect(std::size_t requestSize, std::string reply) {
    std::lock_guard lock(mutex);
    expectedRequest = requestSize;
    nextReply = std::move(reply);
  }

  int port() const { return server.port(); }

 private:
  void answer(int fd) {
    std::lock_guard lock(mutex);
    char buffer[4096];
    for (std::size_t received = 0; received < expectedRequest;) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      received += static_cast<std::size_t>(n);
    }
    LoopbackServer::sendAll(fd, nextReply.data(), nextReply.size());
    LoopbackServer::finish(fd);
  }

  std::mutex mutex;
  std::size_t expectedRequest = 0;
  std::string nextReply;
  LoopbackServer server{[this](int fd) { answer(fd); }};
};

// The size of the bridge's POST for a line: its fixed head, the length's
// digits, the line.
std::size_t requestSize(const std::string& line, int port) {
  return ("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
          "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: \r\n\r\n")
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

    editor.expect(requestSize(line, editor.port()), reply);
    if (const auto body = McpBridge::postLine(editor.port(), line)) {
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
