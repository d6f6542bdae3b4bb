// The document, play, undo, restart and Lua tools in the editor program:
// revisions, checked edits as undo steps, the load in flight and the relaunch
// on the same MCP port.
#include "editor/blocks/ScriptFaults.h"
#include "editor/mcp/McpHttpTestClient.h"
#include "editor/mcp/ZrvMcpTools.h"
#include "editor/shell/AiXmlEdit.h"
#include "editor/shell/EditorGlTestFixture.h"
#include "editor/shell/ZrvLogRingBuffer.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/script/ZrvScriptErrors.h"

#include <OgreLogManager.h>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <sstream>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using nlohmann::json;

namespace {

// The success answer starts with this, unless a warning or a note comes before it; the 16
// characters after it are the new revision.
constexpr const char* kAppliedStart = "Applied. New revision: ";

std::string resultText(const json& result) { return result["content"][0]["text"].get<std::string>(); }
// A result without the "isError" member counts as a success.
bool resultIsError(const json& result) { return result.value("isError", false); }

std::string upperCase(std::string text) {
  // toupper is undefined for negative values other than EOF, and a plain char may be negative,
  // hence the cast to unsigned char first.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// Calls the tools directly on a real editor, without HTTP, permissions or a dispatcher in between.
// A tool's answer comes back at once while the load it started goes on in later frames, so a test
// draws frames through settle or framesUntil before it looks at the outcome.
class McpDocumentToolsGlTest : public EditorChromeGlTest {
 protected:
  void SetUp() override {
    EditorChromeGlTest::SetUp();
    // A failed ASSERT in the base set-up returns from that function alone. Without this check the
    // lines below would go on with an editor that may not exist.
    if (HasFatalFailure()) return;
    tools = std::make_unique<ZrvMcpTools>(editor.get(), logs);
    // As the MCP controller attaches it: get_logs reads the engine's log.
    Ogre::LogManager::getSingleton().getDefaultLog()->addListener(&logs);
    // The editor's own first load must be over, or the first tool call of a test would be refused
    // as a load in progress.
    ASSERT_TRUE(framesUntil([this] { return !loading(); }));
  }
  void TearDown() override {
    // The log keeps a plain pointer to the buffer, so the listener is removed while both the
    // buffer and Ogre's log still exist.
    Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(&logs);
    tools.reset();
    EditorChromeGlTest::TearDown();
  }
  json call(const std::string& name, const json& arguments = json::object()) { return tools->call(name, arguments); }
  json status() { return json::parse(resultText(call("get_status"))); }
  bool loading() { return editor->scriptLoadsInFlight > 0; }
  // The ASSERT leaves only this helper. A load that doesn't end is recorded as a failure, but the
  // calling test runs on.
  void settle() { ASSERT_TRUE(framesUntil([this] { return !loading(); })); }
  // Reads the source in the form get_game_xml returns, ids included, so the value can be compared
  // with a revision that a tool names.
  std::string revision() { return ZrvMcpTools::revisionOf(editor->getSourceXmlString(true, false)); }
  std::string idOf(const char* name) { return element(name).attribute("id").value(); }
  // The id is looked up at each call, because node ids are ephemeral and one kept from an earlier
  // document may no longer fit.
  json updateBox(const std::string& x) {
    return json{{"op", "update"}, {"id", idOf("box")}, {"attrs", {{"x", x}}}};
  }
  // The revision named by an "Applied." answer.
  static std::string appliedRevision(const std::string& text) {
    const std::size_t at = text.find(kAppliedStart);
    // Searches the whole text, so it also works behind a warning line. An answer without the
    // phrase gives an empty string, which can't equal a real revision.
    return at == std::string::npos ? std::string() : text.substr(at + std::string(kAppliedStart).size(), 16);
  }

  ZrvLogRingBuffer logs;
  std::unique_ptr<ZrvMcpTools> tools;
};

TEST_F(McpDocumentToolsGlTest, readsWithARevisionAndAppliesOnlyOnTheCurrentOne) {
  const std::string read = resultText(call("get_game_xml"));
  // The answer is one header line, a blank line and then the document. The revision is the 16
  // characters after "revision: ", and the XML starts two characters past the first newline.
  const std::size_t blank = read.find("\n\n");
  ASSERT_NE(blank, std::string::npos);
  const std::string xml = read.substr(blank + 2);
  const std::string base = read.substr(std::string("revision: ").size(), 16);
  EXPECT_EQ(read.substr(0, blank), "revision: " + base + "  (pass as baseRevision to apply_edits; node ids are ephemeral)");
  EXPECT_EQ(base, ZrvMcpTools::revisionOf(xml));
  // Nodes carry the ids that edits refer to, while the guidId attribute is kept out of what agents
  // read.
  EXPECT_NE(xml.find(" id=\""), std::string::npos);
  EXPECT_EQ(xml.find("guidId"), std::string::npos);

  const json applied = call("apply_edits", {{"ops", json::array({updateBox("50")})}, {"baseRevision", base}});
  const std::string text = resultText(applied);
  ASSERT_FALSE(resultIsError(applied)) << text;
  // Searching backwards from position 0 can match only at the start, so a result of 0 means that
  // the text begins with the phrase. The tests below use the same form for other prefixes.
  ASSERT_EQ(text.rfind(kAppliedStart, 0), 0u) << text;
  const std::string next = appliedRevision(text);
  EXPECT_EQ(next, revision());
  EXPECT_NE(next, base);
  EXPECT_NE(text.find("poll get_status until loadInFlight is false"), std::string::npos);

  // The new document is stored at once; its load runs on in later frames.
  const json during = status();
  EXPECT_EQ(during["loadInFlight"], true);
  EXPECT_EQ(during["revision"], next);
  // While the load runs, playing, undoing and replacing the document are all refused with one and
  // the same text. The play status afterwards shows that the refused run had no effect.
  const json refused = call("run_game");
  EXPECT_TRUE(resultIsError(refused));
  EXPECT_EQ(resultText(refused).rfind("A game load is already in progress", 0), 0u) << resultText(refused);
  EXPECT_EQ(resultText(call("undo")), resultText(refused));
  EXPECT_EQ(resultText(call("set_game_xml", {{"xml", "<Quillmoor3D/>"}})), resultText(refused));
  EXPECT_EQ(editor->getPlayStatus(), Stopped);
  settle();
  EXPECT_EQ(status()["loadInFlight"], false);
  EXPECT_STREQ(element("box").attribute("x").value(), "50");

  const std::string stale =
      "Stale revision: the document changed since you read it. Call get_game_xml and re-derive your edits.";
  EXPECT_EQ(call("apply_edits", {{"ops", json::array({updateBox("60")})}, {"baseRevision", base}}),
            ZrvMcpTools::errorResult(stale));
  // The right revision in capitals is refused as well, so the comparison is by exact text. Agents
  // have to pass back what they read unchanged.
  EXPECT_EQ(call("apply_edits", {{"ops", json::array({updateBox("60")})}, {"baseRevision", upperCase(next)}}),
            ZrvMcpTools::errorResult(stale));
  EXPECT_STREQ(element("box").attribute("x").value(), "50");

  // One undo step takes the edit back.
  EXPECT_EQ(resultText(call("undo")),
            "Undo applied (asynchronous reload). Poll get_status until loadInFlight is false, then get_game_xml.");
  settle();
  // Undo brings back the old revision and redo the newer one. The revision therefore follows from
  // the document's content and is not a counter that grows with each edit.
  EXPECT_EQ(revision(), base);
  EXPECT_EQ(resultText(call("redo")),
            "Redo applied (asynchronous reload). Poll get_status until loadInFlight is false, then get_game_xml.");
  settle();
  EXPECT_EQ(revision(), next);
  EXPECT_EQ(call("redo"), ZrvMcpTools::errorResult("Nothing to redo."));
}

TEST_F(McpDocumentToolsGlTest, editsAreCheckedBeforeAnythingChanges) {
  const std::string levelId = element("box").parent().attribute("id").value();
  // Kept to show at the end of the failing calls that neither the stored document nor the undo
  // state moved.
  const std::string before = persisted();
  const bool couldUndo = editor->store().canUndo();

  // Arguments that are no list, and a list that brings in a violation.
  for (const json& arguments : {json::array(), json::object(), json{{"ops", json::array()}}, json{{"ops", "x"}}}) {
    EXPECT_EQ(call("apply_edits", arguments), ZrvMcpTools::errorResult("apply_edits requires a non-empty 'ops' array."))
        << arguments;
  }
  // The element is unknown to the schema, so the one insert is enough to refuse the whole call.
  const json violating = call(
      "apply_edits", {{"ops", json::array({{{"op", "insert"}, {"parentId", levelId}, {"xml", "<Nope/>"}}})}});
  EXPECT_EQ(resultText(violating).rfind("Schema violations \xe2\x80\x94 nothing was applied. Fix these and retry:\n- ", 0),
            0u)
      << resultText(violating);
  EXPECT_TRUE(resultIsError(violating));
  // Where and why it does not parse, as the user is told.
  EXPECT_EQ(call("set_game_xml", {{"xml", "<Quillmoor3D><Level>"}, {"skipValidation", true}}),
            ZrvMcpTools::errorResult("The resulting XML is not well-formed \xe2\x80\x94 nothing was applied. Invalid XML "
                                     "at line 1, column 20: Start-end tags mismatch."));
  // Without skipValidation the same mistake is reported by the validation, as an item in its list
  // and with advice on closing tags added.
  const json unparsed = call("set_game_xml", {{"xml", "<Quillmoor3D><Level>"}});
  EXPECT_NE(resultText(unparsed).find(":\n- XML is not well-formed: Invalid XML at line 1, column 20: Start-end tags "
                                      "mismatch. Every tag must be closed"),
            std::string::npos)
      << resultText(unparsed);
  EXPECT_EQ(call("set_game_xml", json::object()),
            ZrvMcpTools::errorResult("set_game_xml requires a non-empty 'xml' string."));
  // An argument of the wrong type gives no error result here: the JSON library's exception leaves
  // the call, so whoever calls the tools has to catch it.
  EXPECT_THROW(call("set_game_xml", {{"xml", 5}}), json::type_error);
  EXPECT_THROW(call("apply_edits", {{"ops", json::array({updateBox("1")})}, {"baseRevision", 5}}), json::type_error);
  EXPECT_EQ(persisted(), before);
  EXPECT_EQ(editor->store().canUndo(), couldUndo);

  // Of three operations, the second and third name ids that do not exist.
  const json partly = call("apply_edits", {{"ops", json::array({updateBox("70"),
                                                                {{"op", "delete"}, {"id", "99998"}},
                                                                {{"op", "update"}, {"id", "99999"}, {"attrs", {{"x", "1"}}}}})}});
  std::string lastFailure;
  // Runs the third operation alone to obtain its message, so the expected warning follows the
  // wording in AiXmlEdit and isn't copied here.
  AiXmlEdit::buildEditedXml(json::array({{{"op", "update"}, {"id", "99999"}, {"attrs", {{"x", "1"}}}}}),
                            editor->getSourceXmlString(true, false), lastFailure);
  EXPECT_EQ(resultText(partly).rfind("Warning: some operations failed (" + lastFailure +
                                         ") \xe2\x80\x94 verify with get_game_xml.\nApplied. New revision: ",
                                     0),
            0u)
      << resultText(partly);
  settle();
  EXPECT_STREQ(element("box").attribute("x").value(), "70");

  // A document that already breaks the schema takes edits that add nothing new.
  ASSERT_FALSE(resultIsError(call("set_game_xml", {{"xml", "<Quillmoor3D><Level name=\"A\"><Cube name=\"box\"/><Nope/>"
                                                            "</Level></Quillmoor3D>"},
                                                   {"skipValidation", true}})));
  settle();
  // The unknown element is still in the document but was there before this edit. Only violations
  // that an edit brings in count against it, so a broken project can still be mended step by step.
  const json intoBroken = call("apply_edits", {{"ops", json::array({updateBox("80")})}});
  EXPECT_FALSE(resultIsError(intoBroken)) << resultText(intoBroken);
  settle();
  // An update then a whole document: the document alone counts, checked in full.
  const json replaced = call(
      "apply_edits", {{"ops", json::array({updateBox("90"), {{"op", "createDocument"},
                                                             {"xml", "<Quillmoor3D><Level name=\"A\"><Cube name=\"box\"/>"
                                                                     "<Nope/></Level></Quillmoor3D>"}}})}});
  EXPECT_EQ(resultText(replaced).rfind("Schema violations", 0), 0u) << resultText(replaced);
  EXPECT_STREQ(element("box").attribute("x").value(), "80");
  EXPECT_EQ(call("apply_edits", {{"ops", json::array({{{"op", "createDocument"}}})}}),
            ZrvMcpTools::errorResult("No changes could be applied: createDocument had no xml."));

  // The project tools' guard.
  ASSERT_TRUE(editor->isProjectDirty());
  // The guard returns an error to send back, or nothing when the caller may go on. Unsaved edits
  // block it unless force is true; once the document counts as saved, force:false passes too.
  EXPECT_EQ(tools->checkUnsavedChanges(json::object()),
            ZrvMcpTools::errorResult("The current project has unsaved changes. Save it first (save_project / "
                                     "save_project_as) or pass force:true to discard them."));
  EXPECT_EQ(tools->checkUnsavedChanges({{"force", true}}), std::nullopt);
  editor->markXmlPersisted();
  EXPECT_EQ(tools->checkUnsavedChanges({{"force", false}}), std::nullopt);
}

TEST_F(McpDocumentToolsGlTest, aPlayingGameIsStoppedByAnApplyAndRefusesUndo) {
  std::string revisionSeen;
  // Records the revision at the moment the event fires. The string starts empty, so the later
  // comparison also fails if the listener was not called.
  const int listener = editor->addEventListener(
      ZrvEventEnum::GameXmlApplied, [&](std::shared_ptr<ZrvEvent>) { revisionSeen = revision(); },
      ZrvListenerMode::Always);
  const std::string before = revision();

  EXPECT_EQ(resultText(call("run_game")), "Play requested (asynchronous). Status: loading \xe2\x80\x94 poll get_status.");
  ASSERT_TRUE(framesUntil([this] { return editor->getPlayStatus() == Playing && !loading(); }));
  // Asking again while the game plays is no error; the answer just reports the current status.
  EXPECT_EQ(resultText(call("run_game")), "Play requested (asynchronous). Status: playing \xe2\x80\x94 poll get_status.");
  EXPECT_EQ(call("undo"), ZrvMcpTools::errorResult("Nothing to undo."));

  const json applied = call("apply_edits", {{"ops", json::array({updateBox("40")})}});
  // Undo history and running game don't mix silently: the apply stops the game itself and says so
  // in a line before the usual answer.
  EXPECT_EQ(resultText(applied).rfind("The game was running \xe2\x80\x94 it was stopped first.\nApplied. New revision: ", 0),
            0u)
      << resultText(applied);
  EXPECT_EQ(revisionSeen, before) << "listeners run before the document changes";
  settle();
  EXPECT_EQ(editor->getPlayStatus(), Stopped);
  EXPECT_EQ(resultText(call("stop_game")), "Stop requested (asynchronous). Status: stopped \xe2\x80\x94 poll get_status.");
  settle();
  // The listener refers to a local string of this test, so it must be removed before the test
  // returns.
  editor->removeEventListener(ZrvEventEnum::GameXmlApplied, listener);
}

TEST_F(McpDocumentToolsGlTest, restartHandsTheNewEditorThePortAndLetsItGoFirst) {
  const int port = freeLoopbackPort();
  ZrvMcpController& mcp = editor->getMcpController();
  ASSERT_TRUE(mcp.start(port)) << mcp.lastError();
  editor->setLaunchSessionFlags(true, false, true, "", 0);
  // The arguments name the running server's port, so agents find the new editor at the same
  // address. The session flags set above come back as the last two.
  EXPECT_EQ(tools->relaunchArguments(),
            (std::vector<std::string>{"--mcp", "on", "--mcp-port", std::to_string(port), "--multi-session", "--minimized"}));
  // With a resource id set, the relaunch puts the project's address in front of the other
  // arguments, so the new editor opens the same project.
  editor->project.resourceId = "77";

  // A new editor that cannot start: this one serves on, on the same port.
  editor->relaunchStarts = false;
  EXPECT_EQ(resultText(call("restart_editor")),
            "Editor is restarting on port " + std::to_string(port) +
                " with the same launch parameters. The connection will drop; retry your next request until the server "
                "answers again (typically a few seconds).");
  Ogre::FrameEvent evt{};
  // The tool only asks for the restart and answers first; the relaunch happens in the frames after
  // it. Three frames with a count of one also show that the request isn't repeated every frame.
  for (int i = 0; i < 3; ++i) editor->frameRenderingQueued(evt);
  ASSERT_EQ(editor->relaunchCount(), 1);
  EXPECT_EQ(editor->lastRelaunchArgs,
            (std::vector<std::string>{"Zorvane3DApp://?resId=77", "--mcp", "on", "--mcp-port", std::to_string(port),
                                      "--multi-session", "--minimized"}));
  EXPECT_TRUE(mcp.isRunning());
  EXPECT_EQ(mcp.port(), port);

  // One that starts finds the port free.
  editor->relaunchStarts = true;
  call("restart_editor");
  for (int i = 0; i < 3; ++i) editor->frameRenderingQueued(evt);
  ASSERT_EQ(editor->relaunchCount(), 2);
  EXPECT_FALSE(mcp.isRunning());
  // An empty result means that nobody answered: the port is free for the new editor to bind.
  EXPECT_FALSE(mcpRequest(port, R"({"jsonrpc":"2.0","id":1,"method":"ping"})"));
  // Passing false clears Ogre's queued end of rendering, so a request left by the relaunch doesn't
  // carry over into the tear-down.
  editor->getRoot()->queueEndRendering(false);
}

TEST_F(McpDocumentToolsGlTest, aChunkThatNeverEndsIsStoppedAndTheEditorDrawsOn) {
  tools->luaTimeLimit = std::chrono::milliseconds(300);
  // The pcall is the hard part. A time limit that raised one ordinary error would be caught by it,
  // and the outer loop would start the inner one again.
  const json stopped = call("eval_lua", {{"code", "while true do pcall(function() while true do end end) end"}});
  // The limit of 300 ms appears in the message as 0.3 s, so the text follows the setting.
  EXPECT_EQ(resultText(stopped).rfind("Lua error: the chunk ran longer than 0.3 s and was stopped\nstack traceback:", 0),
            0u)
      << resultText(stopped);
  const int frame = ImGui::GetFrameCount();
  frames(2);
  EXPECT_EQ(ImGui::GetFrameCount(), frame + 2);
  // Lua still answers after the stop, so the broken-off chunk hasn't left it unusable.
  EXPECT_EQ(call("eval_lua", {{"code", "return playStatus()"}}), ZrvMcpTools::textResult("0"));
}

// A loop's block that fails every frame, as an agent and the user meet it:
// get_logs holds its error once as a critical line, naming the block, then
// its count, and the block is marked in the tree.
TEST_F(McpDocumentToolsGlTest, aLoopsFailingBlockIsLoggedOnceWithItsCountAndMarked) {
  // "abc" passes the schema check, so the mistake shows only when the block runs: the value
  // reaches PlayAnimation as nil, its fifth argument.
  const json set = call("set_game_xml", {{"xml", R"(<Quillmoor3D name="door"><Level name="A"><Cube name="door"/>)"
                                                 R"(<Loop><Animate name="open" property="door.y" endValue="50" )"
                                                 R"(seconds="abc"/></Loop></Level></Quillmoor3D>)"}});
  ASSERT_FALSE(resultIsError(set)) << resultText(set);
  settle();
  call("run_game");
  ASSERT_TRUE(framesUntil([this] { return editor->getPlayStatus() == Playing && !loading(); }));
  // The script error lines get_logs gives from `minLevel` up, without
  // their ids.
  const auto errorLines = [this](const char* minLevel = "normal") {
    std::vector<std::string> lines;
    std::istringstream text(resultText(call("get_logs", {{"maxLines", 0}, {"minLevel", minLevel}})));
    for (std::string line; std::getline(text, line);) {
      // Cuts each line after its first ']', which closes the id, so what is left starts with the
      // level, as in "[critical] ...".
      if (line.find("Lua Error") != std::string::npos) lines.push_back(line.substr(line.find(']') + 1));
    }
    return lines;
  };
  // Two lines mean that the first error and its first count, at ten failures, are both there.
  ASSERT_TRUE(framesUntil([&] { return errorLines().size() >= 2; })) << "the loop ran fewer than ten times";
  const std::string said = "[critical] \xE2\x9A\xA0\xEF\xB8\x8F Lua Error (Animate 'open' #" + idOf("open") + "): ";
  // The level get_logs' description sends agents to holds it, and so does
  // every level below.
  for (const char* minLevel : {"critical", "warning", "normal"}) {
    SCOPED_TRACE(minLevel);
    const std::vector<std::string> lines = errorLines(minLevel);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], said + "bad argument #5 to 'PlayAnimation' (number expected, got nil)");
    EXPECT_EQ(lines[1], said + "the same error 10 times so far");
    // The loop runs on between the wait and this check, so more count lines may have come. They
    // are checked loosely, since their number depends on timing.
    for (std::size_t i = 2; i < lines.size(); ++i) EXPECT_THAT(lines[i], ::testing::HasSubstr("the same error"));
  }
  EXPECT_EQ(logged("bad argument #5 to 'PlayAnimation'"), 1u) << "the log file says it once too";

  const ScriptFaults::Fault* fault = editor->getScriptFaults().find(element("open"));
  ASSERT_NE(fault, nullptr);
  EXPECT_EQ(fault->message, "bad argument #5 to 'PlayAnimation' (number expected, got nil)");
  // The end of the game says how often it failed in all.
  const std::int64_t id = element("open").attribute("id").as_llong();
  const auto count = [&] { return editor->getScriptErrors().countOf(id, "", fault->message); };
  // Waits until the count has passed ten, so the closing total differs from the "10 times so far"
  // line already logged.
  ASSERT_TRUE(framesUntil([&] { return count() > 10; }));
  // Read right before stop_game with no frame drawn in between, because one more turn of the loop
  // would make the expected total too low.
  const std::uint64_t failures = count();
  // The tree shows once the game stops; the mark stays till the block is
  // edited or the game plays again.
  call("stop_game");
  ASSERT_TRUE(framesUntil([this] { return editor->getPlayStatus() == Stopped && !loading(); }));
  EXPECT_EQ(errorLines().back(), said + "the same error " + std::to_string(failures) + " times in all");
  // The id is read again after the stop, and the block is selected so that the tree brings it into
  // view for the mark to be found.
  editor->selectBlockByXmlId(element("open").attribute("id").as_int(), false);
  EXPECT_TRUE(framesUntil([this] { return blockMarked(element("open").attribute("id").as_int()); }))
      << "the block is not marked";
}

// A block whose Lua does not compile, as an agent meets it after an edit:
// get_logs holds its error once as a critical line, naming the block.
TEST_F(McpDocumentToolsGlTest, aBlockThatDoesNotCompileIsOneCriticalLineNamingIt) {
  // "1.2.3" is not a valid Lua number, so the block's code fails to compile. No run_game is
  // needed, as the error is there once the load is over.
  const json set = call("set_game_xml", {{"xml", R"(<Quillmoor3D name="door"><Level name="A"><Cube name="door"/>)"
                                                 R"(<Animate name="open" property="door.y" endValue="50" )"
                                                 R"(seconds="1.2.3"/></Level></Quillmoor3D>)"}});
  ASSERT_FALSE(resultIsError(set)) << resultText(set);
  settle();
  const std::string said = "[critical] \xE2\x9A\xA0\xEF\xB8\x8F Compile Error (Animate 'open' #" + idOf("open") +
                           "): malformed number near '1.2.3'";
  for (const char* minLevel : {"critical", "warning"}) {
    SCOPED_TRACE(minLevel);
    std::vector<std::string> lines;
    std::istringstream text(resultText(call("get_logs", {{"maxLines", 0}, {"minLevel", minLevel}})));
    for (std::string line; std::getline(text, line);) {
      if (line.find("Compile Error") != std::string::npos) lines.push_back(line.substr(line.find(']') + 1));
    }
    // Compares the whole list, so a second line for the same error would fail the test as well as
    // a missing one.
    EXPECT_EQ(lines, std::vector<std::string>{said});
  }
}

// An agent's document whose Function no longer holds the name its callers
// look for: each caller is marked with the name, and get_logs says it at
// critical level; the agent's mend takes the marks away.
TEST_F(McpDocumentToolsGlTest, anAgentsRenamedFunctionMarksItsCallersUntilTheNameIsBack) {
  // The Function's name is the one thing that varies. The Button and the Call both go on looking
  // for "addOne", so "addTwo" leaves the two of them without a target.
  const auto setGame = [&](const char* function) {
    const json set = call("set_game_xml",
                          {{"xml", std::string(R"(<Quillmoor3D name="calls"><Level name="A"><Cube name="box"/>)") +
                                       "<Function name=\"" + function + "\"/>" +
                                       R"(<Button name="add" onClick="addOne"/><Call name="run" funcName="addOne"/>)"
                                       R"(</Level></Quillmoor3D>)"}});
    ASSERT_FALSE(resultIsError(set)) << resultText(set);
    settle();
  };
  // An ASSERT inside the lambda returns from the lambda alone; this wrapper makes the test stop as
  // well.
  ASSERT_NO_FATAL_FAILURE(setGame("addTwo"));
  const std::string missing =
      "no Function is named 'addOne', so nothing runs; pick another or name a Function 'addOne'";
  for (const char* caller : {"add", "run"}) {
    SCOPED_TRACE(caller);
    const ScriptFaults::Fault* fault = editor->getScriptFaults().find(element(caller));
    ASSERT_NE(fault, nullptr);
    EXPECT_EQ(fault->message, missing);
  }
  // The fault also names the attribute that holds the bad name, which differs by block: onClick
  // for the Button, funcName for the Call.
  EXPECT_EQ(editor->getScriptFaults().find(element("add"))->attribute, "onClick");
  EXPECT_EQ(editor->getScriptFaults().find(element("run"))->attribute, "funcName");
  const std::string logs = resultText(call("get_logs", {{"maxLines", 0}, {"minLevel", "critical"}}));
  EXPECT_THAT(logs, ::testing::HasSubstr("Compile Error (Button 'add' #" + idOf("add") + "): " + missing));
  EXPECT_THAT(logs, ::testing::HasSubstr("Compile Error (Call 'run' #" + idOf("run") + "): " + missing));

  ASSERT_NO_FATAL_FAILURE(setGame("addOne"));
  // No fault may be left at all once the name is back, neither the two marks nor a new one.
  EXPECT_EQ(editor->getScriptFaults().size(), 0u);
}

// What eval_lua's description tells agents about reading a playing game,
// checked against one: main.globalVars holds the named things and the
// function lists, a name it lacks reads as one placeholder table, a
// variable a Set makes is a global of its name and a Var's is a local.
TEST_F(McpDocumentToolsGlTest, evalLuaReadsTheGameAsItsDescriptionSays) {
  // If no tool had this name the text would be empty, and each of the phrases looked for below
  // would be reported as not found.
  const std::string description = [] {
    for (const auto& tool : ZrvMcpTools::definitions()) {
      if (tool.name == "eval_lua") return tool.description;
    }
    return std::string();
  }();
  for (const char* said : {"main.globalVars holds the game's named things", "rawget(main.globalVars, name)",
                           "a shared placeholder table, never nil", "is a Lua global of that name",
                           "declared with Var is a local"}) {
    EXPECT_NE(description.find(said), std::string::npos) << said;
  }
  const json set = call("set_game_xml", {{"xml", R"(<Quillmoor3D name="coins"><Level name="A">)"
                                                 R"(<Cube name="coin" x="5"/><Var var="score" value="5"/>)"
                                                 R"(<Set var="lives" value="3"/><Function name="bonus"/>)"
                                                 R"(</Level></Quillmoor3D>)"}});
  ASSERT_FALSE(resultIsError(set)) << resultText(set);
  settle();
  call("run_game");
  ASSERT_TRUE(framesUntil([this] { return editor->getPlayStatus() == Playing && !loading(); }));
  // Playing status alone doesn't prove that the level's Set block has run, so this draws frames
  // until its global can be read.
  ASSERT_TRUE(framesUntil([this] { return resultText(call("eval_lua", {{"code", "return lives"}})) == "3"; }))
      << resultText(call("eval_lua", {{"code", "return lives"}}));
  const struct {
    std::string code;
    const char* answer;
  } cases[] = {
      {"return main.globalVars['coin'] == objects[" + idOf("coin") + "]", "true"},
      {"return main.globalVars['coin'].x", "5.0"},
      {"return type(main.globalVars.functions['bonus'])", "table"},
      {"return rawget(main.globalVars, 'score'), rawget(main.globalVars, 'coin') ~= nil", "nil\ntrue"},
      {"return type(main.globalVars['score']), main.globalVars['score'] == main.globalVars['cion']", "table\ntrue"},
      {"return type(score)", "nil"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(call("eval_lua", {{"code", row.code}}), ZrvMcpTools::textResult(row.answer)) << row.code;
  }
}

// An apply whose step pushes older ones out of the undo history says how
// many went and how far undo still reaches; one that keeps them all says
// nothing of it.
TEST_F(McpDocumentToolsGlTest, aSetGameXmlThatCutsTheUndoHistorySaysSo) {
  // Two small steps first, so the history holds older ones that can be pushed out.
  ASSERT_FALSE(resultIsError(call("apply_edits", {{"ops", json::array({updateBox("10")})}})));
  settle();
  ASSERT_FALSE(resultIsError(call("apply_edits", {{"ops", json::array({updateBox("20")})}})));
  settle();
  const std::string cut = "The undo history was cut \xe2\x80\x94 its ";
  const auto gameWithNote = [](char fill) {
    // The note alone takes 5 MiB. One such step fits in the 8 MiB limit; a second brings the sum
    // to about 10 MiB and forces older steps out. The fill character differs, so the second
    // document is a real change.
    return R"(<Quillmoor3D name="start" note=")" + std::string(5 * 1024 * 1024, fill) +
           R"("><Level name="A"><Cube name="box"/></Level></Quillmoor3D>)";
  };
  const struct {
    char fill;
    bool cuts;
  } cases[] = {{'a', false}, {'b', true}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.fill);
    // The cursor is how many steps undo can go back. An apply that drops nothing raises it by
    // exactly one.
    const std::uint64_t reach = ZrvSourceFiles::getInstance()->getHistory().getCursor();
    const json set = call("set_game_xml", {{"xml", gameWithNote(row.fill)}, {"skipValidation", true}});
    const std::string text = resultText(set);
    ASSERT_FALSE(resultIsError(set)) << text.substr(0, 300);
    settle();
    const ZrvXmlHistory& history = ZrvSourceFiles::getInstance()->getHistory();
    if (!row.cuts) {
      EXPECT_EQ(text.rfind(kAppliedStart, 0), 0u) << text.substr(0, 300);
      EXPECT_EQ(history.getCursor(), reach + 1);
      continue;
    }
    ASSERT_LT(history.getCursor(), reach + 1) << "the second large step must push older ones out";
    // What the cursor falls short of reach + 1 is the number dropped. With a reach of 3 and a
    // cursor of 1 afterwards, 3 + 1 - 1 = 3 steps are gone. The check above keeps this unsigned
    // subtraction from reaching zero or wrapping.
    const std::uint64_t dropped = reach + 1 - history.getCursor();
    // Takes the text before the "Applied." phrase, so the note must stand first and nothing else
    // may come before the usual answer.
    EXPECT_EQ(text.substr(0, text.find(kAppliedStart)),
              cut + std::to_string(dropped) + " oldest step(s) were dropped to keep it within 100 steps and 8 MiB, so "
                                              "undo now goes back at most " +
                  std::to_string(history.getCursor()) + " step(s).\n");
  }
}
