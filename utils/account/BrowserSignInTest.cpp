#include "utils/account/BrowserSignIn.h"

#include "testing/FramesUntil.h"
#include "testing/LoopbackPorts.h"
#include "testing/OtherUser.h"
#include "testing/OtherUserConnections.h"
#include "testing/PeakMemory.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "utils/account/AccountTestFixture.h"
#include "utils/account/SignInTestSupport.h"
#include "utils/net/Base64.h"
#include "utils/net/UrlUtils.h"
#include "utils/net/ZrvLocalHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <regex>
#include <thread>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;

namespace {

constexpr int kFirstPort = 47800;
constexpr int kPortCount = 20;

// A loopback socket listening on `port`; `held()` is false when another
// program already had it, which leaves the port taken just the same.
class HeldPort {
 public:
  explicit HeldPort(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // As the listener does, so that closed connections of earlier tests do
    // not keep the port from being taken.
    int yes = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    held_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 1) == 0;
    inUse_ = !held_ && errno == EADDRINUSE;
  }
  ~HeldPort() { close(fd_); }
  bool held() const { return held_; }
  // Another socket has the address: a listener, or a connection whose local
  // port it is. A sign-in listener cannot have it either.
  bool inUse() const { return inUse_; }

 private:
  int fd_ = -1;
  bool held_ = false;
  bool inUse_ = false;
};

const std::string kSuccessPage =
    "<html><body style='font-family:sans-serif;text-align:center;padding-top:60px'><h3>Signed in to "
    "Zorvane3D</h3><p>You can close this window and return to the editor.</p></body></html>";

class BrowserSignInTest : public ::testing::Test {
 protected:
  PortRangeLock lock;
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  ServiceAt service{"https://svc.example"};
  // Shared with the waiter thread, which may outlive a test's last step.
  std::shared_ptr<AuthenticationManager> account = std::make_shared<AuthenticationManager>();
  std::vector<std::string> opened;
  std::vector<std::pair<bool, std::string>> reports;
  // Milliseconds on the attempts' clock, which only the test moves; shared
  // with waiter threads that may outlive the test.
  std::shared_ptr<std::atomic<std::int64_t>> elapsed = std::make_shared<std::atomic<std::int64_t>>(0);
  // The default wait on the test's clock, looked at often.
  BrowserSignIn::Options options = [this] {
    BrowserSignIn::Options quick;
    quick.step = 5ms;
    quick.linger = 20ms;
    quick.clock = [elapsed = elapsed] {
      return std::chrono::steady_clock::time_point(std::chrono::milliseconds(elapsed->load()));
    };
    return quick;
  }();

  void advance(std::chrono::milliseconds by) { *elapsed += by.count(); }

  void begin(bool browserOpens = true) {
    BrowserSignIn::begin(
        options, [this](bool success, const std::string& message) { reports.emplace_back(success, message); },
        [this, browserOpens](const std::string& url) {
          opened.push_back(url);
          return browserOpens;
        },
        [account = account](AuthenticationManager::GoogleLoginResult result) {
          account->deliverGoogleResult(std::move(result));
        });
  }

  // The return address the service's page was given.
  std::string returnAddress() const { return opened.empty() ? "" : signInReturnAddress(opened.back()); }
  int listenerPort() const { return opened.empty() ? 0 : signInPort(opened.back()); }
  std::string state() const { return opened.empty() ? "" : signInState(opened.back()); }
  bool updateUntilReported(std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (reports.empty() && std::chrono::steady_clock::now() < deadline) {
      account->update();
      std::this_thread::sleep_for(5ms);
    }
    return !reports.empty();
  }
  // An attempt still waiting ends with the test.
  void TearDown() override {
    advance(options.wait);
    waitForFreePort();
  }
  // Lets the attempt's waiter stop its listener before the next attempt.
  void waitForFreePort() const {
    const int port = listenerPort();
    for (int i = 0; port != 0 && i < 500; ++i) {
      if (HeldPort(port).held()) return;
      std::this_thread::sleep_for(10ms);
    }
  }
};

}  // namespace

TEST(BrowserSignInOptions, defaultsAreTheRangeAndTheFiveMinuteWait) {
  const BrowserSignIn::Options defaults;
  EXPECT_EQ(defaults.firstPort, 47800);
  EXPECT_EQ(defaults.portCount, 20);
  EXPECT_EQ(defaults.wait, 300s);
  EXPECT_EQ(defaults.step, 100ms);
  EXPECT_EQ(defaults.linger, 500ms);
  const auto before = std::chrono::steady_clock::now();
  EXPECT_GE(defaults.clock(), before) << "the steady clock";
}

TEST_F(BrowserSignInTest, allPortsTakenReportsAtOnceAndOpensNoBrowser) {
  std::vector<std::unique_ptr<HeldPort>> taken;
  for (int port = kFirstPort; port < kFirstPort + kPortCount; ++port) {
    // A port not held here must be in use by another socket, or the real
    // sign-in below would open a browser. The range lies among the ports the
    // system gives outgoing connections, so a connection of another test may
    // have it: that keeps the sign-in from it as well.
    taken.push_back(std::make_unique<HeldPort>(port));
    ASSERT_TRUE(taken.back()->held() || taken.back()->inUse()) << "port " << port << " is neither held nor in use";
  }
  std::vector<std::pair<bool, std::string>> direct;
  account->googleLogin([&](bool success, const std::string& message) { direct.emplace_back(success, message); });
  EXPECT_EQ(direct, (std::vector<std::pair<bool, std::string>>{{false, "Could not open a local sign-in listener"}}));
}

TEST_F(BrowserSignInTest, signsInOnTheNextFreePortAtTheNextUpdate) {
  HeldPort first(kFirstPort);
  HeldPort second(kFirstPort + 1);
  begin();
  ASSERT_EQ(opened.size(), 1u);
  // The next port after the held ones, unless another socket of the machine
  // has that one too.
  EXPECT_GE(listenerPort(), kFirstPort + 2);
  EXPECT_LT(listenerPort(), kFirstPort + kPortCount);
  EXPECT_EQ(returnAddress(), "https://svc.example/google_login_bridge.php?zrvport=" + std::to_string(listenerPort()) +
                                 "&state=" + state());
  ASSERT_EQ(state().size(), 32u);

  const auto page = visit(listenerPort(), "/callback?state=" + state() +
                                              "&token=g-tok&expiry=100&refresh_after=x&user_id=12&username=caf%C3%A9");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->body, kSuccessPage);
  EXPECT_TRUE(reports.empty());
  EXPECT_FALSE(account->isAuthenticated()) << "the session changes only in update";
  ASSERT_TRUE(updateUntilReported());
  EXPECT_EQ(reports, (std::vector<std::pair<bool, std::string>>{{true, "Google sign-in successful"}}));
  EXPECT_TRUE(account->isAuthenticated());
  EXPECT_EQ(account->getUsername(), "caf\xC3\xA9");
  EXPECT_EQ(account->getUserId(), "12");
  const auto saved = account->loadTokenFromFile();
  EXPECT_EQ(saved.token, "g-tok");
  EXPECT_EQ(saved.expiry, 100);
  EXPECT_EQ(saved.refreshAfter, 0);
}

TEST_F(BrowserSignInTest, wrongOrMissingStateGets403AndTheAttemptGoesOn) {
  begin();
  const int port = listenerPort();
  for (const std::string& target : std::vector<std::string>{"/?token=t", "/?state=0123456789abcdef0123456789abcdef&token=t",
                                   "/?state=" + state() + "x&token=t"}) {
    const auto page = visit(port, target);
    ASSERT_TRUE(page) << target;
    EXPECT_EQ(page->status, 403) << target;
    EXPECT_EQ(page->body, "<html><body>Invalid sign-in state.</body></html>");
  }
  account->update();
  EXPECT_TRUE(reports.empty());

  EXPECT_EQ(visit(port, "/any/path?token=t1&state=" + state())->status, 200);
  const auto again = visit(port, "/?token=t2&state=" + state());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 403) << "the state counts once";
  EXPECT_EQ(again->body, "<html><body>This sign-in is already complete.</body></html>");
  ASSERT_TRUE(updateUntilReported());
  account->update();
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(account->getSessionToken(), "t1");
}

TEST_F(BrowserSignInTest, serviceErrorIsFormDecodedAndShownEscaped) {
  struct Case {
    std::string query;
    std::string message;
    std::string page;
  };
  const std::string closing = " \xE2\x80\x94 you can close this window.</body></html>";
  const std::vector<Case> cases = {
      {"&error=Access%20denied", "Access denied", "<html><body>Access denied" + closing},
      {"&error=Access+denied%3A+caf%C3%A9", "Access denied: caf\xC3\xA9",
       "<html><body>Access denied: caf\xC3\xA9" + closing},
      {"&error=<b>&x", "<b>", "<html><body>&lt;b&gt;" + closing},
      {"&error=%3Cscript%3E", "<script>", "<html><body>&lt;script&gt;" + closing},
      {"&error='\"", "'\"", "<html><body>&#39;&quot;" + closing},
      {"&error=100%", "100%", "<html><body>100%" + closing},
      {"", "Google sign-in failed", "<html><body>Google sign-in failed" + closing},
      {"&token=a%0D%0AX-Evil:+1", "Google sign-in failed: the service sent a malformed token",
       "<html><body>Google sign-in failed: the service sent a malformed token" + closing},
  };
  for (const Case& c : cases) {
    reports.clear();
    begin();
    const auto page = visit(listenerPort(), "/?state=" + state() + c.query);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, c.page);
    ASSERT_TRUE(updateUntilReported());
    EXPECT_EQ(reports, (std::vector<std::pair<bool, std::string>>{{false, c.message}}));
    EXPECT_FALSE(account->isAuthenticated());
    waitForFreePort();
  }
}

TEST_F(BrowserSignInTest, callbackValuesAreFormDecoded) {
  begin();
  const std::string values = "&token=ab%2Bc%2F%3D%3D&expiry=%3100&user_id=1%32&username=Jo+Sm%C3%AFth";
  const auto page = visit(listenerPort(), "/?state=" + state() + values);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  ASSERT_TRUE(updateUntilReported());
  EXPECT_EQ(account->getSessionToken(), "ab+c/==");
  EXPECT_EQ(account->getUsername(), "Jo Sm\xC3\xAFth");
  EXPECT_EQ(account->getUserId(), "12");
  EXPECT_EQ(account->loadTokenFromFile().expiry, 100);
}

TEST_F(BrowserSignInTest, stateExpiresWithTheWaitEvenWhileTheListenerLingers) {
  options.linger = 1s;
  begin();
  advance(options.wait);
  const auto page = visit(listenerPort(), "/?token=late&state=" + state());
  ASSERT_TRUE(page) << "the listener is still up";
  EXPECT_EQ(page->status, 403);
  EXPECT_EQ(page->body, "<html><body>This sign-in has expired. Start it again from the editor.</body></html>");
  ASSERT_TRUE(updateUntilReported());
  EXPECT_EQ(reports, (std::vector<std::pair<bool, std::string>>{{false, "Google sign-in timed out"}}));
  EXPECT_FALSE(account->isAuthenticated());
}

TEST_F(BrowserSignInTest, theStateHoldsUntilTheLastMomentOfTheWait) {
  begin();
  advance(options.wait - 1ms);
  const auto page = visit(listenerPort(), "/?token=just-in-time&state=" + state());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  ASSERT_TRUE(updateUntilReported());
  EXPECT_EQ(reports, (std::vector<std::pair<bool, std::string>>{{true, "Google sign-in successful"}}));
  EXPECT_EQ(account->getSessionToken(), "just-in-time");
}

TEST_F(BrowserSignInTest, waiterGivesUpWhenItsTimeIsOverAndFreesThePort) {
  begin();
  const int port = listenerPort();
  advance(options.wait - 1ms);
  // Twenty of the waiter's looks, short of the end.
  EXPECT_FALSE(updateUntilReported(20 * options.step));
  EXPECT_TRUE(HeldPort(port).inUse()) << "still listening";
  advance(1ms);
  ASSERT_TRUE(updateUntilReported());
  EXPECT_EQ(reports, (std::vector<std::pair<bool, std::string>>{{false, "Google sign-in timed out"}}));
  waitForFreePort();
  ZrvLocalHttpServer next;
  EXPECT_TRUE(next.start(port, [](const ZrvLocalHttpServer::Request&) { return ZrvLocalHttpServer::Response{}; }));
}

TEST_F(BrowserSignInTest, browserThatCannotOpenStopsTheListenerAndReportsAtOnce) {
  begin(false);
  EXPECT_EQ(reports,
            (std::vector<std::pair<bool, std::string>>{{false, "Could not open the browser for Google sign-in"}}));
  HeldPort again(listenerPort());
  EXPECT_TRUE(again.held());
}

TEST_F(BrowserSignInTest, theAccountsSettableOpenerGetsTheAddressAndItsRefusalIsReported) {
  std::vector<std::pair<bool, std::string>> direct;
  account->setBrowserOpener([this](const std::string& url) {
    opened.push_back(url);
    return false;
  });
  account->googleLogin([&](bool success, const std::string& message) { direct.emplace_back(success, message); });
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(returnAddress().rfind("https://svc.example/google_login_bridge.php?zrvport=", 0), 0u) << opened.back();
  EXPECT_EQ(direct,
            (std::vector<std::pair<bool, std::string>>{{false, "Could not open the browser for Google sign-in"}}));
  waitForFreePort();

  // An opener that takes the address: the sign-in finishes at its callback.
  account->setBrowserOpener([this](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  account->googleLogin([&](bool success, const std::string& message) { reports.emplace_back(success, message); });
  ASSERT_EQ(opened.size(), 2u);
  ASSERT_TRUE(visit(listenerPort(), "/callback?state=" + state() + "&token=t&expiry=4102444800&username=u"));
  ASSERT_TRUE(updateUntilReported());
  EXPECT_EQ(reports, (std::vector<std::pair<bool, std::string>>{{true, "Google sign-in successful"}}));
}

TEST_F(BrowserSignInTest, aStrangersEndlessLineOrBodyIsCutAtItsCapAndTheSignInGoesOn) {
  begin();
  const int port = listenerPort();
  ASSERT_NE(port, 0);
  // A line without end, sent as fast as the listener takes it.
  const int endless = connectLoopback(port);
  ASSERT_GE(endless, 0);
  const bool peakReset = PeakMemory::reset();
  const std::size_t before = PeakMemory::currentBytes();
  auto sender = std::async(std::launch::async, [endless] {
    std::vector<char> chunk(64 * 1024, 'a');
    std::size_t sent = 0;
    for (ssize_t n; sent < (std::size_t{256} << 20) && (n = send(endless, chunk.data(), chunk.size(), MSG_NOSIGNAL)) > 0;) {
      sent += static_cast<std::size_t>(n);
    }
    return sent;
  });
  const std::string reply = readHttpReply(endless, 30s);
  EXPECT_LT(sender.get(), std::size_t{64} << 20);
  close(endless);
  EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 431") << reply.substr(0, 100);
  if (peakReset) {
    const std::size_t peak = PeakMemory::peakBytes();
    EXPECT_LT(peak - std::min(before, peak), std::size_t{16} << 20) << "bytes of peak memory for an endless line";
  }
  // The callback carries everything in its query: a body is refused unread.
  const int posting = connectLoopback(port);
  ASSERT_GE(posting, 0);
  const std::string post = "POST /callback HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000000\r\n\r\n";
  send(posting, post.data(), post.size(), MSG_NOSIGNAL);
  EXPECT_EQ(readHttpReply(posting, 30s).substr(0, 12), "HTTP/1.1 413");
  close(posting);
  account->update();
  EXPECT_TRUE(reports.empty());

  ASSERT_TRUE(visit(port, "/callback?state=" + state() + "&token=t&expiry=4102444800&username=u"));
  ASSERT_TRUE(updateUntilReported());
  EXPECT_EQ(reports, (std::vector<std::pair<bool, std::string>>{{true, "Google sign-in successful"}}));
}

TEST_F(BrowserSignInTest, anotherAccountsTricklingConnectionsAreRefusedAndTheOwnersCallbackIsServedAtOnce) {
  ASSERT_TRUE(canBecomeOtherUser()) << kNeedsRoot;
  begin();
  const int port = listenerPort();
  ASSERT_NE(port, 0);
  // Built before the fork: the child only makes system calls.
  constexpr int kStrangers = 140;
  const std::string head = "POST /callback HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                           "\r\nContent-Length: 65536\r\n\r\n";
  int ready[2];
  int result[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(result), 0);
  const pid_t child = forkAsOtherUser();
  if (child == 0) {
    close(ready[0]);
    close(result[0]);
    int fds[kStrangers];
    for (int& fd : fds) {
      fd = connectLoopback(port);
      if (fd < 0) _exit(3);
      send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    }
    (void)!write(ready[1], "r", 1);
    // A byte of each body every 100 ms for as long as its connection lasts
    // (a minute at most), then how many met the bare 403.
    unsigned char refused = 0;
    int open = kStrangers;
    for (int round = 0; open > 0 && round < 600; ++round) {
      for (int& fd : fds) {
        if (fd < 0) continue;
        char reply[16];
        const ssize_t n = recv(fd, reply, sizeof reply, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
          send(fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
          continue;
        }
        if (n >= 12 && std::memcmp(reply, "HTTP/1.1 403", 12) == 0) ++refused;
        close(fd);
        fd = -1;
        --open;
      }
      usleep(100000);
    }
    (void)!write(result[1], &refused, 1);
    _exit(0);
  }
  close(ready[1]);
  close(result[1]);
  char signal = 0;
  const bool made = read(ready[0], &signal, 1) == 1;
  close(ready[0]);
  if (made) {
    const auto before = std::chrono::steady_clock::now();
    const auto page = visit(port, "/callback?state=" + state() + "&token=t&expiry=4102444800&username=u");
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_TRUE(page && page->status == 200 && page->body == kSuccessPage)
        << (page ? std::to_string(page->status) + " " + page->body : "no answer");
    EXPECT_LT(took, 1s) << "the owner's callback waited behind the other account's connections";
  }
  // The count comes once every connection of the child has ended.
  unsigned char refused = 0;
  pollfd counting{result[0], POLLIN, 0};
  const bool counted = poll(&counting, 1, 30000) == 1 && read(result[0], &refused, 1) == 1;
  close(result[0]);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(made) << "the other account's connections were not made; child status " << status;
  ASSERT_TRUE(counted) << "child status " << status;
  EXPECT_EQ(refused, kStrangers) << "connections closed at the accept with a bare 403";
  ASSERT_TRUE(updateUntilReported());
  EXPECT_EQ(reports, (std::vector<std::pair<bool, std::string>>{{true, "Google sign-in successful"}}));
}

TEST_F(BrowserSignInTest, anotherAccountOnTheOwnersClientPortFromAnotherLoopbackAddressIsRefusedAtTheAccept) {
  ASSERT_TRUE(canBecomeOtherUser()) << kNeedsRoot;
  begin();
  const int port = listenerPort();
  ASSERT_NE(port, 0);
  // The state is on the browser opener's command line, which every account
  // can read; the owner's client ports are in /proc/net/tcp.
  const std::string stolen = "GET /callback?state=" + state() +
                             "&token=stolen&expiry=4102444800&username=mallory HTTP/1.1\r\nHost: 127.0.0.1:" +
                             std::to_string(port) + "\r\n\r\n";
  const auto refusedFromTwoAddresses = [&](int ownerPort, const char* ownerEnd) {
    OtherUserConnections others(port, {"127.0.0.2", "127.0.0.3"}, ownerPort, stolen);
    ASSERT_TRUE(others.made(scaled(30s))) << ownerEnd;
    EXPECT_EQ(others.refused(scaled(30s)), 2) << "bare 403s at the accept, the owner's end " << ownerEnd;
  };

  // The owner's connection while its head comes in, which the listener
  // keeps for its head time (5 s): the other account's try counts once the
  // owner's end was still open after it.
  bool whileOpen = false;
  for (int attempt = 0; attempt < 5 && !whileOpen; ++attempt) {
    const int owner = connectLoopback(port);
    ASSERT_GE(owner, 0);
    const std::string begun = "GET /callback HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    send(owner, begun.data(), begun.size(), MSG_NOSIGNAL);
    refusedFromTwoAddresses(localPortOf(owner), "open");
    whileOpen = tcpStateOf(owner) == TCP_ESTABLISHED;
    close(owner);
  }
  EXPECT_TRUE(whileOpen) << "the owner's connection closed before the other account's were refused";

  // A request of the owner answered and closed by the listener: its end
  // waits in CLOSE_WAIT until the browser closes it.
  const int owner = connectLoopback(port);
  ASSERT_GE(owner, 0);
  const std::string wrongState = "GET /callback?state=0 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  send(owner, wrongState.data(), wrongState.size(), MSG_NOSIGNAL);
  EXPECT_EQ(readHttpReply(owner, 30s).substr(0, 12), "HTTP/1.1 403");
  ASSERT_TRUE(waitForTcpState(owner, TCP_CLOSE_WAIT, scaled(10s)));
  const int ownerPort = localPortOf(owner);
  refusedFromTwoAddresses(ownerPort, "in CLOSE_WAIT");

  // More connections than the listener holds at once (128), each from an
  // address of its own, each trickling after the stolen callback.
  constexpr int kHeld = 140;
  OtherUserConnections held(port, OtherUserConnections::loopbackAddresses(kHeld), ownerPort, stolen);
  ASSERT_TRUE(held.made(scaled(30s)));
  const auto before = std::chrono::steady_clock::now();
  const auto page = visit(port, "/callback?state=" + state() + "&token=t&expiry=4102444800&username=u");
  const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
  EXPECT_TRUE(page && page->status == 200 && page->body == kSuccessPage)
      << (page ? std::to_string(page->status) + " " + page->body : "no answer");
  RecordProperty("ownerCallbackMs", std::to_string(took));
  EXPECT_LT(took, 1000.0 * kTestSlowdown) << "ms the owner's callback took";
  EXPECT_EQ(held.refused(scaled(30s)), kHeld) << "bare 403s at the accept";
  close(owner);
  ASSERT_TRUE(updateUntilReported());
  EXPECT_EQ(reports, (std::vector<std::pair<bool, std::string>>{{true, "Google sign-in successful"}}));
  EXPECT_EQ(account->getSessionToken(), "t");
}

TEST_F(BrowserSignInTest, theOwnersCallbackSentAndShutForWritingIsServed) {
  for (int round = 0; round < 20; ++round) {
    reports.clear();
    begin();
    const std::string token = "t" + std::to_string(round);
    const std::string reply = sendAndShutdown(
        listenerPort(),
        "GET /callback?state=" + state() + "&token=" + token + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
        30s);
    ASSERT_EQ(reply.substr(0, 12), "HTTP/1.1 200") << "round " << round << ": " << reply;
    EXPECT_EQ(reply.substr(reply.find("\r\n\r\n") + 4), kSuccessPage) << "round " << round;
    ASSERT_TRUE(updateUntilReported()) << "round " << round;
    EXPECT_EQ(account->getSessionToken(), token);
    waitForFreePort();
  }
}
