/*
 * Runs real ZrvLocalHttpServer instances and talks to them over raw TCP sockets, so the tests
 * compare the bytes on the wire and the requests the handler received with the contract in the
 * header. A request string goes through connectTo and exchange (or get, which builds the string),
 * and headersOf, bodyOf and statusOf then cut the raw reply apart. Recorder is the usual handler:
 * the server's handler thread fills it and the test thread reads it, normally after the reply has
 * arrived. Servers start at port 0 unless a test is about the port itself, so the real port must
 * be read from port() after start. Gate, peer check and limits travel in Options and have to be
 * set before start is called.
 */
#include "utils/net/ZrvLocalHttpServer.h"
#include "testing/LoopbackPorts.h"
#include "testing/OtherUser.h"
#include "testing/PeakMemory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace Zorvane3D;
using namespace std::chrono_literals;
using Request = ZrvLocalHttpServer::Request;
using Response = ZrvLocalHttpServer::Response;
using Zorvane3D::Testing::ListeningPort;
using Zorvane3D::Testing::readHttpReply;

namespace {

// Connects to a numeric address; -1 when refused or unreachable.
int connectTo(const std::string& host, int port) {
  // Storage large enough for either address family; length records how much of it the chosen
  // family really uses, which connect needs.
  sockaddr_storage address{};
  socklen_t length = 0;
  int family = AF_INET;
  // A colon occurs in IPv6 text but not in dotted IPv4 text, so it is enough to choose the family.
  // Host names are not resolved: inet_pton rejects them and the result is -1.
  if (host.find(':') != std::string::npos) {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    v6->sin6_family = family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) != 1) return -1;
    length = sizeof *v6;
  } else {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) != 1) return -1;
    length = sizeof *v4;
  }
  const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // On Linux the send timeout also bounds connect, so an address that swallows packets costs two
  // seconds instead of minutes. It stays on the socket afterwards, and sendUntilRefused relies on
  // it to get out of a send that no longer moves.
  timeval timeout{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Sends one raw request and reads the reply until the server closes or the
// reply's Content-Length is complete. Empty when the connection failed.
std::optional<std::string> exchange(const std::string& raw, int port, const std::string& host = "127.0.0.1") {
  const int fd = connectTo(host, port);
  if (fd < 0) return std::nullopt;
  // MSG_NOSIGNAL turns a write to a connection the server has already closed into an error return.
  // Without it SIGPIPE would end the whole test program.
  send(fd, raw.data(), raw.size(), MSG_NOSIGNAL);
  const std::string reply = readHttpReply(fd, 10s);
  close(fd);
  return reply;
}

// Asks for the connection to be closed, so the server does not keep it open for a further request.
// Each line in extraHeaders must end with its own CRLF, because the blank line that ends the head
// follows directly. A failed connection gives an empty string.
std::string get(const std::string& target, int port, const std::string& extraHeaders = "") {
  return exchange("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extraHeaders + "\r\n", port)
      .value_or("");
}

// Header names of a raw reply, lower-cased, in order.
std::map<std::string, std::string> headersOf(const std::string& reply) {
  // The reply must contain a complete head. Entries are sorted by name, and a name that occurs
  // twice keeps its last value.
  std::map<std::string, std::string> headers;
  const std::size_t headEnd = reply.find("\r\n\r\n");
  // Skips the status line. After the last header, lineEnd equals headEnd, so the position becomes
  // headEnd + 2 and the loop ends; a head without headers starts at that position and yields an
  // empty map.
  std::size_t at = reply.find("\r\n") + 2;
  while (at < headEnd) {
    const std::size_t lineEnd = reply.find("\r\n", at);
    const std::string line = reply.substr(at, lineEnd - at);
    const std::size_t colon = line.find(':');
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Skips the colon and the one space after it, so "content-length: 7" gives "7".
    headers[name] = line.substr(colon + 2);
    at = lineEnd + 2;
  }
  return headers;
}

// Cuts at the first blank line and keeps everything after it, zero bytes included. The reply must
// have that blank line.
std::string bodyOf(const std::string& reply) { return reply.substr(reply.find("\r\n\r\n") + 4); }

// Records what the handler saw and answers with a fixed reply.
struct Recorder {
  // Guards requests and reply while the handler runs on the server's thread.
  std::mutex mutex;
  std::vector<Request> requests;
  // What the handler answers. A test that wants another answer sets it before it sends its
  // request.
  Response reply{200, "text/plain", "ok"};

  // The returned function holds a pointer to this recorder, not a copy, so it may run only while
  // the recorder exists. The request is stored before the reply is returned, so a client that has
  // its reply can count on finding its request here.
  ZrvLocalHttpServer::Handler handler() {
    return [this](const Request& request) {
      std::lock_guard lock(mutex);
      requests.push_back(request);
      return reply;
    };
  }
  // Returns a copy taken under the lock. With nothing recorded it gives an empty Request, so a
  // comparison fails cleanly instead of reading the back of an empty vector.
  Request last() {
    std::lock_guard lock(mutex);
    return requests.empty() ? Request{} : requests.back();
  }
};

// Gives each test its own running server with default options, answering through the recorder.
class LocalHttpServerTest : public ::testing::Test {
 protected:
  ZrvLocalHttpServer server;
  Recorder recorder;
  int port = 0;

  void SetUp() override {
    // Port 0 lets the system pick a free port, so tests that run side by side do not collide. The
    // port is known only once start has succeeded.
    ASSERT_TRUE(server.start(0, recorder.handler())) << server.lastError();
    port = server.port();
  }
};

}  // namespace

TEST_F(LocalHttpServerTest, handlerSeesMethodRawPathRawQueryOriginAndBody) {
  struct Case {
    std::string raw;
    Request expected;
  };
  // The length is given because the text holds a zero byte, at which a plain C string would stop.
  // The seven bytes match the Content-Length of the case that sends them.
  const std::string body("a\0b=c&d", 7);
  // The expected values follow the field order of Request: method, uri, query, origin, body. The
  // cases pin down that "%20", "%41" and "+" arrive undecoded, that the Origin header is found in
  // lower case too, and that a multipart body is passed on as its raw 50 bytes instead of being
  // parsed.
  const std::vector<Case> cases = {
      {"GET /cb?a=1&b=2 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", {"GET", "/cb", "a=1&b=2", "", ""}},
      {"GET /a%20b?x=%41+y HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", {"GET", "/a%20b", "x=%41+y", "", ""}},
      {"GET / HTTP/1.1\r\nHost: x\r\norigin: http://evil.example\r\nConnection: close\r\n\r\n",
       {"GET", "/", "", "http://evil.example", ""}},
      {"OPTIONS /mcp HTTP/1.1\r\nHost: x\r\nOrigin: null\r\nConnection: close\r\n\r\n", {"OPTIONS", "/mcp", "", "null", ""}},
      {"POST /mcp?q HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 7\r\nConnection: "
       "close\r\n\r\n" + body,
       {"POST", "/mcp", "q", "", body}},
      {"POST /up HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=B\r\nContent-Length: 50\r\n"
       "Connection: close\r\n\r\n--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1",
       {"POST", "/up", "", "", "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1"}},
      {"DELETE /thing HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", {"DELETE", "/thing", "", "", ""}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(exchange(c.raw, port).has_value());
    // The reply has been read by now, so the handler has already stored this case's request and
    // last() cannot return the one before it.
    const Request seen = recorder.last();
    EXPECT_EQ(seen.method, c.expected.method) << c.raw;
    EXPECT_EQ(seen.uri, c.expected.uri) << c.raw;
    EXPECT_EQ(seen.query, c.expected.query) << c.raw;
    EXPECT_EQ(seen.origin, c.expected.origin) << c.raw;
    EXPECT_EQ(seen.body, c.expected.body) << c.raw;
  }
}

TEST_F(LocalHttpServerTest, replyCarriesHandlerStatusTypeAndNosniffButNoCorsHeaders) {
  recorder.reply = {418, "application/json", "{\"a\":1}"};
  // A foreign Origin is sent on purpose: a server that answered cross-origin requests would add
  // its headers here.
  const std::string reply = get("/x", port, "Origin: http://evil.example\r\n");
  EXPECT_EQ(reply.substr(0, 13), "HTTP/1.1 418 ");
  const auto headers = headersOf(reply);
  EXPECT_EQ(headers.at("content-type"), "application/json");
  EXPECT_EQ(headers.at("x-content-type-options"), "nosniff");
  EXPECT_EQ(headers.at("content-length"), "7");
  for (const auto& [name, value] : headers) {
    // A closed list of permitted names, so an Access-Control header fails the test without being
    // named, and so does a new header added to the server's replies.
    EXPECT_THAT(name, ::testing::AnyOf("content-type", "x-content-type-options", "content-length", "connection",
                                       "keep-alive"))
        << "unexpected header " << name;
  }
  EXPECT_EQ(bodyOf(reply), "{\"a\":1}");
}

TEST_F(LocalHttpServerTest, bodyWithZeroBytesIsSentWhole) {
  // The explicit length 5 keeps the bytes after the zero; a reply built from a C string would stop
  // at "ab".
  recorder.reply = {200, "application/octet-stream", std::string("ab\0cd", 5)};
  EXPECT_EQ(bodyOf(get("/", port)), std::string("ab\0cd", 5));
}

TEST(LocalHttpServer, portHeldByAnotherSocketFailsWithTheListenAddress) {
  // Must stay alive across start, since it is what occupies the port.
  ListeningPort held;
  ZrvLocalHttpServer server;
  EXPECT_FALSE(server.start(held.port, [](const Request&) { return Response{}; }));
  EXPECT_FALSE(server.isRunning());
  // A failed start leaves no port behind, so port() cannot be taken for a server that listens.
  EXPECT_EQ(server.port(), 0);
  EXPECT_EQ(server.lastError(), "failed to bind http://127.0.0.1:" + std::to_string(held.port) + " (port already in use?)");
}

TEST(LocalHttpServer, secondServerOfTheProcessCannotShareAPort) {
  ZrvLocalHttpServer first;
  ZrvLocalHttpServer second;
  ASSERT_TRUE(first.start(0, [](const Request&) { return Response{200, "text/plain", "first"}; }));
  EXPECT_FALSE(second.start(first.port(), [](const Request&) { return Response{200, "text/plain", "second"}; }));
  // The failed second start must not disturb the first server, which still answers with its own
  // handler.
  EXPECT_EQ(bodyOf(get("/", first.port())), "first");
}

TEST(LocalHttpServer, startOnARunningServerMovesItToTheNewPortAndHandler) {
  ZrvLocalHttpServer server;
  ASSERT_TRUE(server.start(0, [](const Request&) { return Response{200, "text/plain", "old"}; }));
  const int oldPort = server.port();
  // Taken while the server still listens on the old port, so the system has to hand out a
  // different number.
  ListeningPort spare;
  const int newPort = spare.port;
  // Frees the port for the server to bind. Setting the descriptor to -1 drops a number the system
  // may soon give to another socket, such as the server's own.
  close(spare.fd);
  spare.fd = -1;
  ASSERT_TRUE(server.start(newPort, [](const Request&) { return Response{200, "text/plain", "new"}; }))
      << server.lastError();
  EXPECT_EQ(server.port(), newPort);
  // No value means that the connection itself failed: the old listener is gone, not merely silent.
  EXPECT_FALSE(exchange("GET / HTTP/1.1\r\nHost: x\r\n\r\n", oldPort).has_value());
  EXPECT_EQ(bodyOf(get("/", newPort)), "new");
}

TEST(LocalHttpServer, stopOnAnIdleServerAndAgainDoesNothing) {
  ZrvLocalHttpServer server;
  // Nothing has been started yet, so stop must cope with a server that has no threads and no
  // listener.
  server.stop();
  ASSERT_TRUE(server.start(0, [](const Request&) { return Response{}; }));
  const int port = server.port();
  server.stop();
  server.stop();
  EXPECT_FALSE(server.isRunning());
  EXPECT_EQ(server.port(), 0);
  EXPECT_FALSE(exchange("GET / HTTP/1.1\r\nHost: x\r\n\r\n", port).has_value());
}

TEST_F(LocalHttpServerTest, answersOnlyOn127001) {
  EXPECT_TRUE(exchange("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", port).has_value());
  // Another loopback address and the IPv6 loopback come first, because a listener bound to all
  // addresses would answer there even on a machine without a network. The loop below adds the
  // addresses of this machine's interfaces.
  std::vector<std::string> others = {"127.0.0.2", "::1"};
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) == 0) {
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
      // getifaddrs lists interfaces without an address as well, with a null pointer here.
      if (!entry->ifa_addr) continue;
      char text[INET6_ADDRSTRLEN] = {};
      if (entry->ifa_addr->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof text);
      } else if (entry->ifa_addr->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<sockaddr_in6*>(entry->ifa_addr);
        // A link-local address can be reached only together with its interface's scope, which the
        // text form made here does not carry, so a failed connection would prove nothing.
        if (IN6_IS_ADDR_LINKLOCAL(&v6->sin6_addr)) continue;
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
      } else {
        continue;
      }
      if (std::string(text) != "127.0.0.1") others.emplace_back(text);
    }
    freeifaddrs(list);
  }
  for (const std::string& host : others) {
    EXPECT_FALSE(exchange("GET / HTTP/1.1\r\nHost: x\r\n\r\n", port, host).has_value()) << "answered on " << host;
  }
}

TEST(LocalHttpServer, handlerRunsForOneRequestAtATime) {
  std::atomic<int> inside{0};
  std::atomic<int> most{0};
  ZrvLocalHttpServer server;
  ASSERT_TRUE(server.start(0, [&](const Request&) {
    // Counts the handlers running at this moment. The 100 ms sleep keeps each one inside long
    // enough for the four nearly simultaneous requests to overlap if the server ever ran two at
    // once, and most would then reach 2.
    const int now = ++inside;
    most = std::max(most.load(), now);
    std::this_thread::sleep_for(100ms);
    --inside;
    return Response{200, "text/plain", "done"};
  }));
  std::vector<std::future<std::string>> replies;
  for (int i = 0; i < 4; ++i) {
    // launch::async forces a thread for each request. Under the deferred policy they would run one
    // after the other at get() below, and the handler could never overlap.
    replies.push_back(std::async(std::launch::async, [&] { return get("/", server.port()); }));
  }
  for (auto& reply : replies) EXPECT_EQ(bodyOf(reply.get()), "done");
  EXPECT_EQ(most.load(), 1);
}

TEST(LocalHttpServer, stopIsPromptWhileABrowserKeepsAnIdleConnection) {
  ZrvLocalHttpServer server;
  ASSERT_TRUE(server.start(0, [](const Request&) { return Response{200, "text/plain", "x"}; }));
  const int idle = connectTo("127.0.0.1", server.port());
  ASSERT_GE(idle, 0);
  // HTTP/1.1 without "Connection: close" keeps the connection open after the reply.
  const std::string raw = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
  send(idle, raw.data(), raw.size(), MSG_NOSIGNAL);
  // Leaves time for the request to be served but stays well below the default idle time of one
  // second, so the server still holds the idle connection when stop is called.
  std::this_thread::sleep_for(50ms);
  const auto before = std::chrono::steady_clock::now();
  server.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 3s);
  close(idle);
}

namespace {

using Zorvane3D::Testing::PeakMemory;
using Clock = std::chrono::steady_clock;

// Sends `byte` without end until the peer stops taking it or `limit` bytes
// went; how many went. The pattern comes from one small buffer, so the
// sender costs nothing.
std::size_t sendUntilRefused(int fd, char byte, std::size_t limit) {
  // One 64 KiB buffer is sent again and again, and the last piece is trimmed so that no more than
  // limit bytes go out.
  std::vector<char> chunk(64 * 1024, byte);
  std::size_t sent = 0;
  while (sent < limit) {
    const ssize_t n = send(fd, chunk.data(), std::min(chunk.size(), limit - sent), MSG_NOSIGNAL);
    // Ends on a closed or reset connection, and also when the send timeout set in connectTo
    // expires because the peer has stopped reading.
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  return sent;
}

// Whether the server has closed `fd`: a read sees its end (or a reset)
// within `limit`, after whatever it still had to say.
bool closedByServer(int fd, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  char buffer[4096];
  while (Clock::now() < deadline) {
    // Waits in slices of 50 ms so that the deadline is looked at again even when nothing arrives.
    // Data still in flight is read and dropped until recv reports the end or an error.
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    if (recv(fd, buffer, sizeof buffer, 0) <= 0) return true;
  }
  return false;
}

// The status code stands at offset 9, after "HTTP/1.1 ", so a reply needs at least 12 characters:
// "HTTP/1.1 403" gives "403". A shorter reply is returned whole, so a failed comparison shows what
// really came.
std::string statusOf(const std::string& reply) { return reply.size() >= 12 ? reply.substr(9, 3) : reply; }

}  // namespace

TEST(LocalHttpServer, aConnectionThePeerCheckRefusesGetsABare403AndNeverReachesTheHandler) {
  Recorder recorder;
  // Atomic because the peer check runs on the server's network thread while the test reads the
  // counters from its own.
  std::atomic<int> checks{0};
  std::atomic<int> seenServerPort{0};
  ZrvLocalHttpServer server;
  ZrvLocalHttpServer::Options options;
  options.peerCheck = [&](const TcpEndpoint&, const TcpEndpoint& serverEnd) {
    ++checks;
    seenServerPort = serverEnd.port;
    return false;  // nobody
  };
  ASSERT_TRUE(server.start(0, recorder.handler(), options));
  const std::string reply = exchange("GET / HTTP/1.1\r\nHost: x\r\n\r\n", server.port()).value_or("");
  EXPECT_EQ(statusOf(reply), "403");
  EXPECT_EQ(bodyOf(reply), "");
  EXPECT_EQ(headersOf(reply).at("connection"), "close");
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(seenServerPort, server.port());
  EXPECT_TRUE(recorder.requests.empty());
}

TEST(LocalHttpServer, thePeerCheckSeesBothEndsAsAccepted) {
  // Every address of 127/8 reaches 127.0.0.1, and each can bind a port that
  // a connection from another address already uses.
  std::mutex mutex;
  // The pairs the check was given, client end first. The check refuses everyone, so the test ends
  // without a single request being handled.
  std::vector<std::pair<TcpEndpoint, TcpEndpoint>> seen;
  Recorder recorder;
  ZrvLocalHttpServer server;
  ZrvLocalHttpServer::Options options;
  options.peerCheck = [&](const TcpEndpoint& client, const TcpEndpoint& serverEnd) {
    std::lock_guard lock(mutex);
    seen.emplace_back(client, serverEnd);
    return false;
  };
  ASSERT_TRUE(server.start(0, recorder.handler(), options));
  const int first = connectTo("127.0.0.1", server.port());
  ASSERT_GE(first, 0);
  // The port the system gave the first client. The other two clients bind the same number on other
  // loopback addresses, so the three connections differ in the client's address alone and a check
  // given only ports could not tell them apart.
  const int clientPort = Zorvane3D::Testing::localPortOf(first);
  std::vector<int> others;
  for (const char* source : {"127.0.0.2", "127.0.0.3"}) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_port = htons(static_cast<uint16_t>(clientPort));
    inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(server.port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from), 0) << source;
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0) << source;
    others.push_back(fd);
  }
  // Waiting for each close is what makes reading seen meaningful: the server closes a refused
  // connection only after its check has run, so the three pairs are recorded by then.
  for (const int fd : others) EXPECT_TRUE(closedByServer(fd, 10s));
  EXPECT_TRUE(closedByServer(first, 10s));
  // Builds an endpoint from address bytes in network order, the form inet_pton writes.
  const auto at = [](const char* address, int port) {
    unsigned char bytes[4];
    inet_pton(AF_INET, address, bytes);
    return TcpEndpoint::ipv4(bytes, port);
  };
  const TcpEndpoint serverEnd = at("127.0.0.1", server.port());
  std::lock_guard lock(mutex);
  // Unordered, because the test is about which ends are reported and not about the order of the
  // accepts.
  EXPECT_THAT(seen, ::testing::UnorderedElementsAre(std::pair(at("127.0.0.1", clientPort), serverEnd),
                                                    std::pair(at("127.0.0.2", clientPort), serverEnd),
                                                    std::pair(at("127.0.0.3", clientPort), serverEnd)));
  EXPECT_TRUE(recorder.requests.empty());
  for (const int fd : others) close(fd);
  close(first);
}

TEST(LocalHttpServer, aGateRefusalClosesTheConnectionSoItsBodyIsNeverReadAsARequest) {
  Recorder recorder;
  ZrvLocalHttpServer server;
  ZrvLocalHttpServer::Options options;
  options.gate = [](const Request& request) -> std::optional<Response> {
    if (request.uri == "/refused") return Response{403, "application/json", "{\"error\":\"no\"}"};
    return std::nullopt;
  };
  ASSERT_TRUE(server.start(0, recorder.handler(), options));
  // The body is a request of its own: read as the next request line, it
  // would reach the handler.
  const std::string smuggled = "GET /smuggled HTTP/1.1\r\nHost: x\r\n\r\n";
  // Content-Length covers the inner request exactly, so a server that refused the outer one but
  // kept reading would find a well-formed request line next.
  const std::string raw = "POST /refused HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(smuggled.size()) +
                          "\r\n\r\n" + smuggled;
  const int fd = connectTo("127.0.0.1", server.port());
  ASSERT_GE(fd, 0);
  send(fd, raw.data(), raw.size(), MSG_NOSIGNAL);
  const std::string reply = readHttpReply(fd, 10s);
  EXPECT_EQ(statusOf(reply), "403");
  EXPECT_EQ(bodyOf(reply), "{\"error\":\"no\"}");
  EXPECT_TRUE(closedByServer(fd, 10s));
  close(fd);
  // Besides showing that the server goes on working, this acts as a barrier: requests are handled
  // in arrival order, so an inner request taken from the refused body would have been recorded
  // before this one, and the count below would be 2.
  EXPECT_EQ(bodyOf(get("/after", server.port())), "ok");
  ASSERT_EQ(recorder.requests.size(), 1u);
  EXPECT_EQ(recorder.last().uri, "/after");
}

TEST(LocalHttpServer, anEndlessLineGets431AfterTheHeadCapAndCostsNoMemory) {
  Recorder recorder;
  ZrvLocalHttpServer server;
  ASSERT_TRUE(server.start(0, recorder.handler()));
  // Neither start contains a line end, so the first case is an endless method and the second an
  // endless target.
  for (const char* start : {"", "GET /"}) {
    const int fd = connectTo("127.0.0.1", server.port());
    ASSERT_GE(fd, 0);
    send(fd, start, std::strlen(start), MSG_NOSIGNAL);
    // Resets the peak just before the flood, so that it does not include memory used by earlier
    // tests. The result tells whether the reset worked; without it the peak says nothing about
    // this line and is not judged.
    const bool peakReset = PeakMemory::reset();
    const std::size_t before = PeakMemory::currentBytes();
    // Sends from a second thread, so the reply can be read while bytes are still going out. The
    // limit of 256 MiB is far above the 64 MiB allowed below, so a server that kept reading would
    // be noticed.
    auto sender = std::async(std::launch::async, [fd] { return sendUntilRefused(fd, 'a', std::size_t{256} << 20); });
    const std::string reply = readHttpReply(fd, 30s);
    // Collected before the close, so the sender is finished with the descriptor when its number
    // becomes free again.
    const std::size_t sent = sender.get();
    close(fd);
    EXPECT_EQ(statusOf(reply), "431") << start;
    EXPECT_LT(sent, std::size_t{64} << 20) << "the server stopped taking bytes soon after its cap";
    if (peakReset) {
      const std::size_t peak = PeakMemory::peakBytes();
      // The sizes are unsigned: taking the smaller of before and peak makes the difference 0
      // instead of a huge number when the peak reads below the starting value.
      EXPECT_LT(peak - std::min(before, peak), std::size_t{16} << 20) << "bytes of peak memory for one endless line";
    }
  }
  EXPECT_TRUE(recorder.requests.empty());
}

TEST(LocalHttpServer, aHeadNotSentInTimeGets408AndTheConnectionCloses) {
  Recorder recorder;
  ZrvLocalHttpServer server;
  ZrvLocalHttpServer::Options options;
  // Shortened from the default of five seconds to keep the test quick.
  options.limits.headTime = 300ms;
  ASSERT_TRUE(server.start(0, recorder.handler(), options));
  const int fd = connectTo("127.0.0.1", server.port());
  ASSERT_GE(fd, 0);
  // Eight bytes of a request line that is never finished. A started head earns a 408, unlike the
  // silent connection further down.
  send(fd, "GET / HT", 8, MSG_NOSIGNAL);
  const std::string reply = readHttpReply(fd, 30s);
  EXPECT_EQ(statusOf(reply), "408");
  EXPECT_TRUE(closedByServer(fd, 10s));
  close(fd);
  // A connection that says nothing is closed without a word.
  const int silent = connectTo("127.0.0.1", server.port());
  ASSERT_GE(silent, 0);
  EXPECT_EQ(readHttpReply(silent, 30s), "");
  close(silent);
  EXPECT_TRUE(recorder.requests.empty());
}

TEST(LocalHttpServer, slowConnectionsNeverHoldTheOneBeingServed) {
  Recorder recorder;
  ZrvLocalHttpServer server;
  ASSERT_TRUE(server.start(0, recorder.handler()));
  // 64 connections that each send a byte of their head every 100 ms.
  std::vector<int> slow;
  for (int i = 0; i < 64; ++i) {
    const int fd = connectTo("127.0.0.1", server.port());
    ASSERT_GE(fd, 0);
    slow.push_back(fd);
  }
  std::atomic<bool> dripping{true};
  // The text has no closing blank line, so these heads stay incomplete. Its 29 bytes last about
  // 2.9 seconds, less than the default head time of five, so the slow connections are still being
  // held while the quick ones are measured.
  std::thread drip([&] {
    const char* head = "GET /slow HTTP/1.1\r\nHost: x\r\n";
    for (std::size_t at = 0; dripping && head[at]; ++at) {
      for (const int fd : slow) send(fd, head + at, 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(100ms);
    }
  });
  for (int i = 0; i < 3; ++i) {
    const auto before = Clock::now();
    EXPECT_EQ(bodyOf(get("/quick", server.port())), "ok");
    // A server that read its connections one after the other would sit on a slow one for seconds,
    // so one second separates the two behaviours clearly.
    EXPECT_LT(Clock::now() - before, 1s);
  }
  dripping = false;
  // Joined before the sockets are closed, so the thread cannot write to a descriptor number that
  // has since been given to something else.
  drip.join();
  for (const int fd : slow) close(fd);
  for (const Request& request : recorder.requests) EXPECT_EQ(request.uri, "/quick");
}

TEST(LocalHttpServer, whileTheHandlerIsBusyOtherConnectionsAreStillReadAndRefused) {
  std::promise<void> release;
  // A shared future can be copied, which std::function demands of the handler that captures it; a
  // plain future can only be moved.
  std::shared_future<void> released = release.get_future().share();
  ZrvLocalHttpServer server;
  ASSERT_TRUE(server.start(0, [released](const Request&) {
    released.wait();
    return Response{200, "text/plain", "late"};
  }));
  auto held = std::async(std::launch::async, [&] { return get("/held", server.port()); });
  // The length is far over the body cap, so the head alone decides the answer. The reply comes
  // back before release is set, which means that it did not need a handler to finish.
  const std::string refused = exchange("POST / HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n", server.port()).value_or("");
  EXPECT_EQ(statusOf(refused), "413");
  // Has to come before held.get(), which would otherwise wait for a handler that is itself waiting
  // for this.
  release.set_value();
  EXPECT_EQ(bodyOf(held.get()), "late");
}

TEST(LocalHttpServer, aKeptAliveConnectionServesItsRequestsInOrderThenCloses) {
  Recorder recorder;
  ZrvLocalHttpServer server;
  ZrvLocalHttpServer::Options options;
  options.limits.requestsPerConnection = 3;
  ASSERT_TRUE(server.start(0, recorder.handler(), options));
  const int fd = connectTo("127.0.0.1", server.port());
  ASSERT_GE(fd, 0);
  // Three requests sent at once, the last one chunked.
  const std::string raw =
      "GET /1 HTTP/1.1\r\nHost: x\r\n\r\n"
      "POST /2 HTTP/1.1\r\nContent-Length: 2\r\n\r\nhi"
      "POST /3 HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n1\r\nc\r\n0\r\n\r\n";
  send(fd, raw.data(), raw.size(), MSG_NOSIGNAL);
  // Everything until the server closes, cut into replies by their lengths.
  timeval patience{10, 0};
  // Ends the read loop below after ten silent seconds should the server fail to close the
  // connection.
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  std::string stream;
  char buffer[4096];
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) stream.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  std::vector<std::string> replies;
  // Each round takes one head plus as many body bytes as its Content-Length states, then drops
  // them from the front. The limit of three leaves any surplus reply in stream, where the check
  // for an empty rest finds it.
  while (replies.size() < 3 && stream.find("\r\n\r\n") != std::string::npos) {
    const std::size_t headEnd = stream.find("\r\n\r\n") + 4;
    const std::size_t length = std::stoul(headersOf(stream.substr(0, headEnd)).at("content-length"));
    replies.push_back(stream.substr(0, headEnd + length));
    stream.erase(0, headEnd + length);
  }
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(stream, "");
  ASSERT_EQ(recorder.requests.size(), 3u);
  EXPECT_EQ(recorder.requests[0].uri, "/1");
  EXPECT_EQ(recorder.requests[1].body, "hi");
  // The chunks "ab" (size 2) and "c" (size 1) reach the handler joined, without their size lines.
  EXPECT_EQ(recorder.requests[2].body, "abc");
  // The timeout is the default idle time of 1000 ms in seconds, and max is what remains of the
  // three requests: 3 - 1 = 2 here and 1 on the next reply. The last reply announces the close
  // instead.
  EXPECT_EQ(headersOf(replies[0]).at("keep-alive"), "timeout=1, max=2");
  EXPECT_EQ(headersOf(replies[1]).at("keep-alive"), "timeout=1, max=1");
  EXPECT_EQ(headersOf(replies[2]).at("connection"), "close");
}

TEST(LocalHttpServer, continueIsSentOnlyForABodyThatWillBeRead) {
  Recorder recorder;
  ZrvLocalHttpServer server;
  ASSERT_TRUE(server.start(0, recorder.handler()));
  const int fd = connectTo("127.0.0.1", server.port());
  ASSERT_GE(fd, 0);
  // Only the head is sent. The client holds its body back until the server asks for it, as the
  // Expect header says.
  const std::string head = "POST / HTTP/1.1\r\nExpect: 100-continue\r\nConnection: close\r\nContent-Length: 4\r\n\r\n";
  send(fd, head.data(), head.size(), MSG_NOSIGNAL);
  std::string interim;
  while (interim.find("\r\n\r\n") == std::string::npos) {
    // Read one byte at a time so that nothing beyond the interim reply is taken from the socket;
    // the final reply is read separately.
    char c = 0;
    ASSERT_EQ(recv(fd, &c, 1, 0), 1) << interim;
    interim += c;
  }
  EXPECT_EQ(interim, "HTTP/1.1 100 Continue\r\n\r\n");
  send(fd, "body", 4, MSG_NOSIGNAL);
  EXPECT_EQ(statusOf(readHttpReply(fd, 10s)), "200");
  close(fd);
  EXPECT_EQ(recorder.last().body, "body");

  const std::string tooBig = exchange("POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: " +
                                          std::to_string(ZrvLocalHttpServer::kMaxBodyBytes + 1) + "\r\n\r\n",
                                      server.port())
                                 .value_or("");
  // The very first status line must be the refusal. Had the server invited the body first, these
  // twelve characters would read "HTTP/1.1 100".
  EXPECT_EQ(tooBig.substr(0, 12), "HTTP/1.1 413") << "no 100 before the refusal";
}

TEST_F(LocalHttpServerTest, malformedRequestsGetTheirStatusAndAHeadRequestNoBody) {
  const struct {
    std::string raw;
    std::string status;
  } cases[] = {
      {"GARBAGE\r\n\r\n", "400"},
      {"GET / HTTP/3.0\r\n\r\n", "505"},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", "501"},
      {"GET / HTTP/1.1\r\nX: " + std::string(ZrvLocalHttpServer::kMaxHeadBytes, 'x') + "\r\n\r\n", "431"},
  };
  for (const auto& c : cases) {
    // The message is cut to 40 characters because the last case is longer than 64 KiB.
    EXPECT_EQ(statusOf(exchange(c.raw, port).value_or("")), c.status) << c.raw.substr(0, 40);
  }
  EXPECT_TRUE(recorder.requests.empty());
  const std::string head = exchange("HEAD / HTTP/1.1\r\nConnection: close\r\n\r\n", port).value_or("");
  EXPECT_EQ(statusOf(head), "200");
  // HEAD announces the length of the body that GET would have sent, 2 for "ok", while the body
  // itself stays away. The request carries no Host header and is still served; it is a second Host
  // that gets a 400, as the next test shows.
  EXPECT_EQ(headersOf(head).at("content-length"), "2");
  EXPECT_EQ(bodyOf(head), "");
}

TEST(LocalHttpServer, headGetsNoBodyA405NamesWhatIsAllowedAndASecondHostIs400) {
  Recorder recorder;
  ZrvLocalHttpServer server;
  ZrvLocalHttpServer::Options options;
  options.gate = [](const Request& request) -> std::optional<Response> {
    if (request.uri == "/refused") return Response{403, "application/json", "{\"error\":\"no\"}"};
    return std::nullopt;
  };
  options.allow = "POST";
  // Wraps the recorder: the inner call only stores the request, its reply is dropped, and the
  // answer is chosen by method and path.
  const auto handler = [&recorder](const Request& request) {
    recorder.handler()(request);
    if (request.method != "POST" && request.uri == "/post-only") return Response{405, "text/plain", "use POST"};
    return Response{200, "text/plain", "ok"};
  };
  ASSERT_TRUE(server.start(0, handler, options));
  // Each row gives the status, the Allow and Content-Length headers, the body, and whether the
  // handler may see the request. HEAD rows keep the length of the body they leave out, such as 14
  // for the refusal's JSON. A second Host is refused even when both values are equal or the names
  // differ in case.
  const struct {
    std::string request;  // the request line and headers, without the closing blank line
    std::string status;
    std::optional<std::string> allow;
    std::string length;
    std::string body;
    bool handled;
  } cases[] = {
      {"HEAD / HTTP/1.1\r\nHost: x", "200", std::nullopt, "2", "", true},
      {"HEAD /refused HTTP/1.1\r\nHost: x", "403", std::nullopt, "14", "", false},
      {"GET /refused HTTP/1.1\r\nHost: x", "403", std::nullopt, "14", "{\"error\":\"no\"}", false},
      {"GET /post-only HTTP/1.1\r\nHost: x", "405", "POST", "8", "use POST", true},
      {"HEAD /post-only HTTP/1.1\r\nHost: x", "405", "POST", "8", "", true},
      {"POST /post-only HTTP/1.1\r\nHost: x\r\nContent-Length: 0", "200", std::nullopt, "2", "ok", true},
      {"GET / HTTP/1.1\r\nHost: x\r\nHost: x", "400", std::nullopt, "0", "", false},
      {"GET / HTTP/1.1\r\nHost: 127.0.0.1:1\r\nhost: evil.example", "400", std::nullopt, "0", "", false},
      {"HEAD / HTTP/1.1\r\nHOST: a\r\nX: 1\r\nHost: b", "400", std::nullopt, "0", "", false},
      {"GET / HTTP/1.1\r\nHost: x", "200", std::nullopt, "2", "ok", true},
  };
  for (const auto& c : cases) {
    const std::size_t before = recorder.requests.size();
    const std::string reply = exchange(c.request + "\r\nConnection: close\r\n\r\n", server.port()).value_or("");
    // The helpers below count from the blank line, so a reply without one has to end the test
    // here.
    ASSERT_NE(reply.find("\r\n\r\n"), std::string::npos) << c.request;
    const auto headers = headersOf(reply);
    EXPECT_EQ(statusOf(reply), c.status) << c.request;
    EXPECT_EQ(headers.count("allow") ? std::optional<std::string>(headers.at("allow")) : std::nullopt, c.allow)
        << c.request;
    EXPECT_EQ(headers.count("content-length") ? headers.at("content-length") : "-", c.length) << c.request;
    EXPECT_EQ(bodyOf(reply), c.body) << c.request;
    // Compares the growth for this one request, so rows do not depend on how many ran before. A
    // gate refusal or a 400 must add nothing.
    EXPECT_EQ(recorder.requests.size() - before, c.handled ? 1u : 0u) << c.request;
  }
}

TEST(LocalHttpServer, aHeadOrBodyThatKeepsTricklingStillEndsWithinItsTotalTime) {
  Recorder recorder;
  ZrvLocalHttpServer server;
  ZrvLocalHttpServer::Options options;
  // Far shorter than the trickles below take, which never stall.
  options.limits.headTime = 300ms;
  // Each trickle would take about 20 seconds (2000 bytes, one every 10 ms), against a limit of 300
  // ms. Since every byte counts as progress the stall time never applies, so only the total time
  // can end the connection.
  options.limits.bodyTime = 300ms;
  ASSERT_TRUE(server.start(0, recorder.handler(), options));
  const struct {
    const char* what;
    std::string atOnce;
    std::size_t trickled;  // bytes sent after it, one every 10 ms
  } cases[] = {
      {"head", "GET / HTTP/1.1\r\nHost: x\r\nX-Long: ", 2000},
      {"body", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 2000\r\n\r\n", 2000},
  };
  for (const auto& c : cases) {
    const int fd = connectTo("127.0.0.1", server.port());
    ASSERT_GE(fd, 0) << c.what;
    send(fd, c.atOnce.data(), c.atOnce.size(), MSG_NOSIGNAL);
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
      for (std::size_t i = 0; i < c.trickled && !stop; ++i) {
        // A failed send means that the server has closed the connection, so there is nothing left
        // to trickle.
        if (send(fd, "a", 1, MSG_NOSIGNAL) != 1) return;
        std::this_thread::sleep_for(10ms);
      }
    });
    const std::string reply = readHttpReply(fd, 30s);
    stop = true;
    // Joined before the checks and the close, since the thread uses this round's descriptor, case
    // and stop flag by reference.
    trickle.join();
    EXPECT_EQ(statusOf(reply), "408") << c.what;
    EXPECT_TRUE(closedByServer(fd, 10s)) << c.what;
    close(fd);
  }
  EXPECT_TRUE(recorder.requests.empty());
}

TEST(LocalHttpServer, theOwnUsersClientsThatShutTheirSendingSideBeforeTheAcceptAreServed) {
  Recorder recorder;
  ZrvLocalHttpServer server;
  ZrvLocalHttpServer::Options options;
  options.peerCheck = ZrvLocalHttpServer::ownUserOnly();
  // One connection at a time, kept alive as long as the test needs: while
  // the first one is held, the others wait unaccepted.
  options.limits.maxConnections = 1;
  // With the default of one second the holder would be dropped while the clients below are still
  // connecting, and they would be accepted before they are all half-closed.
  options.limits.idleTime = 60s;
  ASSERT_TRUE(server.start(0, recorder.handler(), options));
  const int holder = connectTo("127.0.0.1", server.port());
  ASSERT_GE(holder, 0);
  const std::string kept = "GET /held HTTP/1.1\r\nHost: x\r\n\r\n";
  send(holder, kept.data(), kept.size(), MSG_NOSIGNAL);
  ASSERT_EQ(bodyOf(readHttpReply(holder, 30s)), "ok") << "the holder was accepted";

  std::vector<int> waiting;
  for (int i = 0; i < 20; ++i) {
    // Succeeds although the server accepts nothing now: the kernel completes the connection and
    // keeps it in the listen queue, together with the bytes sent.
    const int fd = connectTo("127.0.0.1", server.port());
    ASSERT_GE(fd, 0);
    // Each client asks for the close because the server holds one connection at a time; a
    // kept-alive one would block the next for the 60 second idle time.
    const std::string raw = "GET /" + std::to_string(i) + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    send(fd, raw.data(), raw.size(), MSG_NOSIGNAL);
    ASSERT_EQ(shutdown(fd, SHUT_WR), 0);
    waiting.push_back(fd);
  }
  // Each is accepted only now, half-closed since it sent its request.
  close(holder);
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    const std::string reply = readHttpReply(waiting[i], 30s);
    EXPECT_EQ(statusOf(reply), "200") << "client " << i << ": " << reply;
    EXPECT_EQ(bodyOf(reply), "ok") << "client " << i;
    close(waiting[i]);
  }
  // The 20 waiting clients plus the holder's own request.
  EXPECT_EQ(recorder.requests.size(), 21u);
}

TEST(LocalHttpServer, theOwnUserCheckRefusesAnotherAccountAtTheAccept) {
  // The child has to change its user, which takes privileges, so the test fails with that reason
  // instead of passing without having checked anything.
  ASSERT_TRUE(Zorvane3D::Testing::canBecomeOtherUser()) << Zorvane3D::Testing::kNeedsRoot;
  Recorder recorder;
  ZrvLocalHttpServer server;
  ZrvLocalHttpServer::Options options;
  options.peerCheck = ZrvLocalHttpServer::ownUserOnly();
  ASSERT_TRUE(server.start(0, recorder.handler(), options));
  // Built before the fork: the child only makes system calls.
  const std::string raw = "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  const int port = server.port();
  // Once with the client's socket fully open and once half-closed, since the check must recognise
  // the foreign account in both states.
  for (const bool shutSending : {false, true}) {
    int replyPipe[2];
    ASSERT_EQ(pipe(replyPipe), 0);
    const pid_t child = Zorvane3D::Testing::forkAsOtherUser();
    if (child == 0) {
      close(replyPipe[0]);
      const int fd = Zorvane3D::Testing::connectLoopback(port);
      // A status of its own for a failed connect, so the message in the parent tells it from a
      // refusal. _exit leaves without running the destructors and exit handlers copied from the
      // parent, whose server threads do not exist in the child.
      if (fd < 0) _exit(3);
      send(fd, raw.data(), raw.size(), MSG_NOSIGNAL);
      if (shutSending) shutdown(fd, SHUT_WR);
      char buffer[1024];
      for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) (void)!write(replyPipe[1], buffer, n);
      _exit(0);
    }
    // The parent must drop its copy of the write end; otherwise the read loop below would never
    // see the end of the pipe after the child has exited.
    close(replyPipe[1]);
    std::string reply;
    char buffer[256];
    for (ssize_t n; (n = read(replyPipe[0], buffer, sizeof buffer)) > 0;) reply.append(buffer, static_cast<std::size_t>(n));
    close(replyPipe[0]);
    int status = 0;
    // Comes after the pipe is drained, so the child cannot be stuck on a full pipe while the
    // parent waits for it.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(statusOf(reply), "403") << shutSending;
    EXPECT_EQ(bodyOf(reply), "") << shutSending;
  }
  EXPECT_TRUE(recorder.requests.empty());
  // The same server with the same check still serves this process, so the refusals above came from
  // the account and not from a check that rejects everyone.
  EXPECT_EQ(bodyOf(get("/", port)), "ok") << "the own user is served";
}
