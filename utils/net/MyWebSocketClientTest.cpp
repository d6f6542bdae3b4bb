/*
 * Drives the WebSocket client against a real server process on the loopback address and checks
 * which callbacks run, in what order and with what arguments. Nearly all tests pass the client to
 * pollUntil or pollFor and then read what an Events object has collected: order, messages, closed
 * and error. The plain ws tests with a live server share a fixture that starts one peer per test,
 * while the wss tests start their own peer with certificates from a test authority. Texts such as
 * "close-bye", "drop", "fragments" and "ping" act as commands to the peer; other messages come
 * back as echoes.
 */
#include "utils/net/MyWebSocketClient.h"
#include "testing/LoopbackPorts.h"

#include "testing/NodeScript.h"
#include "testing/TestCertificateAuthority.h"
#include "utils/net/WebSocketTestEvents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Zorvane3D;
using Testing::pollFor;
using Testing::pollUntil;
using Events = Testing::WebSocketEvents;
using namespace std::chrono_literals;

namespace {

// The ws package's server, run by Node.js on 127.0.0.1 (WebSocketTestPeer.cjs).
class NodePeer : public Testing::NodeScript {
 public:
  // `tlsVersions` limits a TLS peer to a range of versions, by Node's names
  // ("TLSv1.1" ...).
  explicit NodePeer(const Testing::TlsCredentials* tls = nullptr,
                    const std::pair<std::string, std::string>& tlsVersions = {})
      : NodeScript(ZRV_WS_TEST_PEER, argumentsFor(tls, tlsVersions)) {}

 private:
  // The peer reads its arguments by position: certificate, private key, then the two ends of the
  // version range. Without credentials the list is empty and tlsVersions is ignored; an empty
  // first version leaves out both.
  static std::vector<std::string> argumentsFor(const Testing::TlsCredentials* tls,
                                               const std::pair<std::string, std::string>& tlsVersions) {
    std::vector<std::string> arguments;
    if (tls) {
      arguments.push_back(tls->certificate.string());
      arguments.push_back(tls->privateKey.string());
      if (!tlsVersions.first.empty()) {
        arguments.push_back(tlsVersions.first);
        arguments.push_back(tlsVersions.second);
      }
    }
    return arguments;
  }
};

class WebSocketClientTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the client goes before the peer it talks to. The
  // events go before the client, which therefore must not call back from its destructor;
  // destroyingTheClientWhileOpenCallsNothing checks that.
  NodePeer peer;
  MyWebSocketClient client;
  Events events;

  // A fatal failure here makes GoogleTest skip the test body, so a peer that did not start is
  // reported once and not as a row of timeouts.
  void SetUp() override { ASSERT_EQ(peer.error(), "") << "the WebSocket peer is unavailable"; }

  std::string url(const std::string& path = "/") const { return "ws://127.0.0.1:" + std::to_string(peer.port()) + path; }

  // Waits for the first event of whatever kind, so a failed connection ends the wait early and
  // prints its error. The events must be empty on entry, or the wait ends at once on an old one. A
  // failed ASSERT returns only from this helper, not from the calling test.
  void open(const std::string& path = "/") {
    events.connect(client, url(path));
    ASSERT_TRUE(pollUntil(client, [&] { return !events.order.empty(); }));
    ASSERT_EQ(events.order, std::vector<std::string>{"open"}) << events.error;
  }
};

}  // namespace

TEST_F(WebSocketClientTest, textArrivesAsTextAndBinaryAsBinaryWithTheirBytesUnchanged) {
  open("/relay?room=1");
  std::string large(70000, '\0');
  // 7 shares no factor with 256, so the pattern runs through all 256 byte values before it
  // repeats: index 36 gives 252, and index 37 gives 259, which wraps to 3.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7);
  // The lengths cover the three ways a WebSocket frame states its payload size: up to 125 bytes in
  // the header's own 7 bits, 300 in a 16-bit field, and 70000, above 65535, in a 64-bit one. The
  // binary literal needs its explicit length of 5, or the string would end at the first zero byte.
  const std::vector<std::pair<std::string, bool>> sent = {
      {"hello", false},
      {std::string("a\0b\0\xff", 5), true},
      {"", false},
      {std::string(300, 'x'), false},
      {large, true},
      {"\xc3\xa9t\xc3\xa9", false},
  };
  for (const auto& [payload, binary] : sent) {
    if (binary) {
      client.sendBinary(payload.data(), payload.size());
    } else {
      client.send(payload);
    }
  }
  ASSERT_TRUE(pollUntil(client, [&] { return events.messages.size() == sent.size(); }));
  // Each pair holds the payload and its binary flag, so this checks order, bytes and message type
  // together.
  EXPECT_EQ(events.messages, sent);
  EXPECT_FALSE(events.closed);
}

TEST_F(WebSocketClientTest, aPollFromInsideACallbackSendsWhatIsQueuedAndEveryFrameArrivesOnce) {
  // Handlers that answer and push the answer out at once, as a game's
  // handler that leaves a room does: the three echoes wait together in the
  // client's buffer while the first one's handler polls.
  std::vector<std::string> received;
  std::optional<int> closed;
  client.connect(
      url(),
      [&] {
        for (const char* text : {"first", "second", "third"}) client.send(text);
        client.poll();
      },
      [&](const std::string& message, bool) {
        received.push_back(message);
        // Only texts without the prefix are answered. Without this test the echo of "reply:first"
        // would itself be answered, and the exchange would never end.
        if (message.rfind("reply:", 0) != 0) {
          client.send("reply:" + message);
          client.poll();
        }
      },
      [&](int code, const std::string&) { closed = code; }, [](const std::string&) {});
  // Six are three echoes and the echoes of their three replies. A close also ends the wait, so a
  // lost connection shows in the checks below and not as a timeout.
  ASSERT_TRUE(pollUntil(client, [&] { return received.size() >= 6 || closed; }));
  // Polling on after the sixth message gives a frame delivered twice the time to show up.
  pollFor(client, 200ms);
  EXPECT_EQ(received, (std::vector<std::string>{"first", "second", "third", "reply:first", "reply:second",
                                                "reply:third"}));
  EXPECT_FALSE(closed);
}

TEST_F(WebSocketClientTest, serverCloseCodeAndReasonReachTheCloseCallback) {
  open();
  client.send("close-bye");
  ASSERT_TRUE(pollUntil(client, [&] { return events.closed.has_value(); }));
  EXPECT_EQ(*events.closed, std::make_pair(1000, std::string("bye")));
  EXPECT_EQ(events.order, (std::vector<std::string>{"open", "close"}));
  // Our answering close frame carried the same code back.
  EXPECT_EQ(peer.waitForLine("closed ", 5s).value_or(""), "closed 1000 bye");
}

TEST_F(WebSocketClientTest, nextConnectionStartsWithoutTheOldCloseCode) {
  open();
  client.send("close-bye");
  ASSERT_TRUE(pollUntil(client, [&] { return events.closed.has_value(); }));
  // Without this reset open() would find the old "open" and return at once, and the wait after
  // "drop" would be met by the first connection's close code.
  events = Events{};
  open();
  client.send("drop");
  ASSERT_TRUE(pollUntil(client, [&] { return events.closed.has_value(); }));
  // 1006 is the code the WebSocket standard reserves for a connection that ended without a close
  // frame; it is not sent on the wire. A 1000 here would be left over from the first connection.
  EXPECT_EQ(*events.closed, std::make_pair(1006, std::string())) << "dropped without a close frame";
  EXPECT_EQ(events.order, (std::vector<std::string>{"open", "error", "close"}));
}

TEST_F(WebSocketClientTest, closeSendsANormalCloseFrameAndReportsOnce) {
  open();
  client.close();
  // If this were sent, the peer's echo could turn up in events.messages, which must stay empty.
  client.send("after close");
  ASSERT_TRUE(pollUntil(client, [&] { return events.closed.has_value(); }));
  // The trailing blank stands before an empty reason: the close frame carried 1000 and no text.
  EXPECT_EQ(peer.waitForLine("closed ", 5s).value_or(""), "closed 1000 ");
  pollFor(client, 100ms);
  EXPECT_EQ(events.order, (std::vector<std::string>{"open", "close"}));
  EXPECT_TRUE(events.messages.empty());
}

TEST_F(WebSocketClientTest, sendsBeforeOpenAndAfterCloseAreDropped) {
  events.connect(client, url());
  // Sent straight after connect(), before any poll has reported the connection open. The message
  // is dropped and not queued, so no echo of it follows once the connection opens.
  client.send("too early");
  ASSERT_TRUE(pollUntil(client, [&] { return events.opened(); }));
  client.send("close-bye");
  ASSERT_TRUE(pollUntil(client, [&] { return events.closed.has_value(); }));
  client.send("too late");
  const std::string bytes = "x";
  client.sendBinary(bytes.data(), bytes.size());
  // Leaves time for an echo or for a further event that the late sends might cause.
  pollFor(client, 100ms);
  EXPECT_TRUE(events.messages.empty());
  EXPECT_EQ(events.order, (std::vector<std::string>{"open", "close"}));
}

TEST_F(WebSocketClientTest, fragmentedMessageArrivesJoined) {
  open();
  client.send("fragments");
  ASSERT_TRUE(pollUntil(client, [&] { return !events.messages.empty(); }));
  // The first message is already the whole "hello", so no callback ran for a single fragment.
  EXPECT_EQ(events.messages.front(), std::make_pair(std::string("hello"), false));
}

TEST_F(WebSocketClientTest, pingFromTheServerIsAnswered) {
  open();
  client.send("ping");
  ASSERT_TRUE(pollUntil(client, [&] { return !events.messages.empty(); }));
  // A pong must repeat the payload of its ping, so the "p" that the peer reports back shows that
  // the client copied it.
  EXPECT_EQ(events.messages.front().first, "pong:p");
}

TEST_F(WebSocketClientTest, callbackMayReconnectAndTheOldConnectionReportsNoMore) {
  open();
  Events second;
  // The second connect() is made while the first connection is still open. The replaced connection
  // reports no close: its events still hold only "open" at the end. The message and error
  // callbacks are left empty, which the client has to accept.
  client.connect(
      url(), [&] { second.order.push_back("open"); }, {},
      [&](int, const std::string&) { second.order.push_back("close"); }, {});
  ASSERT_TRUE(pollUntil(client, [&] { return !second.order.empty(); }));
  pollFor(client, 100ms);
  EXPECT_EQ(second.order, std::vector<std::string>{"open"});
  EXPECT_EQ(events.order, std::vector<std::string>{"open"});
}

TEST_F(WebSocketClientTest, destroyingTheClientWhileOpenCallsNothing) {
  // Held by pointer so that the client can be destroyed in mid-test, while the events and the peer
  // live on to show what happened.
  auto owned = std::make_unique<MyWebSocketClient>();
  events.connect(*owned, url());
  ASSERT_TRUE(pollUntil(*owned, [&] { return events.opened(); }));
  owned.reset();
  EXPECT_EQ(events.order, std::vector<std::string>{"open"});
  // Only the start of the line is compared: the peer must notice the end of the connection,
  // whatever code it saw.
  EXPECT_EQ(peer.waitForLine("closed ", 5s).value_or("").substr(0, 7), "closed ");
}

TEST(WebSocketClient, refusedConnectionGivesErrorThenCloseAndNeverOpens) {
  // Bound, never listening, for the whole test: the port refuses.
  const Zorvane3D::Testing::RefusingPort down;
  const int port = down.port;

  MyWebSocketClient client;
  Events events;
  events.connect(client, "ws://127.0.0.1:" + std::to_string(port) + "/");
  ASSERT_TRUE(pollUntil(client, [&] { return events.closed.has_value(); }));
  EXPECT_EQ(events.order, (std::vector<std::string>{"error", "close"}));
  EXPECT_NE(events.error.find("refused"), std::string::npos) << events.error;
  // Code 0 with no reason stands for a connection that never opened, unlike the 1006 of one that
  // opened and was then dropped.
  EXPECT_EQ(*events.closed, std::make_pair(0, std::string()));
}

TEST(WebSocketClient, emptyUrlGivesNoCallbackAndAnUnusableOneGivesErrorThenClose) {
  MyWebSocketClient client;
  Events events;
  events.connect(client, "");
  pollFor(client, 20ms);
  EXPECT_TRUE(events.order.empty());
  // In turn: a scheme that is not a WebSocket one, no host, a port above 65535, and user
  // information before the host. The same client takes all four, so a failed attempt must leave it
  // able to connect again.
  for (const std::string url : {"http://127.0.0.1/", "ws://", "ws://host:99999/", "ws://user@127.0.0.1/"}) {
    Events failing;
    failing.connect(client, url);
    ASSERT_TRUE(pollUntil(client, [&] { return failing.closed.has_value(); })) << url;
    EXPECT_EQ(failing.order, (std::vector<std::string>{"error", "close"})) << url;
  }
}

namespace {

class SecureWebSocketTest : public ::testing::Test {
 protected:
  const Testing::TestCertificateAuthority& authority = Testing::TestCertificateAuthority::instance();
  // The bundle is set through the class and not on one client, so it outlasts the clients of a
  // test. TearDown sets it again to keep the test authority out of later tests.
  void SetUp() override { MyWebSocketClient::setCaBundle(authority.caCertificate().string()); }
  void TearDown() override { MyWebSocketClient::setCaBundle(""); }
};

}  // namespace

TEST_F(SecureWebSocketTest, trustedCertificateForTheHostOpens) {
  NodePeer peer(&authority.loopbackServer());
  ASSERT_EQ(peer.error(), "");
  MyWebSocketClient client;
  Events events;
  events.connect(client, "wss://localhost:" + std::to_string(peer.port()) + "/");
  ASSERT_TRUE(pollUntil(client, [&] { return !events.order.empty(); }, 15s));
  ASSERT_TRUE(events.opened()) << events.error;
  client.send("over tls");
  ASSERT_TRUE(pollUntil(client, [&] { return !events.messages.empty(); }));
  EXPECT_EQ(events.messages.front(), std::make_pair(std::string("over tls"), false));
}

TEST_F(SecureWebSocketTest, certificateForAnotherHostErrorsAndNeverOpens) {
  // Issued by the authority the fixture has made trusted, so the host name is the only thing wrong
  // with it.
  const Testing::TlsCredentials other = authority.issue({"other.example"});
  NodePeer peer(&other);
  ASSERT_EQ(peer.error(), "");
  MyWebSocketClient client;
  Events events;
  events.connect(client, "wss://localhost:" + std::to_string(peer.port()) + "/");
  ASSERT_TRUE(pollUntil(client, [&] { return events.closed.has_value(); }, 15s));
  EXPECT_EQ(events.order, (std::vector<std::string>{"error", "close"}));
  EXPECT_NE(events.error.find("TLS"), std::string::npos) << events.error;
}

TEST_F(SecureWebSocketTest, certificateFromAnUntrustedAuthorityErrorsAndNeverOpens) {
  NodePeer peer(&authority.loopbackServer());
  ASSERT_EQ(peer.error(), "");
  // The peer uses the same certificate as in the test that opens; only the trusted authorities
  // differ. This must come before connect().
  MyWebSocketClient::setCaBundle("");
  MyWebSocketClient client;
  Events events;
  events.connect(client, "wss://localhost:" + std::to_string(peer.port()) + "/");
  ASSERT_TRUE(pollUntil(client, [&] { return events.closed.has_value(); }, 15s));
  EXPECT_EQ(events.order, (std::vector<std::string>{"error", "close"}));
}

TEST_F(SecureWebSocketTest, serversOfferingOnlyTlsBelow12AreRefused) {
  struct Case {
    std::pair<std::string, std::string> versions;
    bool opens;
  };
  // Each pair is the lowest and highest version the server offers. The last case opens although
  // its range starts at 1.1, because one shared version of 1.2 or later is enough.
  const std::vector<Case> cases = {
      {{"TLSv1", "TLSv1"}, false},
      {{"TLSv1.1", "TLSv1.1"}, false},
      {{"TLSv1.2", "TLSv1.2"}, true},
      {{"TLSv1.1", "TLSv1.3"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.versions.first + " to " + c.versions.second);
    NodePeer peer(&authority.loopbackServer(), c.versions);
    ASSERT_EQ(peer.error(), "");
    MyWebSocketClient client;
    Events events;
    events.connect(client, "wss://localhost:" + std::to_string(peer.port()) + "/");
    // Waits for either outcome, so a case that goes the wrong way fails at its own check below and
    // not by running out of time.
    ASSERT_TRUE(pollUntil(client, [&] { return events.closed.has_value() || events.opened(); }, 15s));
    if (c.opens) {
      EXPECT_TRUE(events.opened()) << events.error;
    } else {
      EXPECT_EQ(events.order, (std::vector<std::string>{"error", "close"}));
      EXPECT_NE(events.error.find("TLS handshake failed"), std::string::npos) << events.error;
    }
  }
}
