/*
 * Runs a real ZrvMcpServer on a loopback port and judges it by the replies that come back over
 * sockets. The server answers on its own thread, while the test's thread plays the editor's main
 * thread: it pumps the dispatcher so that jobs run, and it answers the permission prompts. A
 * counter raised by the server's request hook tells requests that got past the checks from refused
 * ones. Where another local account is needed, a forked child makes the connections, which takes
 * the right to switch user. The permission store's loading is tested without a server.
 */
#include "editor/mcp/McpJson.h"
#include "editor/mcp/McpTestFixture.h"
#include "editor/mcp/ZrvMcpPermissions.h"
#include "editor/mcp/ZrvMcpServer.h"
#include "testing/FramesUntil.h"
#include "testing/OtherUser.h"
#include "testing/OtherUserConnections.h"
#include "testing/PeakMemory.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/wait.h>

#include <csignal>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <thread>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

// Passes the protocol handler without touching a tool, a permission or the main thread, so it
// shows on its own whether a request was let in.
constexpr const char* kPing = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
// Keys stand in alphabetical order, as nlohmann::json writes its default objects; the replies are
// compared with this byte for byte.
constexpr const char* kPong = R"({"id":1,"jsonrpc":"2.0","result":{}})";

// The name is pasted in unescaped, so it must hold no quote or backslash. The arguments are empty,
// so a tool that needs some answers with its own complaint, which the tests take as proof that its
// handler ran.
std::string callBody(const std::string& tool) {
  return R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":")" + tool + R"(","arguments":{}}})";
}

// The text of a tools/call reply's first content item.
std::string toolText(const std::optional<McpHttpReply>& reply) {
  // A missing or unreadable reply becomes a text of its own, so the caller's comparison fails and
  // shows what arrived.
  if (!reply) return "(no reply)";
  json answer;
  if (McpJson::parse(reply->body, answer) != McpJson::ParseStatus::ok) return "(unparsed) " + reply->body;
  // A reply without this path, such as a JSON-RPC error, makes get throw on a null, which fails
  // the test.
  return answer["result"]["content"][0]["text"].get<std::string>();
}

// The raw reply another local user (kOtherUser) gets for `raw` followed by
// `padding` spaces (made in the child); with `closeAtOnce` it sends and
// closes without waiting for an answer.
std::string asOtherUser(int port, const std::string& raw, bool closeAtOnce, std::size_t padding = 0) {
  // The address is filled in before the fork, so that the child finds it ready.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "(no pipe)";
  // The process has several threads, and a fork copies just the calling one. A heap lock held by
  // another thread at that moment would stay locked in the child, so the child allocates nothing
  // and leaves through _exit.
  const pid_t child = forkAsOtherUser();
  if (child == 0) {
    close(pipeEnds[0]);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(3);
    for (std::size_t sent = 0; sent < raw.size();) {
      // The server may close while bytes are still being sent. MSG_NOSIGNAL turns the SIGPIPE this
      // would raise into a failed send, and the child goes on to read whatever answer there is.
      const ssize_t n = send(fd, raw.data() + sent, raw.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    // Padding goes out from this one stack buffer, so even 256 MiB of it never exists in memory at
    // once.
    char spaces[65536];
    std::memset(spaces, ' ', sizeof spaces);
    for (std::size_t sent = 0; sent < padding;) {
      // The last piece is cut to what is left: with full sends, 100000 spaces go out as 65536 and
      // then 34464.
      const ssize_t n = send(fd, spaces, std::min(sizeof spaces, padding - sent), MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    // Leaving closes the socket and the pipe together, so the parent reads an empty reply.
    if (closeAtOnce) _exit(0);
    char buffer[1024];
    // Ends when the server closes the connection, so a request that is to be answered and read to
    // the end should ask for Connection: close.
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) (void)!write(pipeEnds[1], buffer, n);
    _exit(0);
  }
  // The parent's copy of the write end has to go first: while it is open, the read loop below
  // would never see the end of the pipe.
  close(pipeEnds[1]);
  std::string reply;
  char buffer[256];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) reply.append(buffer, static_cast<std::size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  // Reaped after the pipe is drained. Waiting first could hang on a child that is blocked writing
  // into a full pipe.
  waitpid(child, &status, 0);
  return reply;
}

// Extra headers go in as they are, so each must end in CRLF. The Host carries the port because the
// server refuses a bare 127.0.0.1.
std::string post(int port, const std::string& body, const std::string& headers = "") {
  return "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nConnection: close\r\n" + headers +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Gives each test a running server with a null editor and a permission store of its own. Jobs for
// the main thread run only when a test pumps the dispatcher.
class McpServerTest : public McpSettingsHome {
 protected:
  void SetUp() override {
    McpSettingsHome::SetUp();
    // Set before start, as the server thread calls it. It comes after the host, origin, path,
    // method and version checks, so hookRuns counts the requests handed to the protocol handler.
    server.onRequest = [this] { ++hookRuns; };
    // A real port number has to be found beforehand, since start refuses 0 instead of letting the
    // system choose.
    port = freeLoopbackPort();
    ASSERT_TRUE(server.start(port)) << server.lastError();
  }
  void TearDown() override {
    // A handler on the server thread may still be waiting for a prompt's answer or for a
    // main-thread job. Both waits are told to end before the server itself is stopped.
    permissions.cancelPendingPrompt();
    server.dispatcher.shutdown();
    server.stop();
    McpSettingsHome::TearDown();
  }
  std::future<std::optional<McpHttpReply>> callLater(const std::string& tool) {
    // The request blocks until it is answered, and the test's thread must stay free to pump or to
    // answer the prompt. The future has to be kept: one from std::async waits in its destructor,
    // which would turn this into a plain blocking call.
    return std::async(std::launch::async, [this, tool] { return mcpRequest(port, callBody(tool)); });
  }
  // Waits, a bounded number of times, for the server thread's prompt.
  bool promptRaised(McpPermission expected) {
    McpPermission group{};
    // 3000 rounds of 5 ms give the prompt at least 15 seconds to appear.
    for (int i = 0; i < 3000; ++i) {
      // The first prompt seen decides: one for another group gives false at once instead of
      // waiting on.
      if (permissions.pendingPrompt(group)) return group == expected;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // Declared before the server, which keeps a pointer to it, and so destroyed after it.
  ZrvMcpPermissions permissions;
  ZrvMcpServer server{nullptr, &permissions};
  // Raised on the server thread and read on the test's, hence atomic.
  std::atomic<int> hookRuns{0};
  int port = 0;
};

TEST_F(McpServerTest, originsPathsAndMethodsAreCheckedInThatOrder) {
  const std::string forbidden = R"({"error":"forbidden origin"})";
  const std::string notFound = "{\"error\":\"not found \xe2\x80\x94 the MCP endpoint is /mcp\"}";
  const std::string notAllowed = "{\"error\":\"method not allowed \xe2\x80\x94 MCP messages are POSTed to /mcp\"}";
  // Sizes are in bytes, the dash counting as three. They pin the literals to the Content-Length
  // values that the HEAD cases expect.
  ASSERT_EQ(forbidden.size(), 28u);
  ASSERT_EQ(notFound.size(), 50u);
  ASSERT_EQ(notAllowed.size(), 66u);
  const struct {
    const char* origin;  // null: no Origin header
    const char* method;
    const char* target;
    int status;
    std::string body;
  } cases[] = {
      {nullptr, "POST", "/mcp", 200, kPong},
      {"http://localhost:3000", "POST", "/mcp", 200, kPong},
      {"https://127.0.0.1/x", "POST", "/mcp", 200, kPong},
      {"http://127.0.0.1", "POST", "/mcp", 200, kPong},
      {nullptr, "POST", "/mcp?x=1", 200, kPong},
      {"http://LOCALHOST", "POST", "/mcp", 403, forbidden},
      {"http://[::1]", "POST", "/mcp", 403, forbidden},
      {"null", "POST", "/mcp", 403, forbidden},
      {"http://", "POST", "/mcp", 403, forbidden},
      {"https://", "POST", "/mcp", 403, forbidden},
      {"http://127.0.0.1.evil.example", "POST", "/mcp", 403, forbidden},
      {"ftp://localhost", "POST", "/mcp", 403, forbidden},
      {"HTTP://localhost", "POST", "/mcp", 403, forbidden},
      {"http://[::1]", "GET", "/other", 403, forbidden},
      {nullptr, "GET", "/mcp", 405, notAllowed},
      {nullptr, "OPTIONS", "/mcp", 405, notAllowed},
      {nullptr, "POST", "/mcp/", 404, notFound},
      {nullptr, "POST", "/MCP", 404, notFound},
      {nullptr, "GET", "/", 404, notFound},
  };
  for (const auto& c : cases) {
    const std::string headers = c.origin ? std::string("Origin: ") + c.origin + "\r\n" : std::string();
    // The counter runs on through all cases, so each one is judged by its difference.
    const int hooksBefore = hookRuns;
    const auto reply = mcpRequest(port, kPing, c.method, c.target, headers);
    ASSERT_TRUE(reply) << c.target;
    EXPECT_EQ(reply->status, c.status) << (c.origin ? c.origin : "-") << " " << c.method << " " << c.target;
    EXPECT_EQ(reply->body, c.body) << (c.origin ? c.origin : "-") << " " << c.method << " " << c.target;
    // The hook runs before the answer is made, so the count is settled once the reply has arrived.
    EXPECT_EQ(hookRuns - hooksBefore, c.status == 200 ? 1 : 0) << c.target;
  }
}

TEST_F(McpServerTest, aNotificationGetsAnEmpty202) {
  // Without an id this is a JSON-RPC notification, which must get no response object; the 202 only
  // acknowledges it.
  const auto reply = mcpRequest(port, R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 202);
  EXPECT_EQ(reply->body, "");
}

TEST_F(McpServerTest, theOwnUsersClientThatShutsItsSendingSideAfterTheRequestIsServed) {
  // Sent and shut at once, as a client does that has said all it will: its
  // end is half-closed by the time the connection is accepted, mostly.
  for (int round = 0; round < 20; ++round) {
    // The end of the client's stream says that it has finished sending, not that it has stopped
    // reading. A server that took it for a lost client would leave the reply empty.
    const std::string reply = sendAndShutdown(port, post(port, kPing), std::chrono::seconds(30));
    ASSERT_GE(reply.size(), 12u) << "round " << round;
    EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 200") << "round " << round << ": " << reply;
    // The body starts 4 characters after the position found, past the blank line's two CRLFs.
    EXPECT_EQ(reply.substr(reply.find("\r\n\r\n") + 4), kPong) << "round " << round;
  }
  // One run for each round: nothing was dropped and nothing handled twice.
  EXPECT_EQ(hookRuns, 20);
}

TEST_F(McpServerTest, aRefusedMethodNamesPostAndHeadIsAnsweredWithoutABody) {
  const std::string notAllowed = "{\"error\":\"method not allowed \xe2\x80\x94 MCP messages are POSTed to /mcp\"}";
  const std::string self = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  // A HEAD reply announces the length that the body would have had, 66, 50 or 26 bytes, and sends
  // none of it. Allow goes with the 405 and not with the 403 or 404.
  const struct {
    std::string head;
    std::string status;
    const char* allow;  // null: no Allow header
    std::string body;
    std::string length;
  } cases[] = {
      {"GET /mcp HTTP/1.1\r\n" + self, "405", "POST", notAllowed, "66"},
      {"PUT /mcp HTTP/1.1\r\n" + self, "405", "POST", notAllowed, "66"},
      {"HEAD /mcp HTTP/1.1\r\n" + self, "405", "POST", "", "66"},
      // Refused by the gate, before the handler: still no body.
      {"HEAD /mcp HTTP/1.1\r\nHost: evil.example\r\n", "403", nullptr, "", "26"},
      {"HEAD /other HTTP/1.1\r\n" + self, "404", nullptr, "", "50"},
  };
  for (const auto& c : cases) {
    // A plain socket shows the header lines as sent, and also any stray bytes after a HEAD reply's
    // head.
    const int fd = connectLoopback(port);
    ASSERT_GE(fd, 0);
    const std::string raw = c.head + "Connection: close\r\n\r\n";
    send(fd, raw.data(), raw.size(), MSG_NOSIGNAL);
    const std::string reply = readHttpReply(fd, std::chrono::seconds(30));
    close(fd);
    const std::size_t headEnd = reply.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos) << c.head;
    // Keeps the CRLF of the last header line, so that the lookup below finds an end for that one
    // too.
    const std::string head = reply.substr(0, headEnd + 2);
    const auto header = [&head](const std::string& name) -> std::optional<std::string> {
      // The leading CRLF ties the match to the start of a line, so a longer name that ends in the
      // wanted one is not taken for it.
      const std::size_t at = head.find("\r\n" + name + ": ");
      if (at == std::string::npos) return std::nullopt;
      // The 4 covers the CRLF before the name and the colon and space after it.
      const std::size_t start = at + name.size() + 4;
      return head.substr(start, head.find("\r\n", start) - start);
    };
    // "HTTP/1.1 " takes 9 characters, so the status code is at 9 to 11.
    EXPECT_EQ(reply.substr(9, 3), c.status) << c.head;
    EXPECT_EQ(header("Allow"), c.allow ? std::optional<std::string>(c.allow) : std::nullopt) << c.head;
    EXPECT_EQ(header("Content-Length"), c.length) << c.head;
    EXPECT_EQ(reply.substr(headEnd + 4), c.body) << c.head;
  }
  EXPECT_EQ(hookRuns, 0);
}

TEST_F(McpServerTest, anotherLocalUserIsRefusedBeforeAnythingElse) {
  // Without the right to switch user the test fails instead of passing unproven.
  ASSERT_TRUE(canBecomeOtherUser()) << kNeedsRoot;
  // Everything the child needs is made before the fork: it only makes
  // system calls.
  const std::string raw = std::string("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n") +
                          "Origin: http://evil.example\r\nContent-Length: " + std::to_string(std::strlen(kPing)) +
                          "\r\n\r\n" + kPing;
  // This request also has a Host without a port and a foreign Origin, both of which the gate would
  // refuse with a JSON body. An empty body therefore shows that the peer check answered first.
  const std::string reply = asOtherUser(port, raw, false);
  const std::size_t headEnd = reply.find("\r\n\r\n");
  ASSERT_NE(headEnd, std::string::npos) << reply;
  // The connection is closed as it is accepted: a bare status, before a
  // byte of the request is read, so no header of it is looked at.
  const std::string seen = reply.substr(9, 3) + " " + reply.substr(headEnd + 4);
  // Nothing follows the space: the status came without a body.
  EXPECT_EQ(seen, "403 ");
  EXPECT_EQ(hookRuns, 0);
  // The editor's own user still passes.
  const auto ping = mcpRequest(port, kPing);
  ASSERT_TRUE(ping);
  EXPECT_EQ(ping->body, kPong);
}

TEST_F(McpServerTest, portsOutsideTheTcpRangeFailAsABusyPortDoes) {
  // 0 and 65536 lie just outside the accepted range. The fixture's server is already running, so a
  // refused start must also stop it.
  for (const int bad : {0, -1, 65536, 70000}) {
    EXPECT_FALSE(server.start(bad)) << bad;
    EXPECT_EQ(server.lastError(), "failed to bind http://127.0.0.1:" + std::to_string(bad) + " (port already in use?)");
    EXPECT_FALSE(server.httpServer.isRunning());
  }
  // The same port can be bound again, and a good start clears the earlier refusal's text.
  ASSERT_TRUE(server.start(port));
  EXPECT_EQ(server.lastError(), "");
}

TEST_F(McpServerTest, nothingEscapesHandleHttpAndNoBodyIsLogged) {
  // Replaced while no request is under way, so the server thread is not using the old hook. The
  // throw comes before the body reaches the protocol handler.
  server.onRequest = [] { throw std::runtime_error("hook broke"); };
  const auto reply = mcpRequest(port, R"({"jsonrpc":"2.0","id":1,"method":"ping","password":"s3cret"})");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 500);
  EXPECT_EQ(reply->body, R"({"error":"internal error"})");
  // The exception's text goes to the log, while the client gets just the general fault.
  EXPECT_EQ(logged("Error in ZrvMcpServer::handleHttp: hook broke"), 1u);
  EXPECT_EQ(logged("s3cret"), 0u);
}

TEST_F(McpServerTest, theGateFollowsEachGroupsSetting) {
  // A call that passes the gate reaches its handler.
  permissions.setState(McpPermission::Run, McpPermissionState::Approve);
  // Called from another thread because the job waits for a pump, and the pump is this thread's
  // task.
  auto call = callLater("eval_lua");
  while (call.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) server.dispatcher.pump();
  // A complaint about the missing argument can come only from the tool, so the call got through
  // the gate.
  EXPECT_EQ(toolText(call.get()), "eval_lua requires a non-empty 'code' string.");

  permissions.setState(McpPermission::Run, McpPermissionState::Deny);
  // No pump is needed: a denied call is turned away on the server thread before a job is posted.
  EXPECT_EQ(toolText(mcpRequest(port, callBody("run_game"))),
            "run_game is blocked: permission to run or stop your game is set to Deny in the editor (Settings > MCP "
            "Server). Ask the user to change it.");
  permissions.setState(McpPermission::Export, McpPermissionState::Deny);
  EXPECT_EQ(toolText(mcpRequest(port, callBody("export_game"))),
            "export_game is blocked: permission to export your game to a distributable app is set to Deny in the "
            "editor (Settings > MCP Server). Ask the user to change it.");
  // Tools of no group are never gated.
  EXPECT_EQ(toolText(mcpRequest(port, R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"get_documentation","arguments":{"section":"nope"}}})"))
                .find("blocked"),
            std::string::npos);
}

TEST_F(McpServerTest, askWaitsForTheUsersAnswer) {
  // Deny: refused and remembered.
  auto denied = callLater("stop_game");
  // The answer goes to the pending prompt, so the prompt has to be up before it is given.
  ASSERT_TRUE(promptRaised(McpPermission::Run));
  permissions.resolvePrompt(McpPromptDecision::Deny);
  EXPECT_EQ(toolText(denied.get()), "stop_game was denied by the user.");
  // 2 is the stored form of Deny. The default of -9 is no stored state, so a setting that was
  // never written cannot pass for one.
  EXPECT_EQ(settings.getInt("mcpPermRun", -9), 2);

  // Approve once: one call passes, the next asks again.
  auto once = callLater("send_input");
  ASSERT_TRUE(promptRaised(McpPermission::Input));
  permissions.resolvePrompt(McpPromptDecision::ApproveOnce);
  while (once.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) server.dispatcher.pump();
  EXPECT_EQ(toolText(once.get()), "Unknown send_input type \xE2\x80\x94 use keys | click | drag | scroll | sequence.")
      << "the handler ran";
  // Approving once lets the waiting call through and leaves the group's state as it was.
  EXPECT_EQ(permissions.state(McpPermission::Input), McpPermissionState::Ask);
  // type_text belongs to the same group as send_input, so a new prompt shows that the earlier
  // approval was used up.
  auto again = callLater("type_text");
  ASSERT_TRUE(promptRaised(McpPermission::Input));
  // A second answer to the same prompt changes nothing.
  permissions.resolvePrompt(McpPromptDecision::ApproveAlways);
  permissions.resolvePrompt(McpPromptDecision::Deny);
  while (again.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) server.dispatcher.pump();
  // This tool takes two jobs, one to arm the capture and one to run, which is why the loop pumps
  // until the reply is there and not just once.
  EXPECT_EQ(toolText(again.get()), "type_text needs 'text' to type.") << "the handler ran";
  // 1 is the stored form of Approve: the first answer was kept, and the Deny after it had no
  // effect.
  EXPECT_EQ(settings.getInt("mcpPermInput", -9), 1);
}

TEST_F(McpServerTest, aCancelledOrUnansweredPromptRefusesWithTheTimedOutText) {
  // A cancelled prompt and one that ran out of time both fall to the default case of
  // checkPermission, hence one text for both.
  const std::string timedOut =
      "open_project timed out waiting for the user to approve it (no response in the editor). Ask the user to allow "
      "'save, load or list your projects' in Settings > MCP Server, then retry.";
  auto waiting = callLater("open_project");
  ASSERT_TRUE(promptRaised(McpPermission::Projects));
  // Stands for the editor giving up on the prompt; the waiting call must come back and not hang.
  permissions.cancelPendingPrompt();
  EXPECT_EQ(toolText(waiting.get()), timedOut);
  // Until the next start, Ask groups refuse at once.
  EXPECT_EQ(toolText(mcpRequest(port, callBody("open_project"))), timedOut);
  McpPermission group{};
  // The refusal came without a new prompt being raised.
  EXPECT_FALSE(permissions.pendingPrompt(group));

  permissions.resumePrompts();
  // Short enough for the limit to run out by itself, as nobody answers this prompt.
  permissions.setPromptLimit(std::chrono::milliseconds(50));
  EXPECT_EQ(toolText(mcpRequest(port, callBody("open_project"))), timedOut);
  EXPECT_FALSE(permissions.pendingPrompt(group));
  // Silence is not remembered as a Deny, so a later call can ask again.
  EXPECT_EQ(permissions.state(McpPermission::Projects), McpPermissionState::Ask);
}

TEST_F(McpServerTest, aMainThreadJobThatTimedOutNeverRunsLater) {
  // The limit also appears in the message, where 1000 ms reads as 1s.
  server.jobLimitMs = 1000;
  // The pump is held: nothing runs main-thread jobs.
  EXPECT_EQ(toolText(mcpRequest(port, callBody("get_status"))),
            "editor did not respond within 1s (a native dialog may be open)");
  // The job that timed out has left the queue, so a later pump cannot run it after the client was
  // told it failed.
  EXPECT_EQ(server.dispatcher.queued(), 0u);
  // The server-thread tools answer while the main thread is held.
  const auto documentation = mcpRequest(
      port, R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"get_documentation","arguments":{}}})");
  ASSERT_TRUE(documentation);
  EXPECT_EQ(documentation->status, 200);
  // get_documentation is called straight from the server thread and posts no job, so the held main
  // thread does not matter.
  EXPECT_EQ(documentation->body.find("did not respond"), std::string::npos);
}

class McpPermissionsLoadTest : public McpSettingsHome {};

TEST_F(McpPermissionsLoadTest, storedValuesLoadAsTheirStates) {
  // Booleans are turned into numbers and written back, true as 1 and false as 2. A number or
  // string that names no state loads as Ask and stays in the file as it was.
  const struct {
    json stored;
    McpPermissionState state;
    json rewritten;
  } cases[] = {
      {true, McpPermissionState::Approve, 1}, {false, McpPermissionState::Deny, 2},
      {7, McpPermissionState::Ask, 7},        {-1, McpPermissionState::Ask, -1},
      {2, McpPermissionState::Deny, 2},       {"1", McpPermissionState::Ask, "1"},
  };
  for (const auto& c : cases) {
    // The text is written underneath the settings object, so a cached copy from the previous case
    // would hide it.
    settings.dropCache();
    ASSERT_TRUE(DataPersist::SavePersistText("zrvEditor/settings", json{{"mcpPermInput", c.stored}}.dump()));
    ZrvMcpPermissions permissions;
    permissions.load();
    EXPECT_EQ(permissions.state(McpPermission::Input), c.state) << c.stored;
    std::string text;
    // Read from storage and not through the settings, to see what load itself wrote back.
    ASSERT_TRUE(DataPersist::LoadPersistText("zrvEditor/settings", text));
    EXPECT_EQ(json::parse(text)["mcpPermInput"], c.rewritten) << c.stored;
  }
  // A value with no group behind it gives an empty text.
  EXPECT_EQ(ZrvMcpPermissions::actionDescription(static_cast<McpPermission>(4)), "");
}

}  // namespace

namespace {

TEST_F(McpServerTest, withoutAKnowledgeBaseTheFallbackInstructionsAreSent) {
  // The client offers a protocol version that the server does not answer with; the reply names the
  // server's own choice, 2025-06-18.
  const auto reply = mcpRequest(
      port, R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})");
  ASSERT_TRUE(reply);
  json answer;
  ASSERT_EQ(McpJson::parse(reply->body, answer), McpJson::ParseStatus::ok);
  const std::string instructions = answer["result"]["instructions"];
  // The comparison with the constant would still pass if the constant changed; the size catches an
  // edit that alters its length.
  EXPECT_EQ(instructions.size(), 186u);
  EXPECT_EQ(instructions, ZrvMcpServer::kFallbackInstructions);
  EXPECT_EQ(answer["result"]["protocolVersion"], "2025-06-18");
}

}  // namespace


TEST_F(McpServerTest, theHostMustNameThisServerAndTheProtocolVersionOneItSpeaks) {
  const std::string self = std::to_string(port);
  const std::string forbidden = R"({"error":"forbidden host"})";
  const std::string version = R"({"error":"unsupported MCP-Protocol-Version"})";
  // The Host is compared whole, port included, so the right name with no port or with port 1 is
  // refused, and so is a longer name that begins with localhost. The version header is found
  // whatever its letter case, and leaving it out is accepted.
  const struct {
    std::string host;  // the whole header line; empty: none
    std::string extra;
    int status;
    std::string body;
  } cases[] = {
      {"Host: 127.0.0.1:" + self + "\r\n", "", 200, kPong},
      {"Host: localhost:" + self + "\r\n", "", 200, kPong},
      {"Host: [::1]:" + self + "\r\n", "", 200, kPong},
      {"Host: evil.example\r\n", "", 403, forbidden},
      {"Host: evil.example:" + self + "\r\n", "", 403, forbidden},
      {"Host: 127.0.0.1\r\n", "", 403, forbidden},
      {"Host: 127.0.0.1:1\r\n", "", 403, forbidden},
      {"Host: localhost.evil.example:" + self + "\r\n", "", 403, forbidden},
      {"", "", 403, forbidden},
      {"Host: 127.0.0.1:" + self + "\r\n", "MCP-Protocol-Version: 2025-06-18\r\n", 200, kPong},
      {"Host: 127.0.0.1:" + self + "\r\n", "mcp-protocol-version: 2024-11-05\r\n", 200, kPong},
      {"Host: 127.0.0.1:" + self + "\r\n", "MCP-Protocol-Version: 1999-01-01\r\n", 400, version},
  };
  for (const auto& c : cases) {
    const int hooksBefore = hookRuns;
    // Here an empty host text means that no Host line is sent at all, which the server refuses
    // like a wrong one.
    const auto reply = mcpRequest(port, kPing, "POST", "/mcp", c.extra, c.host.c_str());
    ASSERT_TRUE(reply) << c.host;
    EXPECT_EQ(reply->status, c.status) << c.host << c.extra;
    EXPECT_EQ(reply->body, c.body) << c.host << c.extra;
    EXPECT_EQ(hookRuns - hooksBefore, c.status == 200 ? 1 : 0) << c.host << c.extra;
  }
}

TEST_F(McpServerTest, aResponseFromTheClientGetsAnEmpty202) {
  // An id with a result or an error and no method is a response. The server has asked nothing, so
  // it takes it in without an answer.
  for (const char* body : {R"({"jsonrpc":"2.0","id":3,"result":{}})",
                           R"({"jsonrpc":"2.0","id":3,"error":{"code":-1,"message":"no"}})"}) {
    const auto reply = mcpRequest(port, body);
    ASSERT_TRUE(reply) << body;
    EXPECT_EQ(reply->status, 202) << body;
    EXPECT_EQ(reply->body, "") << body;
  }
  // An id alone must not be swallowed like a response.
  const auto neither = mcpRequest(port, R"({"jsonrpc":"2.0","id":3})");
  ASSERT_TRUE(neither);
  EXPECT_EQ(neither->status, 200) << "neither a request nor a response";
}

TEST_F(McpServerTest, aBodyPastTheCapIs413AndAnotherUsersIsRefusedUnread) {
  // One byte over the limit is the smallest body that has to be refused.
  const std::string big(ZrvLocalHttpServer::kMaxBodyBytes + 1, ' ');
  const auto reply = mcpRequest(port, big);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 413);
  // The refusal comes from the HTTP layer, before the handler and its hook.
  EXPECT_EQ(hookRuns, 0);

  ASSERT_TRUE(canBecomeOtherUser()) << kNeedsRoot;
  // 128 MiB announced and sent: the refusal comes from the head alone.
  const std::string head = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                           "\r\nConnection: close\r\nContent-Length: " + std::to_string(128u << 20) + "\r\n\r\n";
  // The head alone gets the answer: no byte of the body is waited for.
  const std::string refused = asOtherUser(port, head, false);
  ASSERT_GE(refused.size(), 12u) << refused;
  EXPECT_EQ(refused.substr(9, 3), "403") << refused.substr(0, 200);
  // The whole body sent, and a line without end (made in the child, so
  // this process's peak is the server's). The peak is reset first: one
  // grown by an earlier test would hide a server that buffers the bytes.
  const struct {
    // The first stranger sends a full head and the 128 MiB it announced; the second sends 256 MiB
    // of spaces with no line end, so a server that waited for a request line would go on
    // collecting.
    std::string start;
    std::size_t padding;
  } strangers[] = {{head, std::size_t{128} << 20}, {"", std::size_t{256} << 20}};
  for (const auto& stranger : strangers) {
    // Where the peak cannot be reset the figure means nothing, so the memory check is skipped and
    // the rest still runs.
    const bool peakReset = PeakMemory::reset();
    const std::size_t before = PeakMemory::currentBytes();
    // The reply is not examined: a connection closed with unread bytes may be reset, and the
    // answer lost on the way.
    asOtherUser(port, stranger.start, false, stranger.padding);
    if (peakReset) {
      const std::size_t peak = PeakMemory::peakBytes();
      // The min keeps the unsigned subtraction from wrapping if the peak reads below the starting
      // value. 16 MiB of growth is an eighth of the smaller flood, so buffering either one would
      // show.
      EXPECT_LT(peak - std::min(before, peak), std::size_t{16} << 20)
          << "bytes of peak memory for " << stranger.padding << " bytes from another user";
    }
  }
  EXPECT_EQ(hookRuns, 0);

  // The own user's 128 MiB body: refused from its Content-Length, unread.
  const int own = connectLoopback(port);
  ASSERT_GE(own, 0);
  const bool peakReset = PeakMemory::reset();
  const std::size_t before = PeakMemory::currentBytes();
  // Sent from a second thread so that the reply can be read while the body is still going out. The
  // loop ends early when the server closes and send fails.
  auto sender = std::async(std::launch::async, [own, &head] {
    send(own, head.data(), head.size(), MSG_NOSIGNAL);
    // Client and server share this process, so a small reused buffer keeps the sender's own memory
    // out of the measurement.
    std::vector<char> spaces(64 * 1024, ' ');
    std::size_t sent = 0;
    for (ssize_t n; sent < (std::size_t{128} << 20) && (n = send(own, spaces.data(), spaces.size(), MSG_NOSIGNAL)) > 0;) {
      sent += static_cast<std::size_t>(n);
    }
  });
  const std::string ownReply = readHttpReply(own, std::chrono::seconds(30));
  // The sender must be done before the socket is closed, or it could write to a descriptor number
  // that has since been given to something else.
  sender.get();
  close(own);
  EXPECT_EQ(ownReply.substr(0, 12), "HTTP/1.1 413");
  if (peakReset) {
    const std::size_t peak = PeakMemory::peakBytes();
    EXPECT_LT(peak - std::min(before, peak), std::size_t{16} << 20) << "bytes of peak memory for the own 413";
  }
  // The server still serves after all the refusals.
  const auto ping = mcpRequest(port, kPing);
  ASSERT_TRUE(ping);
  EXPECT_EQ(ping->body, kPong);
}

TEST_F(McpServerTest, slowConnectionsOfAnotherUserLeaveTheOwnUsersPingQuick) {
  ASSERT_TRUE(canBecomeOtherUser()) << kNeedsRoot;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The child uses this pipe to say that its connections are open; the timing below would prove
  // nothing before that.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // 64 connections, each sending one byte of a head a second, until killed.
  const pid_t child = forkAsOtherUser();
  if (child == 0) {
    close(ready[0]);
    int fds[64];
    for (int& fd : fds) {
      fd = socket(AF_INET, SOCK_STREAM, 0);
      if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(3);
    }
    (void)!write(ready[1], "r", 1);
    static const char head[] = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    // Goes round the text without its closing NUL. The text has no blank line, and starting again
    // after its last CRLF makes none, so the head is never complete.
    for (std::size_t at = 0;; at = (at + 1) % (sizeof head - 1)) {
      for (const int fd : fds) send(fd, head + at, 1, MSG_NOSIGNAL);
      sleep(1);
    }
  }
  // With this end closed, a child that dies early makes the read below return 0 instead of
  // hanging.
  close(ready[1]);
  char signal = 0;
  ASSERT_EQ(read(ready[0], &signal, 1), 1) << "the other user's connections were made";
  close(ready[0]);
  for (int i = 0; i < 3; ++i) {
    const auto before = std::chrono::steady_clock::now();
    const auto pong = mcpRequest(port, kPing);
    const auto took = std::chrono::steady_clock::now() - before;
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->body, kPong);
    // The stranger's connections give one byte a second, so a server that waited on them in turn
    // would pass this limit.
    EXPECT_LT(took, std::chrono::seconds(1)) << "ping " << i;
  }
  // The child loops without end, so it has to be killed before waitpid can return.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(hookRuns, 3);
}

TEST_F(McpServerTest, anotherUsersRequestSentAndClosedWhileTheServerIsHeldIsNeverServed) {
  ASSERT_TRUE(canBecomeOtherUser()) << kNeedsRoot;
  // A call waiting for the user's answer holds the server.
  auto held = callLater("run_game");
  ASSERT_TRUE(promptRaised(McpPermission::Run));
  // Taken once the prompt is up, so the held call's own run of the hook is already counted.
  const int hooksHeld = hookRuns;
  // These are well-formed requests with the right Host, and each child is gone by the time the
  // held server could answer. Only the account behind the connection is wrong.
  for (int i = 0; i < 10; ++i) asOtherUser(port, post(port, callBody("get_status")), true);
  permissions.resolvePrompt(McpPromptDecision::Deny);
  // Waits until the held call has been answered, so the server is free for the pings.
  ASSERT_TRUE(held.get());
  // The own user's requests come after the refused ones.
  for (int i = 0; i < 3; ++i) {
    const auto pong = mcpRequest(port, kPing);
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->body, kPong);
  }
  EXPECT_EQ(hookRuns - hooksHeld, 3) << "only the own user's pings were served";
}

TEST_F(McpServerTest, anotherAccountOnTheOwnersClientPortFromAnotherLoopbackAddressIsRefusedAtTheAccept) {
  ASSERT_TRUE(canBecomeOtherUser()) << kNeedsRoot;
  // The owner's connection stays open while its call waits for the user's
  // answer; /proc/net/tcp shows its client port to every account.
  const int owner = connectLoopback(port);
  // A plain socket, because the test needs its local port and must decide itself when it closes.
  ASSERT_GE(owner, 0);
  const std::string call = post(port, callBody("run_game"));
  ASSERT_EQ(send(owner, call.data(), call.size(), MSG_NOSIGNAL), static_cast<ssize_t>(call.size()));
  ASSERT_TRUE(promptRaised(McpPermission::Run));
  const int ownerPort = localPortOf(owner);
  // The owner's run_game has reached its prompt and is counted, so any further run would belong to
  // another request.
  const int hooksBefore = hookRuns;
  const std::string ping = post(port, kPing);
  const auto refusedFromTwoAddresses = [&](const char* ownerEnd) {
    // These connections use the owner's client port number from other loopback addresses. A check
    // that matched the port alone would take them for the owner's.
    OtherUserConnections others(port, {"127.0.0.2", "127.0.0.3"}, ownerPort, ping);
    ASSERT_TRUE(others.made(scaled(30s))) << ownerEnd;
    EXPECT_EQ(others.refused(scaled(30s)), 2) << "bare 403s at the accept, the owner's end " << ownerEnd;
  };
  refusedFromTwoAddresses("open");
  // Shows that the owner's socket really was there to be confused with during the attempts.
  EXPECT_EQ(tcpStateOf(owner), TCP_ESTABLISHED) << "the owner's connection was open throughout";

  // Answered and closed by the server, the owner's end waits in CLOSE_WAIT
  // until its client closes it, as a pooled connection does after the
  // server's idle time.
  permissions.resolvePrompt(McpPromptDecision::Deny);
  const std::string answer = readHttpReply(owner, 30s);
  EXPECT_NE(answer.find("run_game was denied by the user."), std::string::npos) << answer;
  // The state must be reached before the second round, or that round would repeat the open case.
  ASSERT_TRUE(waitForTcpState(owner, TCP_CLOSE_WAIT, scaled(10s)));
  refusedFromTwoAddresses("in CLOSE_WAIT");
  EXPECT_EQ(hookRuns, hooksBefore) << "no request of the other account was served";

  // More connections than the server holds at once (128), each from an
  // address of its own, each trickling a body: none takes a slot.
  constexpr int kHeld = 140;
  const std::string slow =
      "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nContent-Length: 65536\r\n\r\n";
  // The full body never arrives, so a connection that was let in would keep its slot; 140 of them
  // would use up all 128.
  OtherUserConnections held(port, OtherUserConnections::loopbackAddresses(kHeld), ownerPort, slow);
  ASSERT_TRUE(held.made(scaled(30s)));
  std::vector<double> waits;
  for (int i = 0; i < 20; ++i) {
    const auto before = std::chrono::steady_clock::now();
    const auto pong = mcpRequest(port, kPing);
    waits.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
    ASSERT_TRUE(pong) << "ping " << i;
    EXPECT_EQ(pong->body, kPong) << "ping " << i;
  }
  // After sorting, the middle entry is the median and the last one the longest wait.
  std::sort(waits.begin(), waits.end());
  RecordProperty("ownerPingMedianMs", std::to_string(waits[waits.size() / 2]));
  RecordProperty("ownerPingLongestMs", std::to_string(waits.back()));
  // The limit grows with kTestSlowdown, so a slow test build is not taken for a blocked server.
  EXPECT_LT(waits.back(), 1000.0 * kTestSlowdown) << "ms of the owner's longest ping";
  EXPECT_EQ(held.refused(scaled(30s)), kHeld) << "bare 403s at the accept";
  EXPECT_EQ(hookRuns, hooksBefore + 20) << "only the owner's pings were served";
  // Closed only now, so the owner's end was still waiting in CLOSE_WAIT during the last attempts.
  close(owner);
}

TEST_F(McpServerTest, thePromptNamesTheToolAndWhatApprovingItGrants) {
  // Three of these tools share the Run group but have different grant texts: the prompt speaks of
  // the tool, not of its group.
  const struct {
    const char* tool;
    McpPermission group;
    const char* grant;
  } cases[] = {
      {"eval_lua", McpPermission::Run, "run Lua code inside your game"},
      {"restart_editor", McpPermission::Run, "restart the editor"},
      {"run_game", McpPermission::Run, "run or stop your game"},
      {"import_asset", McpPermission::Projects, "copy a file of yours into the project's assets"},
  };
  for (const auto& c : cases) {
    auto call = callLater(c.tool);
    ASSERT_TRUE(promptRaised(c.group)) << c.tool;
    McpPermission group{};
    std::string tool;
    // The prompt is read while the call is still waiting, as the answer below ends it.
    ASSERT_TRUE(permissions.pendingPrompt(group, tool));
    EXPECT_EQ(tool, c.tool);
    EXPECT_EQ(ZrvMcpPermissions::toolGrant(tool), c.grant);
    permissions.resolvePrompt(McpPromptDecision::Deny);
    EXPECT_EQ(toolText(call.get()), std::string(c.tool) + " was denied by the user.");
    // The Deny is remembered for the whole group. Without going back to Ask, the next tool of that
    // group would be blocked with no prompt.
    permissions.setState(c.group, McpPermissionState::Ask);
  }
  EXPECT_EQ(ZrvMcpPermissions::toolGrant("get_status"), "") << "an ungated tool asks nothing";
}
