// The MCP settings dialog and the agents' permission prompt in the whole
// editor, with its MCP server on a port of its own: prompts raised by real
// HTTP calls, answered by the user's clicks (SDL events) or refused when the
// click is an agent's synthetic input.
#include "editor/mcp/McpHttpTestClient.h"
#include "editor/mcp/McpJson.h"
#include "editor/mcp/McpSettingsDialog.h"
#include "editor/mcp/ZrvMcpServer.h"
#include "editor/shell/EditorGlTestFixture.h"
#include "editor/shell/EditorSettings.h"

#include <SDL.h>

#include <cmath>
#include <future>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

std::string callBody(const std::string& tool) {
  return R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":")" + tool + R"(","arguments":{}}})";
}

std::string toolText(const std::optional<McpHttpReply>& reply) {
  if (!reply) return "(no reply)";
  nlohmann::json answer;
  if (McpJson::parse(reply->body, answer) != McpJson::ParseStatus::ok) return reply->body;
  return answer["result"]["content"][0]["text"].get<std::string>();
}

class McpSettingsDialogGlTest : public EditorChromeGlTest {
 protected:
  void SetUp() override {
    EditorChromeGlTest::SetUp();
    if (HasFatalFailure()) return;
    port = freeLoopbackPort();
    EditorSettings::getInstance().setInt("mcpPort", port);
    ASSERT_TRUE(mcp().start(port)) << mcp().lastError();
  }
  void TearDown() override {
    if (editor) mcp().stop();
    EditorChromeGlTest::TearDown();
  }
  ZrvMcpController& mcp() { return editor->getMcpController(); }
  McpSettingsDialog& dialog() { return *editor->allUI->mcpSettingsDialog; }

  // A tool call from an agent, answered while the test renders frames.
  std::future<std::optional<McpHttpReply>> callLater(const std::string& tool) {
    return std::async(std::launch::async, [this, tool] { return mcpRequest(port, callBody(tool)); });
  }
  std::optional<McpHttpReply> finish(std::future<std::optional<McpHttpReply>>& call) {
    framesUntil([&] { return call.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; });
    return call.get();
  }
  const ZrvImguiUiTracker::ItemRecord* drawn(const std::string& label) {
    for (const auto& record : tracker.getRecords()) {
      if (record.label == label && record.lastSeenFrame == ImGui::GetFrameCount()) return &record;
    }
    return nullptr;
  }
  bool shows(const std::string& label) {
    return framesUntil([&] { return drawn(label) != nullptr; });
  }
  // A click of the user's own mouse, through SDL's event queue.
  void userClick(const std::string& label) {
    frames(1);
    const auto* record = drawn(label);
    ASSERT_NE(record, nullptr) << label;
    const int x = static_cast<int>((record->rectMin.x + record->rectMax.x) / 2);
    const int y = static_cast<int>((record->rectMin.y + record->rectMax.y) / 2);
    Uint32 window = 0;
    for (Uint32 id = 1; id < 16 && !window; ++id) window = SDL_GetWindowFromID(id) ? id : 0;
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = window;
    event.motion.x = x;
    event.motion.y = y;
    push(event);
    event = {};
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      event.type = type;
      event.button.windowID = window;
      event.button.button = SDL_BUTTON_LEFT;
      event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      event.button.clicks = 1;
      event.button.x = x;
      event.button.y = y;
      push(event);
    }
    frames(2);
  }
  void push(SDL_Event& event) {
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    editor->pollEvents();
    frames(1);
  }
  // Heights of the snippet boxes drawn last frame: the wide items without a
  // shown label.
  std::vector<float> snippetBoxes() {
    std::vector<float> heights;
    for (const auto& record : tracker.getRecords()) {
      if (record.label.empty() && record.lastSeenFrame == ImGui::GetFrameCount() &&
          record.rectMax.x - record.rectMin.x > 400.0f && record.rectMax.y - record.rectMin.y > 20.0f) {
        heights.push_back(record.rectMax.y - record.rectMin.y);
      }
    }
    return heights;
  }
  bool promptWaiting() {
    McpPermission group{};
    return mcp().getPermissions().pendingPrompt(group);
  }

  int port = 0;
};

TEST_F(McpSettingsDialogGlTest, thePromptShowsWithTheDialogClosedAndOnlyTheUsersClickAnswersIt) {
  auto call = callLater("run_game");
  ASSERT_TRUE(shows("Approve once"));
  EXPECT_FALSE(dialog().isShowing());
  // An agent's click on "Deny" is refused: the prompt stays.
  clickLabel("Deny");
  frames(3);
  EXPECT_TRUE(promptWaiting());
  EXPECT_NE(drawn("Approve always"), nullptr);
  userClick("Deny");
  EXPECT_EQ(toolText(finish(call)), "run_game was denied by the user.");
  EXPECT_EQ(EditorSettings::getInstance().getInt("mcpPermRun", -9), 2);
  EXPECT_TRUE(framesUntil([this] { return drawn("Approve once") == nullptr; })) << "the prompt stayed";
}

TEST_F(McpSettingsDialogGlTest, thePromptStaysWhileTheSettingsDialogIsOpenAndApproveOnceLetsOneCallThrough) {
  editor->showMcpSettings();
  ASSERT_TRUE(shows("Enable MCP server"));
  auto first = callLater("send_input");
  ASSERT_TRUE(shows("Approve once"));
  // The settings popup is asked for every frame it is open: the prompt
  // outlasts many of them.
  frames(20);
  EXPECT_NE(drawn("Approve once"), nullptr);
  EXPECT_TRUE(dialog().isShowing());
  userClick("Approve once");
  EXPECT_EQ(toolText(finish(first)), "Unknown send_input type \xE2\x80\x94 use keys | click | drag | scroll | sequence.")
      << "the handler ran";
  // The settings come back once the prompt is answered.
  EXPECT_TRUE(shows("Enable MCP server"));

  auto second = callLater("send_input");
  ASSERT_TRUE(shows("Approve once"));
  // Stopping the server answers the prompt, which closes.
  mcp().stop();
  EXPECT_EQ(toolText(second.get()),
            "send_input timed out waiting for the user to approve it (no response in the editor). Ask the user to "
            "allow 'control the keyboard and mouse to operate the editor and your game' in Settings > MCP Server, "
            "then retry.");
  frames(3);
  EXPECT_EQ(drawn("Approve once"), nullptr);
  EXPECT_TRUE(shows("Enable MCP server"));
}

TEST_F(McpSettingsDialogGlTest, anAgentsRequestWakesTheEditorFromStandby) {
  ZrvStandbyController& standby = editor->getStandbyController();
  standby.setIdleTimeoutMinutes(0.0001);
  standby.setEnabled(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(standby.parkIfIdle());
  const auto pong = mcpRequest(port, R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
  ASSERT_TRUE(pong);
  EXPECT_EQ(pong->status, 200);
  EXPECT_FALSE(standby.parkIfIdle());
  standby.setEnabled(false);
  // The first frame after the wake-up only warms up: agents' jobs wait for
  // the next one.
  ZrvMainThreadDispatcher& jobs = mcp().getServer()->dispatcher;
  auto call = callLater("get_status");
  waitUntil([&] { return jobs.queued() != 0; }, std::chrono::seconds(30), std::chrono::milliseconds(2));
  ASSERT_EQ(jobs.queued(), 1u);
  frames(1);
  EXPECT_EQ(jobs.queued(), 1u);
  frames(1);
  EXPECT_EQ(jobs.queued(), 0u);
  EXPECT_EQ(toolText(call.get()).rfind("{\n  \"inputActive\": false,\n", 0), 0u);
}

TEST_F(McpSettingsDialogGlTest, portsAndClientSections) {
  editor->showMcpSettings();
  ASSERT_TRUE(shows("Apply port"));
  // A port outside 1024-65535 reverts to the last valid one, saving nothing.
  // The field sits left of "Apply port" on the same row, once the dialog
  // has found its place.
  ImVec2 settled;
  ASSERT_TRUE(findSettledLabel("Apply port", true, settled));
  const auto* apply = drawn("Apply port");
  ASSERT_NE(apply, nullptr);
  clickAt(ImVec2(apply->rectMin.x - 40.0f, (apply->rectMin.y + apply->rectMax.y) / 2));
  ASSERT_TRUE(framesUntil([] { return ImGui::GetActiveID() != 0; })) << "the port field took no keyboard";
  std::string error;
  ASSERT_TRUE(editor->queueSyntheticText("80", true, error)) << error;
  ASSERT_TRUE(framesUntil([this] { return !editor->isSyntheticInputActive(); }));
  clickLabel("Apply port");
  EXPECT_EQ(EditorSettings::getInstance().getInt("mcpPort", 0), port);
  EXPECT_EQ(mcp().port(), port);
  EXPECT_EQ(logged("MCP server stopped"), 0u);
  // A valid port moves the server.
  const int moved = freeLoopbackPort();
  clickAt(ImVec2(apply->rectMin.x - 40.0f, (apply->rectMin.y + apply->rectMax.y) / 2));
  ASSERT_TRUE(framesUntil([] { return ImGui::GetActiveID() != 0; })) << "the port field took no keyboard";
  ASSERT_TRUE(editor->queueSyntheticText(std::to_string(moved), true, error)) << error;
  ASSERT_TRUE(framesUntil([this] { return !editor->isSyntheticInputActive(); }));
  clickLabel("Apply port");
  EXPECT_TRUE(framesUntil([&] { return mcp().port() == moved; })) << "Apply port";
  EXPECT_EQ(EditorSettings::getInstance().getInt("mcpPort", 0), moved);
  const auto pong = mcpRequest(moved, R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
  ASSERT_TRUE(pong);
  EXPECT_EQ(pong->status, 200);

  // One client section open at a time; the command box is 4.4 lines, the
  // bridge JSON box 8.4.
  const auto boxOfLines = [this](float lines) {
    return framesUntil([&] {
      const std::vector<float> boxes = snippetBoxes();
      return boxes.size() == 1 && std::fabs(boxes[0] / ImGui::GetTextLineHeight() - lines) < 0.05f;
    });
  };
  clickLabel("Claude Code (CLI)");
  EXPECT_TRUE(boxOfLines(4.4f)) << "Claude Code (CLI)";
  ASSERT_EQ(snippetBoxes().size(), 1u);
  EXPECT_NEAR(snippetBoxes()[0] / ImGui::GetTextLineHeight(), 4.4f, 0.05f);
  clickLabel("Claude Desktop");
  EXPECT_TRUE(boxOfLines(8.4f)) << "Claude Desktop";
  ASSERT_EQ(snippetBoxes().size(), 1u);
  EXPECT_NEAR(snippetBoxes()[0] / ImGui::GetTextLineHeight(), 8.4f, 0.05f);
  // The expanded header closed again leaves all closed.
  clickLabel("Claude Desktop");
  EXPECT_TRUE(framesUntil([this] { return snippetBoxes().empty(); })) << "Claude Desktop again";

  clickLabel("Close");
  EXPECT_TRUE(framesUntil([this] { return !dialog().isShowing(); })) << "Close";
}

}  // namespace
