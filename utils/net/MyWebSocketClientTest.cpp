#include "utils/net/MyWebSocketClient.h"

#include "testing/TestCertificateAuthority.h"
#include "utils/net/WebSocketTestEvents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace Zorvane3D;
using Testing::pollFor;
using Testing::pollUntil;
using Events = Testing::WebSocketEvents;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

fs::path nodeModules() {
  const char* configured = std::getenv("ZRV_TEST_NODE_MODULES");
  return configured && *configured ? fs::path(configured) : fs::path(ZRV_DEFAULT_TEST_NODE_MODULES);
}

// The ws package's server, run by Node.js on 127.0.0.1 (WebSocketTestPeer.cjs).
class NodePeer {
 public:
  // Empty `error()` when the peer listens. `tlsVersions` limits a TLS
  // peer to a range of versions, by Node's names ("TLSv1.1" ...).
  explicit NodePeer(const Testing::TlsCredentials* tls = nullptr,
                    const std::pair<std::string, std::string>& tlsVersions = {}) {
    const fs::path modules = nodeModules();
    if (!fs::exists(modules / "ws" / "package.json")) {
      error_ = "the npm package ws is not installed in " + modules.string() +
               ": run scripts/test, which installs it (or set ZRV_TEST_NODE_MODULES)";
      return;
    }
    int input[2];
    int output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
      error_ = "cannot create pipes";
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    std::vector<std::string> arguments = {"node", ZRV_WS_TEST_PEER};
    if (tls) {
      arguments.push_back(tls->certificate.string());
      arguments.push_back(tls->privateKey.string());
      if (!tlsVersions.first.empty()) {
        arguments.push_back(tlsVersions.first);
        arguments.push_back(tlsVersions.second);
      }
    }
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
      if (std::string(*entry).rfind("ZRV_TEST_NODE_MODULES=", 0) != 0) environment.emplace_back(*entry);
    }
    environment.push_back("ZRV_TEST_NODE_MODULES=" + modules.string());
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const int spawned = posix_spawnp(&pid_, "node", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    toPeer_ = input[1];
    fromPeer_ = output[0];
    if (spawned != 0) {
      pid_ = -1;
      error_ = "cannot start node (Node.js is needed for the WebSocket tests; scripts/install-deps installs it): " +
               std::string(strerror(spawned));
      return;
    }
    const auto line = waitForLine("port ", 15s);
    if (!line) {
      error_ = "the ws peer did not start listening; its output: " + output_;
      return;
    }
    port_ = std::stoi(line->substr(5));
  }

  ~NodePeer() {
    if (toPeer_ >= 0) close(toPeer_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (fromPeer_ >= 0) close(fromPeer_);
  }

  const std::string& error() const { return error_; }
  int port() const { return port_; }

  // The next whole output line starting with `prefix`.
  std::optional<std::string> waitForLine(const std::string& prefix, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      std::size_t start = 0;
      for (std::size_t end; (end = output_.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = output_.substr(start, end - start);
        if (line.rfind(prefix, 0) == 0) {
          output_.erase(0, end + 1);
          return line;
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd waiting{fromPeer_, POLLIN, 0};
      if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(fromPeer_, buffer, sizeof buffer);
      if (n <= 0) return std::nullopt;
      output_.append(buffer, static_cast<std::size_t>(n));
    }
  }

 private:
  pid_t pid_ = -1;
  int toPeer_ = -1;
  int fromPeer_ = -1;
  int port_ = 0;
  std::string output_;
  std::string error_;
};

class WebSocketClientTest : public ::testing::Test {
 protected:
  NodePeer peer;
  MyWebSocketClient client;
  Events events;

  void SetUp() override { ASSERT_EQ(peer.error(), "") << "the WebSocket peer is unavailable"; }

  std::string url(const std::string& path = "/") const { return "ws://127.0.0.1:" + std::to_string(peer.port()) + path; }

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
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7);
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
  EXPECT_EQ(events.messages, sent);
  EXPECT_FALSE(events.closed);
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
  events = Events{};
  open();
  client.send("drop");
  ASSERT_TRUE(pollUntil(client, [&] { return events.closed.has_value(); }));
  EXPECT_EQ(*events.closed, std::make_pair(1006, std::string())) << "dropped without a close frame";
  EXPECT_EQ(events.order, (std::vector<std::string>{"open", "error", "close"}));
}

TEST_F(WebSocketClientTest, closeSendsANormalCloseFrameAndReportsOnce) {
  open();
  client.close();
  client.send("after close");
  ASSERT_TRUE(pollUntil(client, [&] { return events.closed.has_value(); }));
  EXPECT_EQ(peer.waitForLine("closed ", 5s).value_or(""), "closed 1000 ");
  pollFor(client, 100ms);
  EXPECT_EQ(events.order, (std::vector<std::string>{"open", "close"}));
  EXPECT_TRUE(events.messages.empty());
}

TEST_F(WebSocketClientTest, sendsBeforeOpenAndAfterCloseAreDropped) {
  events.connect(client, url());
  client.send("too early");
  ASSERT_TRUE(pollUntil(client, [&] { return events.opened(); }));
  client.send("close-bye");
  ASSERT_TRUE(pollUntil(client, [&] { return events.closed.has_value(); }));
  client.send("too late");
  const std::string bytes = "x";
  client.sendBinary(bytes.data(), bytes.size());
  pollFor(client, 100ms);
  EXPECT_TRUE(events.messages.empty());
  EXPECT_EQ(events.order, (std::vector<std::string>{"open", "close"}));
}

TEST_F(WebSocketClientTest, fragmentedMessageArrivesJoined) {
  open();
  client.send("fragments");
  ASSERT_TRUE(pollUntil(client, [&] { return !events.messages.empty(); }));
  EXPECT_EQ(events.messages.front(), std::make_pair(std::string("hello"), false));
}

TEST_F(WebSocketClientTest, pingFromTheServerIsAnswered) {
  open();
  client.send("ping");
  ASSERT_TRUE(pollUntil(client, [&] { return !events.messages.empty(); }));
  EXPECT_EQ(events.messages.front().first, "pong:p");
}

TEST_F(WebSocketClientTest, callbackMayReconnectAndTheOldConnectionReportsNoMore) {
  open();
  Events second;
  client.connect(
      url(), [&] { second.order.push_back("open"); }, {},
      [&](int, const std::string&) { second.order.push_back("close"); }, {});
  ASSERT_TRUE(pollUntil(client, [&] { return !second.order.empty(); }));
  pollFor(client, 100ms);
  EXPECT_EQ(second.order, std::vector<std::string>{"open"});
  EXPECT_EQ(events.order, std::vector<std::string>{"open"});
}

TEST_F(WebSocketClientTest, destroyingTheClientWhileOpenCallsNothing) {
  auto owned = std::make_unique<MyWebSocketClient>();
  events.connect(*owned, url());
  ASSERT_TRUE(pollUntil(*owned, [&] { return events.opened(); }));
  owned.reset();
  EXPECT_EQ(events.order, std::vector<std::string>{"open"});
  EXPECT_EQ(peer.waitForLine("closed ", 5s).value_or("").substr(0, 7), "closed ");
}

TEST(WebSocketClient, refusedConnectionGivesErrorThenCloseAndNeverOpens) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);  // bound, never listening: the port refuses

  MyWebSocketClient client;
  Events events;
  events.connect(client, "ws://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/");
  ASSERT_TRUE(pollUntil(client, [&] { return events.closed.has_value(); }));
  EXPECT_EQ(events.order, (std::vector<std::string>{"error", "close"}));
  EXPECT_NE(events.error.find("refused"), std::string::npos) << events.error;
  EXPECT_EQ(*events.closed, std::make_pair(0, std::string()));
}

TEST(WebSocketClient, emptyUrlGivesNoCallbackAndAnUnusableOneGivesErrorThenClose) {
  MyWebSocketClient client;
  Events events;
  events.connect(client, "");
  pollFor(client, 20ms);
  EXPECT_TRUE(events.order.empty());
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
    ASSERT_TRUE(pollUntil(client, [&] { return events.closed.has_value() || events.opened(); }, 15s));
    if (c.opens) {
      EXPECT_TRUE(events.opened()) << events.error;
    } else {
      EXPECT_EQ(events.order, (std::vector<std::string>{"error", "close"}));
      EXPECT_NE(events.error.find("TLS handshake failed"), std::string::npos) << events.error;
    }
  }
}
