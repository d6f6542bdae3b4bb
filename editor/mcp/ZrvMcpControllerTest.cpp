/*
 * Drives the controller without an editor, over real loopback ports and saved settings. Toasts are
 * recorded in place of being shown, and together with the log lines, the settings and actual HTTP
 * requests they show what each command did. Tests that need a waiting request send it from a
 * second thread, since the test's own thread plays the main thread and has to stop or pump the
 * controller meanwhile.
 */
#include "editor/mcp/McpTestFixture.h"
#include "editor/mcp/ZrvMcpController.h"
#include "editor/mcp/ZrvMcpServer.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <utility>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

constexpr const char* kControllerPing = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";

class McpControllerTest : public McpSettingsHome {
 protected:
  void SetUp() override {
    McpSettingsHome::SetUp();
    // Replaces the default toast, which does nothing here because the editor pointer is null.
    controller.toast = [this](const std::string& text, float seconds) { toasts.emplace_back(text, seconds); };
  }
  void TearDown() override {
    // Stops the server before the base class takes down the settings home. With no server running
    // this does nothing.
    controller.stop();
    McpSettingsHome::TearDown();
  }
  bool serves(int port) {
    const auto reply = mcpRequest(port, kControllerPing);
    return reply && reply->status == 200;
  }
  using Toasts = std::vector<std::pair<std::string, float>>;

  ZrvMcpController controller{nullptr};
  Toasts toasts;
};

TEST_F(McpControllerTest, beforeTheFirstStartThereIsNothingToAskOrPump) {
  controller.pumpMainThread();
  EXPECT_FALSE(controller.isRunning());
  EXPECT_EQ(controller.port(), 0);
  EXPECT_EQ(controller.lastError(), "");
  EXPECT_EQ(controller.getServer(), nullptr);
}

TEST_F(McpControllerTest, aBusyPortAtStartUpIsTriedElevenTimesThenReported) {
  // Holds a port open for the whole test, so every bind to it fails.
  ListeningPort busy;
  settings.setBool("mcpEnabled", true);
  settings.setInt("mcpPort", busy.port);
  const auto started = std::chrono::steady_clock::now();
  controller.setup();
  // Ten pauses of 200 ms between the eleven attempts.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2000));
  const std::string error = "failed to bind http://127.0.0.1:" + std::to_string(busy.port) + " (port already in use?)";
  EXPECT_EQ(toasts, (Toasts{{"MCP server failed to start: " + error, 5.0f}}));
  // The eleven attempts leave one log line, as the message is written when the controller gives up
  // and not at each failure.
  EXPECT_EQ(logged("MCP server failed to start: " + error), 1u);
  EXPECT_FALSE(controller.isRunning());
  // A failed start doesn't switch the setting off.
  EXPECT_TRUE(settings.getBool("mcpEnabled", false));
  // Outside the set-up there is one attempt.
  toasts.clear();
  const auto again = std::chrono::steady_clock::now();
  controller.applyCommand("on");
  // A single attempt has no pauses, so it ends well below the two seconds that the retries take.
  EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(2000));
  EXPECT_EQ(toasts, (Toasts{{"MCP server failed to start: " + error, 5.0f}}));
}

TEST_F(McpControllerTest, launchOptionsDecideBeforeTheSavedSwitch) {
  const int port = freeLoopbackPort();
  settings.setBool("mcpEnabled", true);
  settings.setInt("mcpPort", port);
  // Both options are bad on purpose: port 80 lies below 1024 and "yes" is none of the six known
  // words. The port is refused with a toast, the word silently, and the saved port and switch stay
  // as they were.
  controller.setPending("yes", "80");
  controller.setup();
  // An unknown word is ignored, and the saved switch is not consulted.
  EXPECT_FALSE(controller.isRunning());
  EXPECT_TRUE(settings.getBool("mcpEnabled", false));
  EXPECT_EQ(settings.getInt("mcpPort", 0), port);
  EXPECT_EQ(toasts, (Toasts{{"Invalid MCP port: 80 (use 1024-65535)", 5.0f}}));
}

TEST_F(McpControllerTest, portTextsAreReadAsAtoiReadsThem) {
  const struct {
    const char* text;
    // atoi skips leading blanks, takes a sign and stops at the first character that is no digit.
    // So "49222abc" gives 49222, " +49300" gives 49300 and "abc" gives 0, which is out of range.
    int saved;  // 0: refused with the toast
  } cases[] = {{"49222abc", 49222}, {" +49300", 49300}, {"1024", 1024}, {"65535", 65535},
               {"abc", 0},          {"80", 0},          {"1023", 0},    {"65536", 0},  {"-5", 0}};
  for (const auto& c : cases) {
    // A marker outside the accepted range, so a refused text can be told from one that was saved.
    settings.setInt("mcpPort", 7);
    toasts.clear();
    controller.applyPort(c.text);
    EXPECT_EQ(settings.getInt("mcpPort", 0), c.saved ? c.saved : 7) << c.text;
    const Toasts expected =
        c.saved ? Toasts{} : Toasts{{std::string("Invalid MCP port: ") + c.text + " (use 1024-65535)", 5.0f}};
    EXPECT_EQ(toasts, expected) << c.text;
  }
}

TEST_F(McpControllerTest, switchingAndMovingTheServer) {
  const int first = freeLoopbackPort();
  settings.setInt("mcpPort", first);
  controller.applyCommand("on");
  EXPECT_EQ(toasts, (Toasts{{"MCP server enabled on port " + std::to_string(first), 3.0f}}));
  ASSERT_TRUE(controller.isRunning());
  EXPECT_TRUE(serves(first));
  EXPECT_EQ(logged("MCP server listening on http://127.0.0.1:" + std::to_string(first) + "/mcp"), 1u);

  // Already on: saved, nothing shown.
  toasts.clear();
  controller.applyCommand("true");
  EXPECT_EQ(toasts, Toasts{});

  const int second = freeLoopbackPort();
  controller.applyPort(std::to_string(second));
  EXPECT_EQ(toasts, (Toasts{{"MCP server moved to port " + std::to_string(second), 3.0f}}));
  EXPECT_EQ(controller.port(), second);
  EXPECT_TRUE(serves(second));
  // The old port must no longer answer after the move.
  EXPECT_FALSE(mcpRequest(first, kControllerPing).has_value());
  toasts.clear();
  controller.applyPort(std::to_string(second));
  EXPECT_EQ(toasts, Toasts{});

  // A move to a busy port leaves the server stopped, with the port saved.
  ListeningPort busy;
  controller.applyPort(std::to_string(busy.port));
  EXPECT_EQ(toasts, (Toasts{{"MCP server failed to rebind: failed to bind http://127.0.0.1:" +
                                 std::to_string(busy.port) + " (port already in use?)",
                             5.0f}}));
  EXPECT_FALSE(controller.isRunning());
  EXPECT_EQ(settings.getInt("mcpPort", 0), busy.port);

  toasts.clear();
  controller.applyCommand("off");
  // The server is already stopped, so "off" changes the setting and shows no toast.
  EXPECT_EQ(toasts, Toasts{});
  EXPECT_FALSE(settings.getBool("mcpEnabled", true));
  settings.setInt("mcpPort", second);
  controller.applyCommand("1");
  controller.applyCommand("0");
  EXPECT_EQ(toasts, (Toasts{{"MCP server enabled on port " + std::to_string(second), 3.0f}, {"MCP server disabled", 3.0f}}));
  // The three stops are the move to the second port, the failed move to the busy port and the
  // final "0". The "off" in between found nothing running and logged nothing.
  EXPECT_EQ(logged("MCP server stopped"), 3u);
}

TEST_F(McpControllerTest, stopReleasesAWaitingPromptAndAskGroupsRefuseUntilTheNextStart) {
  const int port = freeLoopbackPort();
  ASSERT_TRUE(controller.start(port));
  const std::string call =
      R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"run_game","arguments":{}}})";
  // The request blocks until the prompt is answered or cancelled, so it needs its own thread.
  auto waiting = std::async(std::launch::async, [&] { return mcpRequest(port, call); });
  McpPermission group{};
  // Polls for up to about 15 seconds until the request has raised its prompt. Stopping earlier
  // would not test the release of a waiting one.
  for (int i = 0; i < 3000 && !controller.getPermissions().pendingPrompt(group); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(controller.getPermissions().pendingPrompt(group));
  controller.stop();
  const auto reply = waiting.get();
  ASSERT_TRUE(reply);
  // A prompt released by stop answers with the same text as one that timed out, so the agent is
  // told what to ask of the user.
  EXPECT_NE(reply->body.find("run_game timed out waiting for the user to approve it (no response in the editor). Ask "
                             "the user to allow 'run or stop your game' in Settings > MCP Server, then retry."),
            std::string::npos)
      << reply->body;
  EXPECT_EQ(controller.port(), 0);
  // A new start asks again.
  ASSERT_TRUE(controller.start(port));
  auto asked = std::async(std::launch::async, [&] { return mcpRequest(port, call); });
  bool raised = false;
  for (int i = 0; i < 3000 && !(raised = controller.getPermissions().pendingPrompt(group)); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(raised);
  // Releases the second prompt too; without this the get below would wait on a request that nobody
  // answers.
  controller.stop();
  asked.get();
}

TEST_F(McpControllerTest, aJobStoredByAToolCallRunsOnceInTheSamePumpAfterTheCall) {
  ASSERT_TRUE(controller.start(freeLoopbackPort()));
  ZrvMcpServer& server = *controller.getServer();
  std::vector<std::string> order;
  auto call = std::async(std::launch::async, [&] {
    // Blocks until the main thread pumps the dispatcher, hence the second thread.
    return server.dispatcher.postAndWait(
        [&] {
          order.emplace_back("call");
          server.tools.pendingExport = [&] { order.emplace_back("job"); };
          return ZrvMcpTools::textResult("started");
        },
        10000);
  });
  // The call must be in the queue before the single pump below, or that pump would find nothing to
  // run.
  for (int i = 0; i < 3000 && server.dispatcher.queued() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(server.dispatcher.queued(), 1u);
  controller.pumpMainThread();
  EXPECT_EQ(order, (std::vector<std::string>{"call", "job"}));
  EXPECT_TRUE(call.get().ok);
  // A second pump adds nothing, which shows that a stored job is used up by running.
  controller.pumpMainThread();
  EXPECT_EQ(order.size(), 2u);
}

}  // namespace
