/*
 * Exercises the tool layer without a client: the JSON shape of results, the routing by tool name,
 * the arming of UI capture and the dispatch of calls. The static helpers are tested alone, while
 * the engine-backed tests build their own tools object on a headless engine. Those tests share the
 * single recorder instance, so a test that arms it also disarms it.
 */
#include "editor/mcp/McpJson.h"
#include "editor/mcp/ZrvMcpTools.h"
#include "editor/shell/ZrvLogRingBuffer.h"
#include "engine/core/EngineTestFixture.h"
#include "engine/engineui/ZrvImguiUiTracker.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;
using nlohmann::json;

namespace {

TEST(McpToolResults, haveTheirThreeShapes) {
  EXPECT_EQ(McpJson::write(ZrvMcpTools::errorResult("x")), R"({"content":[{"text":"x","type":"text"}],"isError":true})");
  EXPECT_EQ(McpJson::write(ZrvMcpTools::textResult("x")), R"({"content":[{"text":"x","type":"text"}]})");
  EXPECT_EQ(McpJson::write(ZrvMcpTools::textResult("")), R"({"content":[{"text":"","type":"text"}]})");
  EXPECT_EQ(McpJson::write(ZrvMcpTools::imageResult({})),
            R"({"content":[{"data":"","mimeType":"image/jpeg","type":"image"}]})");
  // The first three bytes fill one base64 group, "TWFu"; the lone 0xff left over becomes "/w==",
  // so this covers both the padding and a byte above 127.
  EXPECT_EQ(McpJson::write(ZrvMcpTools::imageResult({'M', 'a', 'n', 0xff})),
            R"({"content":[{"data":"TWFu/w==","mimeType":"image/jpeg","type":"image"}]})");
}

TEST(McpToolResults, textThatIsNotUtf8IsWrittenWithReplacementCharacters) {
  EXPECT_EQ(McpJson::write(ZrvMcpTools::textResult("log \xff line")),
            "{\"content\":[{\"text\":\"log \xef\xbf\xbd line\",\"type\":\"text\"}]}");
}

TEST(McpToolRouting, onlyTheTwoReadOnlyToolsRunOnTheServerThread) {
  // The near misses, an upper-case spelling and a trailing space, show that the name is compared
  // exactly.
  const struct {
    const char* name;
    bool threadSafe;
  } cases[] = {{"get_logs", true},      {"get_documentation", true}, {"GET_LOGS", false},
               {"", false},             {"get_status", false},       {"get_logs ", false},
               {"get_screenshot_burst", false}};
  for (const auto& c : cases) EXPECT_EQ(ZrvMcpTools::isThreadSafe(c.name), c.threadSafe) << c.name;
}

class McpToolsEngineTest : public Testing::HeadlessEngineTest {
 protected:
  // One recorded item, so that a new capture shows as an empty list.
  void recordOneItem() {
    tracker.arm();
    tracker.addItem(7, 1, {0, 0}, {10, 10}, {0, 0}, {100, 100}, true, 1);
    // Clearing the flag directly leaves the record in place, which the tests rely on to notice a
    // later arm().
    tracker.armed = false;
    ASSERT_EQ(tracker.getRecords().size(), 1u);
  }

  ZrvLogRingBuffer logs;
  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
};

TEST_F(McpToolsEngineTest, armUiCaptureArmsTheRecorderOnlyInEditMode) {
  ZrvMcpTools tools(nullptr, logs);
  // In each of these states the old record must survive and the flag stay off, which together show
  // that nothing was re-armed.
  for (const PlayStatus status : {PlayStatus::Playing, PlayStatus::Paused, PlayStatus::Starting}) {
    recordOneItem();
    engine->setPlayStatus(status);
    tools.armUiCapture();
    EXPECT_EQ(tracker.getRecords().size(), 1u) << status;
    EXPECT_FALSE(tracker.armed) << status;
  }
  engine->setPlayStatus(PlayStatus::Stopped);
  tools.armUiCapture();
  EXPECT_TRUE(tracker.getRecords().empty());
  EXPECT_TRUE(tracker.armed);
  tracker.armed = false;
}

TEST_F(McpToolsEngineTest, namesWithoutAHandlerGetTheUnknownToolResult) {
  ZrvMcpTools tools(nullptr, logs);
  for (const char* name : {"get_screenshot_burst", "GET_DOCUMENTATION", "", "no_such_tool"}) {
    EXPECT_EQ(tools.call(name, json::object()), ZrvMcpTools::errorResult(std::string("Unknown tool: ") + name));
  }
}

TEST_F(McpToolsEngineTest, getDocumentationIsDispatchedWithItsArguments) {
  ZrvMcpTools tools(nullptr, logs);
  // Section names are case-sensitive, and this particular error also proves that the arguments
  // reached the handler.
  EXPECT_EQ(tools.call("get_documentation", json{{"section", "RULES"}}),
            ZrvMcpTools::errorResult("Unknown section \u2014 use rules | schema | assets | protocol | examples | mcp."));
  EXPECT_THROW(tools.call("get_documentation", json{{"section", 5}}), std::invalid_argument);
  // A default json() is null, not an empty object, and is refused by an exception rather than an
  // error result.
  EXPECT_THROW(tools.call("get_documentation", json()), std::invalid_argument);
}

}  // namespace
