/*
 * Checks the text side of the WebSocket opening without a socket: taking a URL apart, deriving the
 * accept value, judging a server's reply and building the client's request. The reply test reuses
 * the key and accept value of the test before it, so a broken derivation fails both.
 */
#include "utils/net/WebSocketHandshake.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zorvane3D;

TEST(WebSocketUrl, schemeHostPortAndTargetAreTakenApart) {
  struct Case {
    std::string url;
    bool tls;
    std::string host;
    int port;
    std::string target;
    std::string hostHeader;
  };
  // The rows cover more than plain splitting: a fragment is dropped from the target, a bare query
  // gets a path, so "?x=1" becomes "/?x=1", and IPv6 brackets leave the host but stay in the Host
  // header.
  const std::vector<Case> cases = {
      {"ws://relay.example", false, "relay.example", 80, "/", "relay.example"},
      {"wss://relay.example/room?id=5#frag", true, "relay.example", 443, "/room?id=5", "relay.example"},
      {"WSS://relay.example:8443", true, "relay.example", 8443, "/", "relay.example:8443"},
      {"ws://127.0.0.1:9000?x=1", false, "127.0.0.1", 9000, "/?x=1", "127.0.0.1:9000"},
      {"ws://[::1]:81/a", false, "::1", 81, "/a", "[::1]:81"},
  };
  for (const Case& c : cases) {
    WebSocketUrl url;
    ASSERT_TRUE(WebSocketUrl::parse(c.url, url)) << c.url;
    EXPECT_EQ(url.tls, c.tls) << c.url;
    EXPECT_EQ(url.host, c.host) << c.url;
    EXPECT_EQ(url.port, c.port) << c.url;
    EXPECT_EQ(url.target, c.target) << c.url;
    EXPECT_EQ(url.hostHeader, c.hostHeader) << c.url;
  }
}

TEST(WebSocketUrl, unusableUrlsAreRefused) {
  // Ports 0 and 65536 lie just outside the usable range. A space or line break in the target would
  // split the request line or start a header of its own.
  for (const std::string text : {"", "https://a/", "ws://", "ws://:80/", "ws://a:/", "ws://a:0/", "ws://a:65536/",
                                 "ws://a:8x/", "ws://user:pw@a/", "ws://[::1/", "ws://a/b c", "ws://a/\r\nX: y"}) {
    WebSocketUrl url;
    EXPECT_FALSE(WebSocketUrl::parse(text, url)) << text;
  }
}

TEST(WebSocketHandshake, acceptValueFollowsTheRfcExample) {
  EXPECT_EQ(WebSocketHandshake::acceptFor("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

TEST(WebSocketHandshake, onlyAProperUpgradeReplyCompletesTheHandshake) {
  const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
  const std::string good =
      "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";
  EXPECT_EQ(WebSocketHandshake::checkReply(good, key), "");
  // Header names and tokens match in either case, the reason phrase is free, and Connection may
  // list other tokens beside the upgrade.
  EXPECT_EQ(WebSocketHandshake::checkReply(
                "HTTP/1.1 101 x\r\nupgrade: WebSocket\r\nconnection: keep-alive, upgrade\r\n"
                "sec-websocket-accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=",
                key),
            "");
  // Each reason is only a part of the expected message, so the wording around it may change. The
  // extension is refused because the client's request offers none.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"HTTP/1.1 403 Forbidden\r\nContent-Length: 0", "HTTP status 403"},
      {"HTTP/1.1 101 x\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=", "no upgrade"},
      {"HTTP/1.1 101 x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: AAAA", "Accept"},
      {good + "\r\nSec-WebSocket-Extensions: permessage-deflate", "extension"},
      {"SSH-2.0-OpenSSH", "not an HTTP reply"},
  };
  for (const auto& [head, reason] : refused) {
    EXPECT_NE(WebSocketHandshake::checkReply(head, key).find(reason), std::string::npos) << head;
  }
}

TEST(WebSocketHandshake, requestAsksForVersion13WithTheKeyAndHost) {
  WebSocketUrl url;
  ASSERT_TRUE(WebSocketUrl::parse("ws://relay.example:8080/room?x=1", url));
  // The key goes in as given, and 8080 shows in Host because it is not the default port of ws.
  EXPECT_EQ(WebSocketHandshake::request(url, "KEY"),
            "GET /room?x=1 HTTP/1.1\r\nHost: relay.example:8080\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: KEY\r\nSec-WebSocket-Version: 13\r\n\r\n");
}
