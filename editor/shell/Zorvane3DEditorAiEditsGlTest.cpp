// AI and agent edits in the editor: checks against the shipped code schema,
// edits loaded as one undo step that keeps GUIDs, and UI actions refused
// while an agent's synthetic input drives them (the run controls unless the
// user approved running the game; never a tool's own call), and a game
// script that never yields stopped by the watchdog.
#include "editor/shell/EditorGlTestFixture.h"

#include "editor/chrome/ToastNotification.h"
#include "editor/mcp/ZrvMcpPermissions.h"
#include "editor/shell/AiXmlEdit.h"
#include "engine/script/binding/LuaWatchdog.h"

#include <nlohmann/json.hpp>

#include <map>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The body goes in unescaped, so a test can pass broken markup: an unclosed tag in it makes the
// whole text ill-formed.
std::string levelGame(const std::string& body) {
  return "<Quillmoor3D><Level name=\"A\">" + body + "</Level></Quillmoor3D>";
}

std::string repeatedText(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// Every element's guidId by its name.
std::map<std::string, std::string> guidsByName(pugi::xml_node root) {
  // The name is the key, so of several elements with one name the last visited wins, and all
  // elements without a name share the empty key. A test that relies on this map needs distinct
  // names for the elements it cares about.
  std::map<std::string, std::string> guids;
  for (const pugi::xpath_node& found : root.select_nodes("descendant-or-self::*")) {
    guids[found.node().attribute("name").value()] = found.node().attribute("guidId").value();
  }
  return guids;
}

}  // namespace

class EditorAiEditsGlTest : public EditorChromeGlTest {
 protected:
  std::string toast() { return editor->allUI->toastNotification->getMessage(); }
  // Picks the refusal reports out of all that the stub service received. The path alone is not
  // enough, as other log lines may be posted there too. The result holds copies, so it is a
  // snapshot and must be taken anew after more frames.
  std::vector<StubRequest> remoteLogPosts() {
    std::vector<StubRequest> found;
    for (const StubRequest& request : service.requests()) {
      if (request.path == "/api/logger_api.php" && request.body.find("Blocked") != std::string::npos) {
        found.push_back(request);
      }
    }
    return found;
  }
};

TEST_F(EditorAiEditsGlTest, theShippedSchemaChecksEditsWithinItsBudget) {
  // The open If makes the closing Level tag mismatch, so parsing fails and that is the one
  // message; no schema messages join it.
  const std::vector<std::string> unclosed = AiXmlEdit::validateAgainstSchema(levelGame("<If>"));
  ASSERT_EQ(unclosed.size(), 1u);
  // rfind with position 0 is a starts-with test. The parser's own wording, between this prefix and
  // the closing hint, is left open.
  EXPECT_EQ(unclosed[0].rfind("XML is not well-formed: ", 0), 0u) << unclosed[0];
  EXPECT_NE(unclosed[0].find(". Every tag must be closed correctly (use </If>, never </If var>)."), std::string::npos);

  // Thirty unknown elements give twelve messages: the list is cut off at a cap.
  EXPECT_EQ(AiXmlEdit::validateAgainstSchema(levelGame(repeatedText("<Nope/>", 30))).size(), 12u);
  EXPECT_TRUE(AiXmlEdit::validateAgainstSchema(levelGame("<VertexList><Vertex/></VertexList>")).empty())
      << "vertex edits are no violation";

  // Nothing was wrong before, so both new elements are reported. In the last check below, one such
  // element was there already, and the same message text then excuses the second one as well.
  const std::vector<std::string> introduced =
      AiXmlEdit::introducedViolations(levelGame(""), levelGame("<Nope/><Nope/>"));
  ASSERT_EQ(introduced.size(), 2u) << "a repeated new message counts each time";
  EXPECT_EQ(introduced[0], introduced[1]);
  EXPECT_EQ(introduced[0], AiXmlEdit::validateAgainstSchema(levelGame("<Nope/>")).at(0));
  EXPECT_TRUE(AiXmlEdit::introducedViolations(levelGame("<Nope/>"), levelGame("<Nope/><Nope/>")).empty())
      << "the text was there before";
}

TEST_F(EditorAiEditsGlTest, anAgentsEditKeepsTheGuidsOfWhatItLeftAndOneUndoTakesItBack) {
  // The user's own edit, not yet settled into a step, stays when the AI
  // edit is undone.
  pugi::xml_node box = element("box");
  editor->store().setAttribute(box, "y", "7");
  // The edit must still be pending here, or the test would not reach the case where
  // applyAiEditedXml settles the user's edit into a step of its own.
  ASSERT_TRUE(editor->store().isPendingEdit());
  // Taken after the user's edit, so the undo has to come back to y = 7 and not to the game as
  // first loaded.
  const std::string before = persisted();
  const auto guidsBefore = guidsByName(editor->getSourceXml()->first_child());
  // Agents read the game without GUIDs: the editor carries them over by id.
  const std::string current = editor->getSourceXmlString(true, false);
  const std::string levelId = element("box").parent().attribute("id").value();
  const nlohmann::json operations = nlohmann::json::array({
      {{"op", "update"}, {"id", element("box").attribute("id").value()}, {"attrs", {{"x", "50"}}}},
      {{"op", "insert"}, {"parentId", levelId}, {"xml", "<Cube name=\"added\" x=\"200\"/>"}},
  });
  std::string error;
  const std::string edited = AiXmlEdit::buildEditedXml(operations, current, error);
  ASSERT_FALSE(edited.empty()) << error;
  ASSERT_TRUE(editor->applyAiEditedXml(edited));
  ASSERT_TRUE(framesUntil([this] { return editor->getModelByName("added") != nullptr; }));
  EXPECT_STREQ(element("box").attribute("x").value(), "50");
  auto guidsAfter = guidsByName(editor->getSourceXml()->first_child());
  // Indexing inserts an empty entry when the name is missing, so the check below fails both for a
  // lost element and for one without a GUID.
  const std::string addedGuid = guidsAfter["added"];
  EXPECT_FALSE(addedGuid.empty());
  // With the new element taken out, the two maps can be compared whole: a GUID that changed,
  // vanished or appeared shows up.
  guidsAfter.erase("added");
  EXPECT_EQ(guidsAfter, guidsBefore);
  for (const auto& [name, guid] : guidsBefore) EXPECT_NE(guid, addedGuid) << name;

  ASSERT_TRUE(editor->doUndo());
  ASSERT_TRUE(framesUntil([this] { return reloaded(); }));
  EXPECT_EQ(persisted(), before) << "one step back is the game before the edit";
  EXPECT_STREQ(element("box").attribute("y").value(), "7");
  EXPECT_FALSE(element("added"));
}

TEST_F(EditorAiEditsGlTest, anEditThatDoesNotLoadChangesNothing) {
  const std::string before = persisted();
  EXPECT_FALSE(editor->applyAiEditedXml(""));
  // The root tag has 13 characters and the Level tag 7, so column 20 in the message is the last
  // character of the text.
  EXPECT_FALSE(editor->applyAiEditedXml("<Quillmoor3D><Level>"));
  EXPECT_EQ(editor->allUI->errorDialog->getMessage(), "Invalid XML at line 1, column 20: Start-end tags mismatch");
  EXPECT_EQ(persisted(), before);
  // applyAiEditedXml settles the history before it tries to load, so this also shows that a failed
  // edit leaves no step behind.
  EXPECT_FALSE(editor->store().canUndo());
}

TEST_F(EditorAiEditsGlTest, playClickedByAnAgentIsRefusedAndLoggedAndTheUsersClickPlays) {
  // The environment outlives this test, so it is saved here and put back before the first ASSERT,
  // which would leave the function at once.
  const auto environment = ApiConfig::getEnvironment();
  ApiConfig::setEnvironment(ApiConfig::DEV);
  service.reply("POST", "/api/logger_api.php", StubReply::text(200, "ok"));
  clickBar("Play");
  EXPECT_TRUE(framesUntil([this] { return toast() == "Agent action blocked: run the game"; }));
  EXPECT_EQ(editor->getPlayStatus(), Stopped);
  EXPECT_TRUE(logged("Blocked agent-driven UI action: run the game"));
  // The result is kept rather than asserted on the spot, so that a failure still gets as far as
  // restoring the environment.
  const bool posted = framesUntil([this] { return !remoteLogPosts().empty(); });
  // Five more frames give a second report time to arrive; without them the count of one below
  // could pass too early.
  frames(5);
  ApiConfig::setEnvironment(environment);
  ASSERT_TRUE(posted);
  const std::vector<StubRequest> posts = remoteLogPosts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(posts[0].body).value("message", ""),
            "Blocked agent-driven UI action: run the game (agents must use dedicated MCP tools; UI menus are "
            "user-only)");

  userClickBar("Play");
  EXPECT_TRUE(framesUntil([this] { return editor->getPlayStatus() != Stopped; }));
  ASSERT_TRUE(framesUntil([this] { return editor->getPlayStatus() == Playing; }));
  userClickBar("Stop");
  ASSERT_TRUE(framesUntil([this] { return reloaded(); }));
}

TEST_F(EditorAiEditsGlTest, anUndoDrivenByAnAgentStillReloads) {
  pugi::xml_node box = element("box");
  editor->store().setAttribute(box, "x", "50");
  editor->store().flushHistory();
  clickLabel("Edit");
  clickLabel("Undo");
  // Shows that the undo ran while the agent's frames were still counting. With the counter at 0
  // nothing would be refused anyway, and the test would prove nothing.
  ASSERT_GT(editor->syntheticInputFrames, 0) << "still within the agent's frames";
  EXPECT_STREQ(element("box").attribute("x").value(), "0");
  EXPECT_NE(toast().rfind("Agent action blocked", 0), 0u) << toast();
  ASSERT_TRUE(framesUntil([this] { return reloaded(); }));
}

// Each guarded caller, asked while an agent's input is in its last frames.
TEST_F(EditorAiEditsGlTest, everyGuardedCallerRefusesWhileTheAgentsFramesRun) {
  signIn();
  const std::string before = persisted();
  struct Case {
    const char* action;
    std::function<bool()> call;  // whether it went ahead
  };
  const Case cases[] = {
      {"load project", [this] { return editor->loadScript(levelGame(""), false); }},
      {"save project", [this] { return editor->performSaveLocal("Mine", persisted()).written; }},
      {"save project",
       [this] {
         // No result is read from this call, so a request that reached the stub service stands for
         // having gone ahead. A request sent later is caught after the loop.
         editor->performSave("42", persisted(), "project", "", false);
         return !projectRequests().empty();
       }},
      {"create a project", [this] { return editor->performCreateLocal("Mine", persisted()).written; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // Two cases share the same action text, so a toast left from the one before could pass for a
    // new refusal.
    editor->allUI->toastNotification->show("", 0.0f);
    // isAgentDrivenAction refuses while this counter is above 0 and no tool call is running. It is
    // set again for each case, so none depends on what the last one left.
    editor->syntheticInputFrames = 4;
    EXPECT_FALSE(c.call());
    EXPECT_EQ(toast(), std::string("Agent action blocked: ") + c.action);
  }
  editor->syntheticInputFrames = 0;
  frames(3);
  EXPECT_TRUE(projectRequests().empty());
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(LocalStorage::getProjectsPath()) / "Mine"));
  EXPECT_EQ(persisted(), before);
}

TEST_F(EditorAiEditsGlTest, aGameScriptThatNeverYieldsIsStoppedAndTheEditorStaysUsable) {
  // The limits are shared by the whole process, so they are put back before the ASSERT on the
  // outcome can end the test.
  const LuaWatchdog::Limits saved = LuaWatchdog::limits();
  LuaWatchdog::Limits limits = saved;
  limits.step = std::chrono::milliseconds(1000);
  LuaWatchdog::setLimits(limits);
  // A loop counting from 1 to 1e300 cannot finish within a test, so the script ends by being
  // stopped or not at all.
  ASSERT_TRUE(editor->loadScript(R"(<Quillmoor3D name="hang"><Level name="A">
    <Cube name="box" x="0" y="0" z="0" width="100" height="100" depth="100"/>
    <Var name="n" value="0"/>
    <For var="i" from="1" to="1e300"><Increment var="n" value="1"/></For></Level></Quillmoor3D>)",
                                 false));
  ASSERT_TRUE(framesUntil([this] { return reloaded(); }));
  userClickBar("Play");
  const bool stopped = framesUntil([this] { return logged("script stopped: it ran longer than") > 0; });
  LuaWatchdog::setLimits(saved);
  ASSERT_TRUE(stopped) << "no line says the script was stopped";
  // The window goes on drawing and the user's Stop returns to editing.
  userClickBar("Stop");
  ASSERT_TRUE(framesUntil([this] { return reloaded(); }));
  EXPECT_EQ(editor->getPlayStatus(), Stopped);
}

// An MCP tool's own headless call is no UI action: the agent's input of a
// moment ago does not refuse it.
TEST_F(EditorAiEditsGlTest, aToolsOwnCallGoesAheadWhileTheAgentsFramesRun) {
  editor->syntheticInputFrames = 4;
  {
    // While this scope lives, the save passes although the counter stands at 4. The inner braces
    // end it before the second save, which is then refused with the counter unchanged.
    Zorvane3DEditor::ToolCallScope tool(editor.get());
    EXPECT_TRUE(editor->performSaveLocal("Mine", persisted()).written);
  }
  EXPECT_FALSE(editor->performSaveLocal("Other", persisted()).written) << "a UI action of the same frames is still refused";
  editor->syntheticInputFrames = 0;
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(LocalStorage::getProjectsPath()) / "Mine"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(LocalStorage::getProjectsPath()) / "Other"));
}

TEST_F(EditorAiEditsGlTest, theMenusRunStopAndRewindObeyThePermissionToRunTheGame) {
  ZrvMcpPermissions& permissions = editor->getMcpController().getPermissions();
  // isAgentDrivenRunAction lets an agent through on Approve alone; Deny and Ask both fall back to
  // the check of the agent's frames.
  permissions.setState(McpPermission::Run, McpPermissionState::Deny);
  clickLabel("Project");
  clickWhenDrawn("Run");
  EXPECT_TRUE(framesUntil([this] { return toast() == "Agent action blocked: run the game"; }));
  EXPECT_EQ(editor->getPlayStatus(), Stopped);

  // The user plays; an agent's Stop and Rewind leave the game running.
  userClickBar("Play");
  ASSERT_TRUE(framesUntil([this] { return editor->getPlayStatus() == Playing; }));
  for (const char* row : {"Stop", "Rewind"}) {
    clickLabel("Project");
    clickWhenDrawn(row);
    EXPECT_EQ(editor->getPlayStatus(), Playing) << row;
  }

  // Approved, the agent's Stop stops and its Run plays.
  permissions.setState(McpPermission::Run, McpPermissionState::Approve);
  clickLabel("Project");
  clickWhenDrawn("Stop");
  ASSERT_TRUE(framesUntil([this] { return reloaded(); }));
  clickLabel("Project");
  clickWhenDrawn("Run");
  EXPECT_TRUE(framesUntil([this] { return editor->getPlayStatus() == Playing; }));
  // With Ask the agent's run actions are refused again, while the user's Stop below does not
  // depend on the permission.
  permissions.setState(McpPermission::Run, McpPermissionState::Ask);
  userClickBar("Stop");
  ASSERT_TRUE(framesUntil([this] { return reloaded(); }));
}
