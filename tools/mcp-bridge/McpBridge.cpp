/*
 * Relays JSON-RPC lines from standard input to the editor over HTTP, one connection per line,
 * strictly one after the other. run() checks that a line is JSON, postLine() sends it and cuts the
 * body out of the response, and the body goes to standard output. When postLine() returns nothing,
 * requestId() decides whether the line is owed an answer and errorResponse() builds it. Standard
 * output carries protocol messages only; diagnostics go to standard error.
 */
#include "tools/mcp-bridge/McpBridge.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace Zorvane3D::McpBridge {

namespace {

// atoi gives 0 for text without a leading number, so such text falls out with the range check.
std::optional<int> portValue(const char* text) {
  if (!text) return std::nullopt;
  const int value = std::atoi(text);
  if (value < 1 || value > 65535) return std::nullopt;
  return value;
}

// Owns one descriptor and closes it on every return path of postLine(). Copying is deleted because
// two owners would close the same descriptor twice. A failed socket() leaves -1, which the caller
// must check.
class Socket {
 public:
  Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

bool sendAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
    // closed by the editor into an error return instead of a SIGPIPE that would end the bridge.
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// The value of the first Content-Length header of a response head.
std::optional<unsigned long long> contentLength(std::string head) {
  // Header names are case-insensitive. The leading line break in the search text keeps a header
  // such as "X-Content-Length" from matching.
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
  const std::string name = "\r\ncontent-length:";
  auto at = head.find(name);
  if (at == std::string::npos) return std::nullopt;
  at += name.size();
  while (at < head.size() && (head[at] == ' ' || head[at] == '\t')) ++at;
  // strtoull accepts a sign and would turn "-1" into a huge length, so the value must start with a
  // digit.
  if (at >= head.size() || !std::isdigit(static_cast<unsigned char>(head[at]))) return std::nullopt;
  // strtoull sets errno on overflow but does not clear it on success.
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(head.c_str() + at, &end, 10);
  if (errno == ERANGE) return std::nullopt;
  return value;
}

}  // namespace

// With "--port 5000 --port 99999" the result is 5000, as the second value is ignored; an
// environment value of 6000 then replaces it.
int resolvePort(int argc, const char* const* argv, const char* environmentValue) {
  int port = kDefaultPort;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) != "--port") continue;
    if (i + 1 >= argc) break;
    if (auto value = portValue(argv[++i])) port = *value;
  }
  if (auto value = portValue(environmentValue)) port = *value;
  return port;
}

std::optional<std::string> requestId(const std::string& line) {
  // Parsing without exceptions yields a discarded value on bad text, which is not an object and so
  // returns nothing, as does an array.
  const auto message = nlohmann::json::parse(line, nullptr, false);
  if (!message.is_object() || !message.contains("method")) return std::nullopt;
  const auto id = message.find("id");
  if (id == message.end()) return std::nullopt;
  // Ids are strings, numbers or null. Any other id is answered as null,
  // which also keeps a deeply nested one from being written out again by
  // the recursive dump.
  if (id->is_structured()) return std::string("null");
  // dump() keeps a string id's quotes, so errorResponse() can parse it back with its type intact.
  return id->dump();
}

// idJson must be valid JSON or empty, since this parse throws on anything else. The ordered type
// writes the members in the order they are set.
std::string errorResponse(const std::string& idJson, int code, const std::string& message) {
  nlohmann::ordered_json reply;
  reply["jsonrpc"] = "2.0";
  reply["id"] = nlohmann::ordered_json::parse(idJson.empty() ? "null" : idJson);
  reply["error"] = {{"code", code}, {"message", message}};
  return reply.dump();
}

std::optional<std::string> postLine(int port, const std::string& line) {
  Socket socket;
  if (socket.fd() < 0) return std::nullopt;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return std::nullopt;
  // No receive time-out: a call may wait behind the user's answer to a
  // permission prompt, and other calls behind that one. An editor that
  // ends closes the connection, which ends the wait.

  const std::string request =
      "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
      "\r\nContent-Type: application/json\r\nConnection: close\r\n"
      "Content-Length: " + std::to_string(line.size()) + "\r\n\r\n" + line;
  if (!sendAll(socket.fd(), request)) return std::nullopt;

  std::string reply;
  std::optional<std::size_t> headEnd;
  std::optional<unsigned long long> length;
  char chunk[4096];
  while (true) {
    // The 4 is the blank line's "\\r\\n\\r\\n": with the head ending at 80 and a length of 20,
    // reading stops at 104 bytes. Without a length, it goes on until the connection closes.
    if (headEnd && length && reply.size() >= *headEnd + 4 + *length) break;
    const ssize_t n = ::recv(socket.fd(), chunk, sizeof chunk, 0);
    if (n <= 0) break;
    reply.append(chunk, static_cast<std::size_t>(n));
    if (!headEnd) {
      if (auto at = reply.find("\r\n\r\n"); at != std::string::npos) {
        headEnd = at;
        length = contentLength(reply.substr(0, at));
      }
    }
  }
  if (!headEnd) return std::nullopt;
  const std::size_t bodyStart = *headEnd + 4;
  if (length) {
    // The connection ended early: a partial body counts as no reply. Bytes past the stated length
    // are dropped below.
    if (reply.size() - bodyStart < *length) return std::nullopt;
    return reply.substr(bodyStart, *length);
  }
  return reply.substr(bodyStart);
}

int run(int port) {
  std::string line;
  int c;
  while ((c = std::getchar()) != EOF) {
    if (c != '\n') {
      line.push_back(static_cast<char>(c));
      continue;
    }
    if (line.empty()) continue;
    if (!nlohmann::json::accept(line)) {
      // JSON-RPC's answer to text that does not parse; the editor never sees it.
      std::printf("%s\n", errorResponse("null", -32700, kParseErrorMessage).c_str());
      // Output to a pipe is block-buffered, so without the flush the client could wait for an
      // answer still held here.
      std::fflush(stdout);
      line.clear();
      continue;
    }
    if (auto body = postLine(port, line)) {
      // An empty body, as a notification may get, writes no line at all.
      if (!body->empty()) {
        std::fwrite(body->data(), 1, body->size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
      }
    } else {
      // Reached for a failed connection and for an incomplete reply alike. Notifications get no
      // answer, only the line on standard error.
      if (auto id = requestId(line)) {
        std::printf("%s\n", errorResponse(*id, -32000, kUnreachableMessage).c_str());
        std::fflush(stdout);
      }
      std::fprintf(stderr, "zrv-mcp: editor unreachable on 127.0.0.1:%d\n", port);
    }
    line.clear();
  }
  return 0;
}

}  // namespace Zorvane3D::McpBridge
