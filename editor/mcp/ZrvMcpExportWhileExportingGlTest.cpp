// One export at a time, through the editor's real MCP endpoint: while the
// Export dialog's local run holds the main thread in its makensis, an
// agent's export_game is refused at once by the server thread, naming the
// dialog's export; a second agent export of one name never runs and the
// first keeps its status; the dialog refuses to start beside an agent's.
#include "editor/dialogs/ExportDialog.h"
#include "editor/dialogs/LocalExportService.h"
#include "editor/dialogs/RunningExport.h"
#include "editor/mcp/McpHttpTestClient.h"
#include "editor/mcp/ZrvMcpServer.h"
#include "editor/mcp/ZrvMcpTools.h"
#include "editor/shell/EditorGlTestFixture.h"
#include "testing/CraftedZip.h"
#include "testing/FifoRelease.h"
#include "testing/FileText.h"
#include "utils/core/AppVersion.h"
#include "utils/export/TemplateManager.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>
#include <thread>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using nlohmann::json;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using Reply = std::optional<McpHttpReply>;

// A makensis stand-in that notes each run and says it started, then reads
// its FIFO until the test opens it: the dialog's run holds the main thread
// exactly as long as the test wants.
class HeldMakensis {
 public:
  explicit HeldMakensis(const fs::path& folder) : dir(folder) {
    fs::create_directories(dir);
    EXPECT_EQ(::mkfifo(fifo().c_str(), 0600), 0) << std::strerror(errno);
    writeFileText(dir / "makensis", "#!/bin/sh\necho run >> '" + (dir / "runs").string() + "'\n: > '" +
                                        started().string() + "'\ncat '" + fifo().string() + "' > /dev/null\nexit 3\n");
    fs::permissions(dir / "makensis", fs::perms::owner_all);
  }
  SystemTools::Location location() const {
    SystemTools::Location held;
    held.source = SystemTools::Location::Source::debian;
    held.folder = dir.string();
    held.programs = {{"makensis", (dir / "makensis").string()}};
    return held;
  }
  // Any thread: waits until a run has begun.
  bool waitStarted(std::chrono::seconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!fs::exists(started())) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }
  // Any thread: lets the waiting run go on (it ends with exit 3, so the
  // export delivers its ZIP).
  bool release(std::chrono::seconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      const int fd = ::open(fifo().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        ::close(fd);
        return true;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(10ms);
    }
  }
  int runs() const {
    std::istringstream lines(fs::exists(dir / "runs") ? readFileText(dir / "runs") : std::string());
    int count = 0;
    for (std::string line; std::getline(lines, line);) ++count;
    return count;
  }
  fs::path fifo() const { return dir / "release.fifo"; }

 private:
  fs::path started() const { return dir / "started"; }
  fs::path dir;
};

std::string templateRoute(ExportService::Platform platform) {
  return "/updates/" + TemplateManager::platformTag(platform) + "/templates/v" + kAppVersion + "/" +
         TemplateManager::remoteZipName(platform);
}

std::string callBody(const std::string& tool, const json& arguments) {
  return json{{"jsonrpc", "2.0"},
              {"id", 7},
              {"method", "tools/call"},
              {"params", {{"name", tool}, {"arguments", arguments}}}}
      .dump();
}

// The tool result of a tools/call reply; null when there was none.
json toolResult(const Reply& reply) {
  if (!reply || reply->status != 200) return nullptr;
  const json answer = json::parse(reply->body, nullptr, false);
  return answer.is_object() && answer.contains("result") ? answer["result"] : json(nullptr);
}

const json kInstaller{{"platform", "windows"}, {"appName", "Demo"}, {"windowsFormat", "installer"}};

}  // namespace

class McpExportWhileExportingGlTest : public EditorChromeGlTest {
 protected:
  void SetUp() override {
    EditorChromeGlTest::SetUp();
    if (HasFatalFailure()) return;
    service.replaceReplies("GET", templateRoute(ExportService::Platform::win),
                           StubReply::text(200, craftZip({{"ZrvExportedPlayer.exe", "not a program"},
                                                          {"runtime/readme.txt", "runtime"}})));
    LocalExportService::setToolLookup([this](const std::string& tool) {
      return tool == "nsis" ? makensis.location() : SystemTools::find(tool);
    });
    port = freeLoopbackPort();
    ASSERT_TRUE(mcp().start(port)) << mcp().lastError();
    mcp().getPermissions().setState(McpPermission::Export, McpPermissionState::Approve);
  }
  void TearDown() override {
    if (editor) mcp().stop();
    LocalExportService::setToolLookup({});
    EditorChromeGlTest::TearDown();
  }
  ZrvMcpController& mcp() { return editor->getMcpController(); }
  const OperationSlot& slot() { return mcp().getServer()->tools.operationSlot(); }
  ExportDialog& dialog() { return *editor->allUI->exportDialog; }
  // A tool call from an agent, answered while the test renders frames.
  std::future<Reply> callLater(const std::string& tool, const json& arguments) {
    return std::async(std::launch::async,
                      [this, tool, arguments] { return mcpRequest(port, callBody(tool, arguments)); });
  }
  json answered(std::future<Reply>& call) {
    EXPECT_TRUE(framesUntil([&] { return call.wait_for(0ms) == std::future_status::ready; }, 120s));
    return toolResult(call.get());
  }
  // Once makensis holds the main thread: the agent's call, then makensis
  // let go. Without a run the call is not made.
  std::future<Reply> callWhileMakensisRuns(const json& arguments) {
    return std::async(std::launch::async, [this, arguments]() -> Reply {
      if (!makensis.waitStarted(120s)) return std::nullopt;
      Reply reply = mcpRequest(port, callBody("export_game", arguments));
      makensis.release(60s);
      return reply;
    });
  }
  fs::path exportsDir() const { return home / "Documents/Zorvane3D/Exports"; }

  ScopedEnv cacheEnv{"XDG_CACHE_HOME", (home / "cache").string()};
  ScopedEnv documentsEnv{"XDG_DOCUMENTS_DIR", std::nullopt};
  HeldMakensis makensis{home / "held"};
  // Should a call never come, the run is let go all the same: the test
  // fails on what it got instead of hanging.
  FifoRelease safetyNet{{makensis.fifo()}, std::chrono::minutes(2)};
  int port = 0;
};

TEST_F(McpExportWhileExportingGlTest, anAgentsExportDuringTheDialogsIsRefusedAtOnceNamingTheDialogsExport) {
  dialog().show(ExportService::Platform::win);
  std::strcpy(dialog().appName, "Big Two");
  dialog().windowsInstaller = true;
  frames(3);
  auto agent = callWhileMakensisRuns({{"platform", "web"}, {"appName", "Other"}});
  userClickLabel("Export");
  ASSERT_TRUE(framesUntil([&] { return dialog().finished; }, 180s)) << dialog().statusText;

  EXPECT_EQ(answered(agent),
            ZrvMcpTools::errorResult("An export is already running (Windows, \"Big Two\", from the Export dialog) "
                                     "\xe2\x80\x94 wait until it finishes, then call export_game again."));
  EXPECT_TRUE(dialog().succeeded) << dialog().statusText;
  EXPECT_EQ(dialog().result, (exportsDir() / "Big Two.zip").string());
  EXPECT_EQ(makensis.runs(), 1);
  // The refusal began nothing: the slot never had an operation.
  EXPECT_EQ(slot().state, "idle");
  EXPECT_FALSE(ExportClaim::running());

  // Once the dialog's export has ended, the agent's goes ahead.
  auto again = callLater("export_game", {{"platform", "windows"}, {"appName", "Other"}});
  EXPECT_EQ(answered(again), ZrvMcpTools::textResult("Windows export started \xe2\x80\x94 poll get_operation_status; "
                                                      "on success the result is the deliverable's absolute path."));
  ASSERT_TRUE(framesUntil([&] { return slot().state != "running"; }, 120s));
  EXPECT_EQ(slot().state, "done") << slot().error;
}

TEST_F(McpExportWhileExportingGlTest, aSecondAgentExportOfOneNameIsRefusedAndTheFirstKeepsItsStatusToDone) {
  // Waiting before the first is sent: the first's run may reach makensis
  // in the frame that answers it.
  auto second = callWhileMakensisRuns(kInstaller);
  auto first = callLater("export_game", kInstaller);
  const json started = answered(first);
  EXPECT_FALSE(started.value("isError", false)) << started;
  ASSERT_TRUE(framesUntil([&] { return second.wait_for(0ms) == std::future_status::ready; }, 180s));
  EXPECT_EQ(toolResult(second.get()),
            ZrvMcpTools::errorResult("Another operation (export_game) is still running \xe2\x80\x94 poll "
                                     "get_operation_status first."));
  ASSERT_TRUE(framesUntil([&] { return slot().state != "running"; }, 120s));

  auto status = callLater("get_operation_status", json::object());
  const json read = json::parse(answered(status)["content"][0]["text"].get<std::string>());
  EXPECT_EQ(read["operation"], "export_game");
  EXPECT_EQ(read["state"], "done") << read.dump(2);
  EXPECT_EQ(read.value("result", std::string()).rfind((exportsDir() / "Demo.zip").string(), 0), 0u) << read.dump(2);
  EXPECT_EQ(makensis.runs(), 1) << "the refused export never ran";
}

TEST_F(McpExportWhileExportingGlTest, theDialogRefusesToStartWhileAnAgentsExportRunsAndStartsOnceItEnded) {
  // The agent's export waits for its template, leaving the editor free.
  StubReply heldTemplate = StubReply::text(200, craftZip({{"ZrvExportedPlayer.html", "<html>player</html>"},
                                                          {"ZrvExportedPlayer.js", "player();"}}));
  heldTemplate.held = true;
  service.replaceReplies("GET", templateRoute(ExportService::Platform::web), heldTemplate);
  auto agent = callLater("export_game", {{"platform", "web"}, {"appName", "Demo"}});
  EXPECT_FALSE(answered(agent).value("isError", false));
  ASSERT_EQ(slot().state, "running");

  dialog().show(ExportService::Platform::web);
  std::strcpy(dialog().appName, "Big Two");
  frames(3);
  userClickLabel("Export");
  ASSERT_TRUE(framesUntil([&] { return dialog().finished; })) << dialog().statusText;
  EXPECT_FALSE(dialog().succeeded);
  EXPECT_EQ(dialog().statusText, "An export is already running (Web, \"Demo\", from an AI agent) \xe2\x80\x94 wait "
                                 "until it finishes, then export again.");
  EXPECT_EQ(slot().operation, "export_game");
  EXPECT_EQ(slot().state, "running");

  service.releaseHeld();
  ASSERT_TRUE(framesUntil([&] { return slot().state != "running"; }, 120s));
  EXPECT_EQ(slot().state, "done") << slot().error;
  EXPECT_EQ(slot().result.rfind((exportsDir() / "Demo-web.zip").string(), 0), 0u) << slot().result;

  userClickLabel("Export");
  ASSERT_TRUE(framesUntil([&] { return dialog().finished && !dialog().busy; }, 120s)) << dialog().statusText;
  EXPECT_TRUE(dialog().succeeded) << dialog().statusText;
  EXPECT_EQ(dialog().result, (exportsDir() / "Big Two-web.zip").string());
}
