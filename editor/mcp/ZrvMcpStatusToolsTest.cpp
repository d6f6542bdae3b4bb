// get_status and get_logs as agents poll them, and the revision they report.
#include "editor/mcp/ZrvMcpServer.h"
#include "editor/mcp/ZrvMcpTools.h"
#include "editor/shell/ZrvLogRingBuffer.h"
#include "engine/core/EngineTestFixture.h"
#include "engine/input/ZrvInputQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Zorvane3D;
using nlohmann::json;

namespace {

// Hands a line straight to the buffer's Ogre log listener callback, so no Ogre log is needed. The
// callback takes its last argument by reference, hence the named variable; what it holds
// afterwards is ignored.
void logLine(ZrvLogRingBuffer& buffer, const std::string& text, Ogre::LogMessageLevel level = Ogre::LML_NORMAL) {
  bool skip = false;
  buffer.messageLogged(text, level, false, "test.log", skip);
}

// Goes through call, so the lookup by tool name is tested along with the handler, and unwraps the
// text of the first content item.
std::string logsText(ZrvMcpTools& tools, const json& arguments) {
  return tools.call("get_logs", arguments)["content"][0]["text"].get<std::string>();
}

// Fixed input and output pairs pin the exact spelling of a revision. Agents keep that text and
// send it back as baseRevision, so a change of constants, step order or digit case must show up
// here.
TEST(McpRevision, isTheFnv1aHashInSixteenLowerCaseDigits) {
  const struct {
    const char* text;
    const char* revision;
  } cases[] = {{"", "cbf29ce484222325"}, {"a", "af63dc4c8601ec8c"}, {"foobar", "85944171f73967e8"}};
  for (const auto& c : cases) EXPECT_EQ(ZrvMcpTools::revisionOf(c.text), c.revision) << c.text;
}

// Null is enough for the first argument because get_logs reads nothing but the log buffer. The 0
// reported here is also the sinceId default, so a first poll and a poll after an empty answer ask
// for the same range.
TEST(McpGetLogs, answersOnAnEmptyBufferWithIdZero) {
  ZrvLogRingBuffer logs;
  ZrvMcpTools tools(nullptr, logs);
  EXPECT_EQ(logsText(tools, json::object()), "lastLogId: 0  (pass as sinceId next time)\n(no matching log lines)");
}

TEST(McpGetLogs, limitsFiltersAndWritesLines) {
  ZrvLogRingBuffer logs;
  ZrvMcpTools tools(nullptr, logs);
  for (int index = 1; index <= 300; ++index) logLine(logs, "line " + std::to_string(index));
  const std::string newest = logsText(tools, json::object());
  // rfind with position 0 is a starts-with test. With 300 lines and the default cap of 200, the
  // newest are kept, so the first one shown is 101.
  EXPECT_EQ(newest.rfind("lastLogId: 300  (pass as sinceId next time)\n[101][normal] line 101\n", 0), 0u);
  const std::string last = "\n[300][normal] line 300\n";
  EXPECT_EQ(newest.substr(newest.size() - last.size()), last);
  std::size_t lineCount = 0;
  for (const char c : newest) lineCount += c == '\n';
  // One newline for the header plus 200 for the lines.
  EXPECT_EQ(lineCount, 201u);
  const std::string all = logsText(tools, json{{"maxLines", 0}});
  EXPECT_EQ(all.rfind("lastLogId: 300  (pass as sinceId next time)\n[1][normal] line 1\n", 0), 0u);
  EXPECT_NE(all.find("[300][normal] line 300\n"), std::string::npos);
  // A fraction is cut to its whole part.
  EXPECT_EQ(logsText(tools, json{{"maxLines", 1.7}, {"sinceId", 298}}),
            "lastLogId: 300  (pass as sinceId next time)\n[300][normal] line 300\n");
  // sinceId is exclusive: asking from the newest id gives no lines but repeats that id.
  EXPECT_EQ(logsText(tools, json{{"sinceId", 300}}),
            "lastLogId: 300  (pass as sinceId next time)\n(no matching log lines)");

  // Ids go on from 300, so these three get 301 to 303.
  logLine(logs, "fine", Ogre::LML_TRIVIAL);
  logLine(logs, "careful\nsecond line", Ogre::LML_WARNING);
  logLine(logs, "broken", Ogre::LML_CRITICAL);
  const struct {
    const char* minLevel;
    const char* lines;
  } levels[] = {
      {"trivial", "[301][trivial] fine\n[302][warning] careful\nsecond line\n[303][critical] broken\n"},
      {"normal", "[302][warning] careful\nsecond line\n[303][critical] broken\n"},
      {"WARNING", "[302][warning] careful\nsecond line\n[303][critical] broken\n"},
      {"error", "[302][warning] careful\nsecond line\n[303][critical] broken\n"},
      {"warning", "[302][warning] careful\nsecond line\n[303][critical] broken\n"},
      {"critical", "[303][critical] broken\n"},
  };
  // The header says 303 for every row, since the last id does not depend on the filter.
  for (const auto& c : levels) {
    EXPECT_EQ(logsText(tools, json{{"sinceId", 300}, {"minLevel", c.minLevel}}),
              std::string("lastLogId: 303  (pass as sinceId next time)\n") + c.lines)
        << c.minLevel;
  }
}

// The handler does not check types itself: json's value throws on a wrong type, and also when the
// arguments are an array rather than an object. executeTool has to turn that exception into a
// result marked isError.
TEST(McpGetLogs, wrongTypesReachTheServersErrorResult) {
  ZrvMcpServer server(nullptr, nullptr);
  for (const json& arguments : {json{{"sinceId", "5"}}, json{{"maxLines", "all"}}, json{{"minLevel", 3}},
                                json::array()}) {
    const json answer = server.executeTool("get_logs", arguments);
    EXPECT_TRUE(answer.value("isError", false)) << arguments;
    // Just the prefix is compared, as the rest is the json library's wording.
    EXPECT_EQ(answer["content"][0]["text"].get<std::string>().rfind("Tool 'get_logs' failed: [json.exception.", 0), 0u)
        << answer;
  }
}

// Nobody pumps the main thread here: get_logs still answers, from the
// calling thread.
TEST(McpGetLogs, pollingFromEachLastLogIdMissesNoLineWhileFourThreadsLog) {
  ZrvMcpServer server(nullptr, nullptr);
  constexpr int kThreads = 4;
  constexpr int kLinesEach = 400;
  std::vector<std::thread> writers;
  for (int thread = 0; thread < kThreads; ++thread) {
    // The thread number is captured by value because the loop variable changes while the writers
    // run.
    writers.emplace_back([&server, thread] {
      for (int index = 0; index < kLinesEach; ++index) logLine(server.logs, std::to_string(thread));
    });
  }
  std::set<std::uint64_t> seen;
  std::uint64_t since = 0;
  // Moves since to the header's id before reading the entries, so each id can be checked against
  // it. maxLines 0 keeps the cap from dropping lines between two polls.
  const auto poll = [&] {
    const std::string text =
        server.executeTool("get_logs", json{{"sinceId", since}, {"maxLines", 0}})["content"][0]["text"];
    since = std::stoull(text.substr(std::string("lastLogId: ").size()));
    // The header ends in a newline, so the first entry is found like the others. The messages are
    // bare digits and cannot look like an entry's start.
    for (std::size_t at = text.find("\n["); at != std::string::npos; at = text.find("\n[", at + 1)) {
      const std::uint64_t id = std::stoull(text.substr(at + 2));
      EXPECT_LE(id, since);
      // insert reports false for an id already seen, which would mean two polls returned the same
      // line.
      EXPECT_TRUE(seen.insert(id).second) << id;
    }
  };
  while (since < kThreads * kLinesEach) poll();
  for (std::thread& writer : writers) writer.join();
  // Everything is logged by now, so this poll would expose a line delivered twice.
  poll();
  // 1600 distinct ids with lowest 1 and highest 1600 leave no room for a gap.
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kLinesEach));
  EXPECT_EQ(*seen.begin(), 1u);
  EXPECT_EQ(*seen.rbegin(), static_cast<std::uint64_t>(kThreads * kLinesEach));
}

class McpStatusEngineTest : public Testing::HeadlessEngineTest {};

// Compares the whole text, so member order, indent and number format are pinned too. With no
// editor the project fields are empty, and the revision must match the hash of the engine's XML
// with ids.
TEST_F(McpStatusEngineTest, getStatusListsItsNineMembersInNameOrder) {
  ZrvLogRingBuffer logs;
  logLine(logs, "one");
  ZrvMcpTools tools(nullptr, logs);
  engine->scriptLoadsInFlight = 1;
  engine->setPlayStatus(PlayStatus::Starting);
  EXPECT_EQ(tools.call("get_status", json::object()),
            ZrvMcpTools::textResult("{\n  \"inputActive\": false,\n  \"lastLogId\": 1,\n  \"loadInFlight\": true,\n"
                                    "  \"playStatus\": \"loading\",\n  \"projectName\": \"\",\n  \"resourceId\": \"\",\n"
                                    "  \"revision\": \"" +
                                    ZrvMcpTools::revisionOf(engine->getSourceXmlString(true, false)) +
                                    "\",\n  \"windowHeight\": 0,\n  \"windowWidth\": 0\n}"));
  // The last row casts a bare 3, which must read as unknown.
  const struct {
    PlayStatus status;
    const char* name;
  } names[] = {{PlayStatus::Stopped, "stopped"},
               {PlayStatus::Playing, "playing"},
               {PlayStatus::Paused, "paused"},
               {static_cast<PlayStatus>(3), "unknown"}};
  engine->scriptLoadsInFlight = 0;
  for (const auto& c : names) {
    engine->setPlayStatus(c.status);
    const json status = json::parse(tools.call("get_status", json::object())["content"][0]["text"].get<std::string>());
    EXPECT_EQ(status["playStatus"], c.name);
    EXPECT_EQ(status["loadInFlight"], false);
  }
  // The loop leaves the cast value behind, so a named state is restored before the fixture is torn
  // down.
  engine->setPlayStatus(PlayStatus::Stopped);
}

TEST_F(McpStatusEngineTest, inputStaysActiveWhileAnAgentsEventWaitsInTheInputQueue) {
  ZrvLogRingBuffer logs;
  ZrvMcpTools tools(nullptr, logs);
  // Reads the flag out of a full get_status reply, as an agent would.
  const auto inputActive = [&] {
    const json reply = tools.call("get_status", json::object());
    return json::parse(reply["content"][0]["text"].get<std::string>())["inputActive"];
  };
  OgreBites::Event release{};
  release.key.type = OgreBites::KEYUP;
  release.key.keysym.sym = 'a';
  // Pushed without a source, the event counts as the user's and must not set the flag.
  engine->getInputQueue().push(release);
  EXPECT_EQ(inputActive(), false) << "the user's own key";
  // Another key, so that both go out in one frame.
  release.key.keysym.sym = 'b';
  engine->getInputQueue().push(release, ZrvInputEvent::Source::Agent);
  EXPECT_EQ(inputActive(), true) << "a finished action's release not yet delivered";
  // One delivery empties the queue of both keys, and the flag falls with it.
  engine->deliverQueuedInput();
  EXPECT_EQ(inputActive(), false);
}

}  // namespace
