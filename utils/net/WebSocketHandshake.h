#pragma once

#include <string>

namespace Zorvane3D {

// The parts of a ws:// or wss:// URL a client connects with.
struct WebSocketUrl {
  bool tls = false;
  std::string host;  // without brackets for an IPv6 literal
  int port = 0;
  std::string target;      // path and query, at least "/"
  std::string hostHeader;  // host, with ":port" unless the port is the default

  // False for another scheme, an empty host, a bad port or user info.
  static bool parse(const std::string& url, WebSocketUrl& out);
};

// The client's opening handshake (RFC 6455, section 4).
class WebSocketHandshake {
 public:
  // `key` is the Base64 text of 16 random bytes.
  static std::string request(const WebSocketUrl& url, const std::string& key);
  // The Sec-WebSocket-Accept value a server must answer `key` with.
  static std::string acceptFor(const std::string& key);
  // Checks the reply head (status line and headers up to the blank line):
  // empty when it completes the handshake, else the reason it does not.
  static std::string checkReply(const std::string& head, const std::string& key);
};

}  // namespace Zorvane3D
