// The project tools against the whole editor and a loopback service: what
// each refusal leaves of the operation slot, local and cloud saves, cloud
// opens and lists reported through the slot, and arguments of the wrong type.
#include "editor/mcp/ZrvMcpTools.h"
#include "editor/dialogs/RecoverFromCrashDialog.h"
#include "editor/shell/ProjectTexts.h"
#include "editor/shell/EditorGlTestFixture.h"
#include "editor/shell/ZrvLogRingBuffer.h"

#include <nlohmann/json.hpp>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using nlohmann::json;

namespace {

// The tests compare whole answers, so a changed word in the unsaved-work refusal must be changed
// here too.
constexpr const char* kGuardText =
    "The current project has unsaved changes. Save it first (save_project / save_project_as) or pass force:true to "
    "discard them.";
constexpr const char* kNeverSavedText = "The project was never saved \xe2\x80\x94 use save_project_as with a name.";

}  // namespace

// Puts a tool object on top of the base fixture's editor. Tests call tools by name, as an agent
// does, and then look at three things: the answer, the operation slot, and what the editor, the
// local store or the stub service was left with.
class McpProjectToolsGlTest : public EditorChromeGlTest {
 protected:
  void SetUp() override {
    EditorChromeGlTest::SetUp();
    // A fatal failure in the base SetUp ends only that function, so without this check the tools
    // would be built on an editor that may not be there.
    if (HasFatalFailure()) return;
    tools = std::make_unique<ZrvMcpTools>(editor.get(), logs);
  }
  void TearDown() override {
    // The tools were given a plain pointer to the editor, so they go before the base class takes
    // the editor down.
    tools.reset();
    EditorChromeGlTest::TearDown();
  }
  json call(const std::string& name, const json& arguments = json::object()) { return tools->call(name, arguments); }
  // The status tool answers with JSON written as text inside the usual content array, so it is
  // parsed a second time here.
  json operationStatus() { return json::parse(call("get_operation_status")["content"][0]["text"].get<std::string>()); }
  const OperationSlot& slot() const { return tools->operationSlot(); }
  // Cloud work completes while the editor's frames run, so a test has to drive frames until the
  // slot leaves "running". Done and failed both count as settled; the caller checks which one it
  // was.
  bool slotSettles() {
    return framesUntil([this] { return slot().state != "running"; });
  }
  // Makes the project dirty through the document store. The counter gives the attribute a new
  // value each time ("1", then "2"), so a repeated edit is still a real change. The ASSERT ends
  // only this helper, not the test that called it.
  void edit() {
    pugi::xml_node root = editor->getSourceXml()->first_child();
    editor->store().setAttribute(root, "note", std::to_string(++edits));
    editor->store().flushHistory();
    ASSERT_TRUE(editor->isProjectDirty());
  }
  // The status of a slot that no operation has taken yet. Comparing with it shows that a refusal
  // came before beginOperation.
  static json idle() { return json{{"operation", "none"}, {"state", "idle"}}; }

  ZrvLogRingBuffer logs;
  std::unique_ptr<ZrvMcpTools> tools;
  int edits = 0;
};

// The sign-in refusal comes from the editor, after the tool has taken the slot. The completion has
// already run when createProjectHeadless returns, so projectSaveAnswer finds "failed" instead of
// "running", and the slot keeps the failure under the tool's name.
TEST_F(McpProjectToolsGlTest, aCloudSaveAsWhileSignedOutFailsAtOnceWithTheEditorsSignInMessage) {
  const std::string signInMessage = "Not logged in \xe2\x80\x94 cannot save to the cloud. Ask the user to log in.";
  EXPECT_EQ(call("save_project_as", {{"name", "Cloudy"}, {"location", "cloud"}}),
            ZrvMcpTools::errorResult("Save failed: " + signInMessage));
  EXPECT_EQ(operationStatus(),
            (json{{"error", signInMessage}, {"operation", "save_project_as"}, {"state", "failed"}}));
  EXPECT_TRUE(posts().empty());
  EXPECT_EQ(editor->project.resourceId, "");
}

TEST_F(McpProjectToolsGlTest, refusalsOfTheHandlersLeaveTheSlotAsItWas) {
  const std::string saveAsRequirements = "save_project_as requires 'name' and location local | cloud.";
  const std::string openRequirements = "open_project requires 'nameOrId' and location local | cloud.";
  struct Case {
    const char* tool;
    json arguments;
    std::string text;
  };
  // Most of these are turned down before beginOperation. The missing local project gets as far as
  // the editor, but a local open is answered at once and doesn't use the slot. Locations must
  // match exactly, so "Local" and " local" are refused like a missing one.
  const Case cases[] = {
      {"save_project", json::object(), kNeverSavedText},
      {"save_project_as", {{"location", "local"}}, saveAsRequirements},
      {"save_project_as", {{"name", "Demo"}}, saveAsRequirements},
      {"save_project_as", {{"name", "Demo"}, {"location", "Local"}}, saveAsRequirements},
      {"save_project_as", {{"name", "Demo"}, {"location", " local"}}, saveAsRequirements},
      {"open_project", {{"location", "local"}}, openRequirements},
      {"open_project", {{"nameOrId", "Demo"}, {"location", "Cloud"}}, openRequirements},
      {"open_project", {{"nameOrId", "Missing"}, {"location", "local"}}, "Local project not found: Missing"},
      {"open_project", {{"nameOrId", "42"}, {"location", "cloud"}},
       "Not logged in \xe2\x80\x94 cloud projects need the user to log in first."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call(c.tool, c.arguments), ZrvMcpTools::errorResult(c.text)) << c.tool << " " << c.arguments.dump();
    EXPECT_EQ(operationStatus(), idle()) << c.tool << " " << c.arguments.dump();
  }
  // A finished operation's record stays as it was, too.
  json refusal;
  // Fills the slot with a finished record, since an idle slot alone could not show whether a
  // refusal wipes an earlier result.
  ASSERT_TRUE(tools->beginOperation("list_shaders", refusal));
  tools->finishOperation(true, "listed");
  const json finished = operationStatus();
  for (const Case& c : cases) call(c.tool, c.arguments);
  EXPECT_EQ(operationStatus(), finished);
  EXPECT_TRUE(posts().empty());
  EXPECT_TRUE(LocalStorage::listLocalProjects().empty());
}

// With unsaved work and no sign-in, both refusals apply, so the answer shows which check runs
// first. A force of false counts the same as none; only true gets past the guard and on to the
// sign-in refusal.
TEST_F(McpProjectToolsGlTest, theGuardComesBeforeTheSignInRefusal) {
  edit();
  const json cloudOpen = {{"nameOrId", "42"}, {"location", "cloud"}};
  EXPECT_EQ(call("open_project", cloudOpen), ZrvMcpTools::errorResult(kGuardText));
  EXPECT_EQ(call("open_project", {{"nameOrId", "42"}, {"location", "cloud"}, {"force", false}}),
            ZrvMcpTools::errorResult(kGuardText));
  EXPECT_EQ(call("new_project"), ZrvMcpTools::errorResult(kGuardText));
  EXPECT_EQ(call("open_project", {{"nameOrId", "42"}, {"location", "cloud"}, {"force", true}}),
            ZrvMcpTools::errorResult("Not logged in \xe2\x80\x94 cloud projects need the user to log in first."));
  EXPECT_EQ(operationStatus(), idle());
  // Forcing past the guard discards nothing by itself: the open was refused afterwards, so the
  // edit and the document are still there.
  EXPECT_TRUE(editor->isProjectDirty());
  EXPECT_EQ(documentName(), "start");
  EXPECT_TRUE(posts().empty());
}

TEST_F(McpProjectToolsGlTest, aSignedInListWhileAnotherOperationRunsGivesOnlyTheBusyRefusal) {
  signIn();
  json refusal;
  ASSERT_TRUE(tools->beginOperation("save_shader", refusal));
  // One half is exact in both float and double, so the progress compares equal in the JSON below.
  tools->updateOperationProgress(0.5f, "uploading");
  const json busy = ZrvMcpTools::errorResult(
      "Another operation (save_shader) is still running \xe2\x80\x94 poll get_operation_status first.");
  // The local names are collected before the slot is asked for, but a refusal replaces the whole
  // answer, so they are not returned.
  EXPECT_EQ(call("list_projects"), busy);
  // The other operations that need the slot wait for it too.
  editor->project.localProjectFolder = "Mine";
  // The folder set above gets this call past the never-saved check and on to the busy slot.
  EXPECT_EQ(call("save_project"), busy);
  EXPECT_EQ(call("save_project_as", {{"name", "Other"}, {"location", "local"}}), busy);
  // The project is clean and the user signed in, so neither of the earlier checks answers and the
  // slot is what refuses.
  EXPECT_EQ(call("open_project", {{"nameOrId", "42"}, {"location", "cloud"}}), busy);
  EXPECT_EQ(operationStatus(),
            (json{{"operation", "save_shader"}, {"phase", "uploading"}, {"progress", 0.5}, {"state", "running"}}));
  EXPECT_TRUE(posts().empty());
  EXPECT_TRUE(LocalStorage::listLocalProjects().empty());
  EXPECT_EQ(documentName(), "start");
}

TEST_F(McpProjectToolsGlTest, theSignedInCloudListEndsInTheSlotAsTheServiceSentIt) {
  ASSERT_TRUE(LocalStorage::writeProjectXml("Beta", "<Quillmoor3D/>"));
  // Written after Beta but expected before it, so the listing's order is not the order of
  // creation.
  ASSERT_TRUE(LocalStorage::writeProjectXml("Alpha", "<Quillmoor3D/>"));
  // A folder without a project document must not show up in the list.
  std::filesystem::create_directories(std::filesystem::path(LocalStorage::getProjectsPath()) / "NoDocument");
  EXPECT_EQ(call("list_projects"),
            ZrvMcpTools::textResult("{\n  \"cloudProjects\": \"skipped \xe2\x80\x94 not logged in\",\n"
                                    "  \"localProjects\": [\n    \"Alpha\",\n    \"Beta\"\n  ]\n}"));
  EXPECT_EQ(operationStatus(), idle());

  // Spacing, key order and non-ASCII names as the service wrote them.
  const std::string reply = "{\"resources\":[ {\"name\":\"Caf\xc3\xa9\", \"id\":7} ],\"success\":true}";
  // Parsing and writing this reply again would lose its spacing and put "id" before "name", so an
  // exact match proves that the text was passed through untouched.
  serveResource(StubReply::text(200, reply));
  signIn();
  EXPECT_EQ(call("list_projects"),
            ZrvMcpTools::textResult("{\n  \"cloudProjects\": \"fetching \xe2\x80\x94 poll get_operation_status\",\n"
                                    "  \"localProjects\": [\n    \"Alpha\",\n    \"Beta\"\n  ]\n}"));
  EXPECT_EQ(slot().state, "running");
  EXPECT_EQ(slot().operation, "list_projects");
  ASSERT_TRUE(slotSettles());
  EXPECT_EQ(slot().state, "done");
  EXPECT_EQ(slot().result, reply);
  ASSERT_EQ(posts().size(), 1u);
  // rfind with position 0 matches at the start only, which makes this a prefix test; the rest of
  // the body is left open.
  EXPECT_EQ(posts()[0].body.rfind("action=list&resource_type=project", 0), 0u) << posts()[0].body;

  // On a failure the slot carries the error text and not the reply's body, so the "[]" must not
  // appear.
  service.replaceReplies("POST", "/api/resources.php", StubReply::text(404, "[]"));
  call("list_projects");
  ASSERT_TRUE(slotSettles());
  EXPECT_EQ(operationStatus(),
            (json{{"error", "Server returned status 404"}, {"operation", "list_projects"}, {"state", "failed"}}));
}

// The list starts out as a JSON array, so an empty store gives [] and not null or a missing key.
TEST_F(McpProjectToolsGlTest, anEmptyStoreListsAnEmptyArray) {
  EXPECT_EQ(call("list_projects"),
            ZrvMcpTools::textResult("{\n  \"cloudProjects\": \"skipped \xe2\x80\x94 not logged in\",\n"
                                    "  \"localProjects\": []\n}"));
}

// Follows one editor through a local save, refused saves, a cloud open and a cloud save. The steps
// build on each other: each save goes to the target that the step before it left in the project.
TEST_F(McpProjectToolsGlTest, aLocalSaveAnswersAtOnceAndACloudSaveIsPolled) {
  EXPECT_EQ(call("save_project_as", {{"name", "Mine"}, {"location", "local"}}),
            ZrvMcpTools::textResult("Saved: saved locally as 'Mine'"));
  EXPECT_EQ(operationStatus(),
            (json{{"operation", "save_project_as"}, {"result", "saved locally as 'Mine'"}, {"state", "done"}}));
  edit();
  // No name is passed: the save goes to the folder that save_project_as left in the project.
  EXPECT_EQ(call("save_project"), ZrvMcpTools::textResult("Saved: saved locally as 'Mine'"));
  EXPECT_EQ(slot().operation, "save_project");
  EXPECT_EQ(slot().state, "done");
  EXPECT_FALSE(editor->isProjectDirty());
  std::string stored;
  ASSERT_TRUE(LocalStorage::readProjectXml("Mine", stored));
  // Compares the file with the editor's document, because the success text alone would not show
  // that the latest edit was written.
  EXPECT_EQ(stored, persisted());
  // The editor's own refusal: another project's folder is not taken over.
  std::string refusal;
  // A new project forgets the folder "Mine", so saving under that name is now a clash with a
  // stored project and not a repeated save.
  ASSERT_TRUE(editor->newProjectHeadless(refusal)) << refusal;
  EXPECT_EQ(call("save_project_as", {{"name", "Mine"}, {"location", "local"}}),
            ZrvMcpTools::errorResult("Save failed: A local project named Mine already exists."));
  // The tool passes the name on as given; it is the editor that refuses the path, and its text
  // comes back through the slot.
  EXPECT_EQ(call("save_project_as", {{"name", "../Mine"}, {"location", "local"}}),
            ZrvMcpTools::errorResult("Save failed: Invalid project name: ../Mine"));

  signIn();
  serveResource(StubReply::text(200, cloudReply(R"({"resource_name":"Cloud 42"})", kCloudGame)));
  EXPECT_EQ(call("open_project", {{"nameOrId", "42"}, {"location", "cloud"}}),
            ZrvMcpTools::textResult("Cloud open started \xe2\x80\x94 poll get_operation_status, then get_game_xml."));
  // Right after the call the reply is still to come, so the slot must be running; it settles only
  // once frames are driven.
  EXPECT_EQ(slot().state, "running");
  ASSERT_TRUE(slotSettles());
  EXPECT_EQ(operationStatus(),
            (json{{"operation", "open_project"}, {"result", "opened 'Cloud 42'"}, {"state", "done"}}));
  EXPECT_EQ(documentName(), "cloud");

  // The same address serves opens and saves, so the project reply has to be swapped for a plain
  // success before the save.
  service.replaceReplies("POST", "/api/resources.php", StubReply::text(200, R"({"success":true})"));
  edit();
  // The opened project brought its resource id along, which turns the same save_project call into
  // a cloud save that has to be polled.
  EXPECT_EQ(call("save_project"),
            ZrvMcpTools::textResult("Cloud save started \xe2\x80\x94 poll get_operation_status."));
  EXPECT_EQ(slot().state, "running");
  ASSERT_TRUE(slotSettles());
  EXPECT_EQ(operationStatus(),
            (json{{"operation", "save_project"}, {"result", "saved to the cloud (resource 42)"}, {"state", "done"}}));
  EXPECT_FALSE(editor->isProjectDirty());
}

TEST_F(McpProjectToolsGlTest, aFailedCloudOpenReportsTheServicesTextAndKeepsTheOpenProject) {
  signIn();
  // The status is 200, so the failure lies in the body alone: it is JSON where a project document
  // is expected, and the slot ends with "Invalid XML format".
  serveResource(StubReply::text(200, R"({"success":false,"error":"Resource not found"})"));
  call("open_project", {{"nameOrId", "77"}, {"location", "cloud"}});
  ASSERT_TRUE(slotSettles());
  EXPECT_EQ(operationStatus(),
            (json{{"error", "Invalid XML format"}, {"operation", "open_project"}, {"state", "failed"}}));
  // A failed open must leave both the document and the save target alone, or a later save could go
  // to the resource that was never opened.
  EXPECT_EQ(documentName(), "start");
  EXPECT_EQ(editor->project.resourceId, "");
}

// The completion holds a ticket and not the tool object itself, so it may still run after the
// tools are gone. The open belongs to the editor and must finish there.
TEST_F(McpProjectToolsGlTest, aCloudOpenOutlivingTheToolObjectStillOpensTheProject) {
  signIn();
  StubReply late = StubReply::text(200, cloudReply(R"({"resource_name":"Cloud 42"})", kCloudGame));
  // The delay keeps the reply away until the tool object has been destroyed; an immediate reply
  // would not test that order.
  late.delay = std::chrono::milliseconds(300);
  serveResource(late);
  call("open_project", {{"nameOrId", "42"}, {"location", "cloud"}});
  tools.reset();
  // There is no slot left to poll, so the editor's own resource id tells when the open has
  // finished.
  ASSERT_TRUE(framesUntil([this] { return editor->project.resourceId == "42"; }));
  EXPECT_EQ(documentName(), "cloud");
}

TEST_F(McpProjectToolsGlTest, aForcedNewProjectLeavesAnEmptyDocumentWithoutSaveTargets) {
  ASSERT_TRUE(LocalStorage::writeProjectXml("Mine", kStartupGame));
  ASSERT_EQ(call("open_project", {{"nameOrId", "Mine"}, {"location", "local"}}),
            ZrvMcpTools::textResult("Opened local project 'Mine'. Call get_game_xml to read it."));
  // Gives the project a cloud target besides its local folder, so that the test can see both being
  // cleared.
  editor->project.resourceId = "42";
  // Waits until the opened game's model exists, so the edit below is made on a loaded scene.
  ASSERT_TRUE(framesUntil([this] { return editor->getModelByName("box") != nullptr; }));
  edit();
  EXPECT_EQ(call("new_project", {{"force", false}}), ZrvMcpTools::errorResult(kGuardText));
  EXPECT_EQ(documentName(), "start");
  EXPECT_EQ(call("new_project", {{"force", true}}), ZrvMcpTools::textResult("Started a fresh empty project."));
  EXPECT_EQ(editor->project.resourceId, "");
  EXPECT_EQ(editor->project.localProjectFolder, "");
  // The root element remains but has no children.
  EXPECT_FALSE(editor->getSourceXml()->first_child().first_child());
  EXPECT_FALSE(editor->isProjectDirty());
  // With both targets cleared, a save is refused before it takes the slot, which is why the status
  // below is still idle.
  EXPECT_EQ(call("save_project"), ZrvMcpTools::errorResult(kNeverSavedText));
  EXPECT_EQ(operationStatus(), idle());
  // The clean empty project needs no force.
  EXPECT_EQ(call("new_project"), ZrvMcpTools::textResult("Started a fresh empty project."));
}

// Asked while the start-up offers an autosave back, open_project and
// new_project wait for the answer and then end in the slot with the texts
// they answer at once.
TEST_F(McpProjectToolsGlTest, loadsWaitingForTheRecoveryAnswerReportTheTextsOfTheDirectPaths) {
  ASSERT_TRUE(LocalStorage::writeProjectXml("Mine", kStartupGame));
  // Every case passes force:true. The unsaved-work check runs when the tool is called and again
  // after the recovery question closes, and without force the edit in the last case would meet
  // that check before the editor's own refusal.
  const struct {
    const char* tool;
    json arguments;
    // The user's answer, else an edit that closes the question while an
    // agent's input is in its last frames (a load then is refused).
    bool userAnswers;
    const char* state;
    std::string text;
  } cases[] = {
      {"open_project", {{"nameOrId", "Missing"}, {"location", "local"}, {"force", true}}, true, "failed",
       "Local project not found: Missing"},
      {"open_project", {{"nameOrId", "Mine"}, {"location", "local"}, {"force", true}}, true, "done",
       "Opened local project 'Mine'. Call get_game_xml to read it."},
      {"new_project", {{"force", true}}, true, "done", "Started a fresh empty project."},
      {"new_project", {{"force", true}}, false, "failed",
       std::string("No new project was started: ") + ProjectTexts::kAgentLoadRefusal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool + (" " + c.text));
    // An autosave left behind, as by a killed editor, and a new one on the
    // same folders that offers it back.
    editor->store().setAutoSaveEnabled(true);
    edit();
    // The tools go first because they point to the editor, and the old editor is destroyed before
    // the new one is built on the same folders.
    tools.reset();
    editor->onClose();
    editor->closeApp();
    editor.reset();
    editor = std::make_unique<TestEditor>(windowWidth(), windowHeight());
    editor->initApp();
    ASSERT_NE(editor->getWindow(), nullptr);
    editor->store().setAutoSaveEnabled(true);
    tools = std::make_unique<ZrvMcpTools>(editor.get(), logs);
    // The dialog appears some frames after start-up. Calling the tool earlier could take the
    // direct path and miss the one under test.
    ASSERT_TRUE(framesUntil([this] { return editor->allUI->recoverFromCrashDialog->isShowing(); }));
    ASSERT_TRUE(editor->isRecoveryQuestionOpen());

    EXPECT_EQ(call(c.tool, c.arguments),
              ZrvMcpTools::textResult(std::string(ProjectTexts::kWaitsForRecoveryAnswer) +
                                      " Poll get_operation_status."));
    EXPECT_EQ(slot().state, "running");
    if (c.userAnswers) {
      ImVec2 answer;
      // Waits until the button can be found on screen, since a click needs it to be drawn.
      ASSERT_TRUE(framesUntil([&] { return findLabel("Don't load", true, answer); }));
      userClickLabel("Don't load");
    } else {
      // 1 << 20 is 1,048,576 frames, enough that the agent's input still counts as recent when the
      // waiting load runs. The edit then closes the question without an answer from the user.
      editor->syntheticInputFrames = 1 << 20;
      edit();
    }
    ASSERT_TRUE(slotSettles());
    // Cleared by hand, or the remaining count would carry over into the checks and cases that
    // follow.
    editor->syntheticInputFrames = 0;
    EXPECT_FALSE(editor->isRecoveryQuestionOpen());
    EXPECT_EQ(slot().operation, c.tool);
    EXPECT_EQ(slot().state, c.state);
    // A finished operation keeps its text in `result` and a failed one in `error`, so the expected
    // state picks the field.
    EXPECT_EQ(c.state == std::string("done") ? slot().result : slot().error, c.text);
    // At once, the same texts.
    if (c.userAnswers) {
      // The question is closed by now, so the same call is answered at once. The last case is left
      // out because its refusal hung on the input frames that were just cleared.
      const json direct = call(c.tool, c.arguments);
      EXPECT_EQ(direct, c.state == std::string("done") ? ZrvMcpTools::textResult(c.text)
                                                        : ZrvMcpTools::errorResult(c.text));
    }
  }
}

// json::value uses its default only for a missing key. A present value of another type throws,
// null included, and so does calling it on something that is not an object.
TEST_F(McpProjectToolsGlTest, argumentsOfTheWrongJsonTypeThrowTheLibrarysTypeError) {
  // Unsaved work puts the guard in play, so the cases with a wrongly typed `force` test a flag
  // that matters.
  edit();
  const std::pair<const char*, json> cases[] = {
      {"save_project_as", {{"name", 5}, {"location", "local"}}},
      {"save_project_as", {{"name", "Five"}, {"location", true}}},
      {"save_project_as", {{"name", nullptr}, {"location", "local"}}},
      {"save_project_as", json::array({"Five", "local"})},
      {"open_project", {{"nameOrId", 42}, {"location", "cloud"}}},
      {"open_project", {{"nameOrId", "Mine"}, {"location", "local"}, {"force", "yes"}}},
      {"open_project", "Mine"},
      {"new_project", {{"force", 1}}},
      {"new_project", json::array()},
  };
  for (const auto& [tool, arguments] : cases) {
    EXPECT_THROW(call(tool, arguments), json::type_error) << tool << " " << arguments.dump();
  }
  // The arguments are read before beginOperation, so a throw leaves no operation stuck in
  // "running".
  EXPECT_EQ(operationStatus(), idle());
  EXPECT_TRUE(LocalStorage::listLocalProjects().empty());
  EXPECT_EQ(documentName(), "start");
  EXPECT_TRUE(editor->isProjectDirty());
}

// The agent-input guard is for UI actions: a tool's own headless save right
// after the agent's input (its frames still counting) goes ahead.
TEST_F(McpProjectToolsGlTest, aSaveRightAfterTheAgentsInputSucceeds) {
  edit();
  std::string error;
  ASSERT_TRUE(editor->queueSyntheticClick(5, 5, OgreBites::BUTTON_LEFT, 0.0f, error)) << error;
  // Lets the click play out first; what remains afterwards is the stretch of frames that still
  // counts as the agent's.
  ASSERT_TRUE(framesUntil([this] { return !editor->isSyntheticInputActive(); }));
  // Without frames left the guard would have nothing to block, and the save below would prove
  // nothing.
  ASSERT_GT(editor->syntheticInputFrames, 0) << "still within the agent's frames";
  const json saved = call("save_project_as", {{"name", "Right After"}, {"location", "local"}});
  // A success answer may leave isError out, so a missing key is read as false.
  EXPECT_FALSE(saved.value("isError", false)) << saved.dump();
  const std::filesystem::path file = std::filesystem::path(LocalStorage::getProjectsPath()) / "Right After" / "src.xml";
  EXPECT_TRUE(framesUntil([&] { return std::filesystem::exists(file); })) << saved.dump();
  // The file shows that the save went through; the log shows that the guard was not set off on the
  // way.
  EXPECT_EQ(logged("Blocked agent-driven UI action"), 0u);
}
