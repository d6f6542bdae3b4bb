/*
 * Covers the opening handshake of a WebSocket client as pure text work, with no socket involved.
 * WebSocketUrl::parse splits the URL into the parts that request writes into the GET head, and
 * checkReply then judges the server's answer. The key ties the last two together: checkReply must
 * get the same key that request sent, because it computes the expected accept value from it.
 */
#include "utils/net/WebSocketHandshake.h"

#include "utils/net/Base64.h"

#include <mbedtls/sha1.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace Zorvane3D {

namespace {

// Fixed by RFC 6455. The server appends the same text to the key, so one changed character would
// make the accept check fail for every server.
constexpr const char* kAcceptGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

std::string lowered(std::string text) {
  // The lambda takes an unsigned char because tolower is undefined for negative values, which
  // bytes above 0x7F can be as plain char.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string trimmedValue(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// True when the comma-separated header value holds `token` (any case).
bool hasToken(const std::string& value, const std::string& token) {
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t comma = value.find(',', start);
    if (comma == std::string::npos) comma = value.size();
    // Whole list items are compared, so "keep-alive, Upgrade" matches "upgrade" but "upgrades"
    // would not. Only the value is lowered; `token` must come in lower case.
    if (lowered(trimmedValue(value.substr(start, comma - start))) == token) return true;
    start = comma + 1;
  }
  return false;
}

bool parsePort(const std::string& text, int& port) {
  // At most five digits keep the value at or below 99999, so the sum cannot overflow before the
  // range check. `port` is written only on success.
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return false;
  port = value;
  return true;
}

}  // namespace

bool WebSocketUrl::parse(const std::string& url, WebSocketUrl& out) {
  const std::size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos) return false;
  const std::string scheme = lowered(url.substr(0, schemeEnd));
  WebSocketUrl result;
  if (scheme == "wss") {
    result.tls = true;
  } else if (scheme != "ws") {
    return false;
  }
  const std::size_t authorityStart = schemeEnd + 3;
  std::size_t authorityEnd = url.find_first_of("/?#", authorityStart);
  if (authorityEnd == std::string::npos) authorityEnd = url.size();
  const std::string authority = url.substr(authorityStart, authorityEnd - authorityStart);
  if (authority.empty() || authority.find('@') != std::string::npos) return false;

  std::string portText;
  if (authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string::npos) return false;
    // The brackets are dropped: "[::1]:9000" gives the host "::1" and leaves ":9000" as the rest.
    result.host = authority.substr(1, close - 1);
    const std::string rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      portText = rest.substr(1);
      if (portText.empty()) return false;
    }
  } else {
    // The first colon ends the host, so an IPv6 address without brackets fails: "::1" leaves an
    // empty host, and "fe80::1" leaves the port text ":1", which is no number.
    const std::size_t colon = authority.find(':');
    result.host = authority.substr(0, colon);
    if (colon != std::string::npos) {
      portText = authority.substr(colon + 1);
      // A colon with nothing after it is refused instead of falling back to the default port.
      if (portText.empty()) return false;
    }
  }
  if (result.host.empty()) return false;
  const int defaultPort = result.tls ? 443 : 80;
  result.port = defaultPort;
  if (!portText.empty() && !parsePort(portText, result.port)) return false;

  // The fragment is cut off and not sent to the server.
  std::size_t targetEnd = url.find('#', authorityEnd);
  if (targetEnd == std::string::npos) targetEnd = url.size();
  result.target = url.substr(authorityEnd, targetEnd - authorityEnd);
  if (result.target.empty() || result.target.front() != '/') result.target.insert(0, "/");
  for (char c : result.target) {
    // Control characters and spaces would break the request line.
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  }

  // Only a bracketed address can still hold a colon here, and the Host header needs its brackets
  // back.
  const std::string hostText = result.host.find(':') != std::string::npos ? "[" + result.host + "]" : result.host;
  result.hostHeader = result.port == defaultPort ? hostText : hostText + ":" + std::to_string(result.port);
  // `out` changes only after every check has passed, so a failed parse leaves the caller's value
  // alone.
  out = std::move(result);
  return true;
}

std::string WebSocketHandshake::request(const WebSocketUrl& url, const std::string& key) {
  // The doubled line break at the end is the empty line that closes the request head.
  return "GET " + url.target + " HTTP/1.1\r\n" + "Host: " + url.hostHeader + "\r\n" +
         "Upgrade: websocket\r\n"
         "Connection: Upgrade\r\n"
         "Sec-WebSocket-Key: " +
         key + "\r\n" + "Sec-WebSocket-Version: 13\r\n\r\n";
}

std::string WebSocketHandshake::acceptFor(const std::string& key) {
  const std::string joined = key + kAcceptGuid;
  unsigned char digest[20];
  mbedtls_sha1_ret(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
  // The 20 digest bytes become 28 characters of Base64, padding included.
  return base64_encode(digest, sizeof digest);
}

// Returns an empty string when the reply is accepted, otherwise the reason as text.
std::string WebSocketHandshake::checkReply(const std::string& head, const std::string& key) {
  const std::size_t statusEnd = head.find("\r\n");
  const std::string statusLine = head.substr(0, statusEnd);
  // "HTTP/1.1 " is 9 characters and the status code 3, so 12 is the least that lets substr(9, 3)
  // below yield a full code.
  if (statusLine.rfind("HTTP/1.1 ", 0) != 0 || statusLine.size() < 12) {
    return "WebSocket handshake failed: not an HTTP reply";
  }
  const std::string status = statusLine.substr(9, 3);
  if (status != "101") {
    return "WebSocket handshake failed: HTTP status " + status;
  }
  std::string upgrade;
  std::string connection;
  std::string accept;
  bool extensions = false;
  std::size_t at = statusEnd == std::string::npos ? head.size() : statusEnd + 2;
  while (at < head.size()) {
    std::size_t lineEnd = head.find("\r\n", at);
    if (lineEnd == std::string::npos) lineEnd = head.size();
    const std::string line = head.substr(at, lineEnd - at);
    // On a last line without a line break this goes past the end, which ends the loop.
    at = lineEnd + 2;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string name = lowered(trimmedValue(line.substr(0, colon)));
    const std::string value = trimmedValue(line.substr(colon + 1));
    if (name == "upgrade") upgrade = value;
    // Repeated Connection headers are joined into one list, so "upgrade" is found in whichever it
    // stands. For Upgrade and Sec-WebSocket-Accept the last header wins.
    if (name == "connection") connection += (connection.empty() ? "" : ",") + value;
    if (name == "sec-websocket-accept") accept = value;
    if (name == "sec-websocket-extensions") extensions = true;
  }
  if (lowered(upgrade) != "websocket" || !hasToken(connection, "upgrade")) {
    return "WebSocket handshake failed: no upgrade to websocket";
  }
  // Compared without lowering, since case matters in Base64.
  if (accept != acceptFor(key)) {
    return "WebSocket handshake failed: wrong Sec-WebSocket-Accept";
  }
  // The request offers no extension, and WebSocketFrame::parse refuses the reserved bits that one
  // might use, so the header's mere presence ends the handshake, whatever its value.
  if (extensions) {
    return "WebSocket handshake failed: unrequested extension";
  }
  return "";
}

}  // namespace Zorvane3D
