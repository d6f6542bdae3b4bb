// The user's work lands in the project it belongs to: recovered autosaves
// reopen as their own project, late service replies change nothing in the
// project opened since, refused loads change nothing, and saves remove only
// the autosave they cover. Each run is the editor restarted in process on
// the same user folders, as after a crash.
#include "editor/shell/EditorGlTestFixture.h"

#include "editor/chrome/ToastNotification.h"
#include "editor/dialogs/ConfirmDialog.h"
#include "editor/dialogs/ProjectTemplateDialog.h"
#include "editor/dialogs/RecoverFromCrashDialog.h"
#include "editor/dialogs/SaveProjectDialog.h"
#include "editor/mcp/ZrvMcpTools.h"
#include "editor/shell/ProjectTexts.h"
#include "editor/shell/ZrvLogRingBuffer.h"
#include "engine/engineui/Loader.h"
#include "testing/FileText.h"
#include "testing/FullDisk.h"

#include <condition_variable>
#include <mutex>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using nlohmann::json;

namespace {

// Another local project of the user's, written as a person's editor would
// not: any rewrite of it shows byte for byte.
constexpr const char* kOtherGame =
    "<Quillmoor3D name=\"other\">\n    <Level name=\"A\"><Cube name=\"pillar\" x=\"5\"/></Level>\n</Quillmoor3D>\n";

constexpr const char* kLateReplyLine = "A reply came for a project that is no longer open";

// The service's answer to one kind of request, held until the test lets
// it go (the user goes on working meanwhile).
class HeldReply {
 public:
  ~HeldReply() { release(StubReply::close()); }
  StubReply wait(const StubRequest& request) {
    std::unique_lock<std::mutex> lock(mutex);
    held = request;
    arrived = true;
    changed.notify_all();
    changed.wait(lock, [this] { return released; });
    return answer;
  }
  void release(StubReply reply) {
    const std::lock_guard<std::mutex> lock(mutex);
    if (released) return;
    answer = std::move(reply);
    released = true;
    changed.notify_all();
  }
  bool hasArrived() {
    const std::lock_guard<std::mutex> lock(mutex);
    return arrived;
  }
  StubRequest request() {
    const std::lock_guard<std::mutex> lock(mutex);
    return held;
  }

 private:
  std::mutex mutex;
  std::condition_variable changed;
  StubReply answer;
  StubRequest held;
  bool arrived = false;
  bool released = false;
};

}  // namespace

class EditorRecoveryGlTest : public EditorChromeGlTest {
 protected:
  void SetUp() override {
    EditorChromeGlTest::SetUp();
    if (HasFatalFailure()) return;
    editor->store().setAutoSaveEnabled(true);
  }
  void TearDown() override {
    if (held) held->release(StubReply::close());
    tools.reset();
    EditorChromeGlTest::TearDown();
  }
  void edit(const char* value = "75") {
    pugi::xml_node root = editor->getSourceXml()->first_child();
    editor->store().setAttribute(root, "edited", value);
    editor->store().flushHistory();
  }
  std::string edited() { return editor->getSourceXml()->first_child().attribute("edited").value(); }
  std::filesystem::path projectFile(const std::string& name) {
    return std::filesystem::path(LocalStorage::getProjectsPath()) / name / "src.xml";
  }
  void writeOther() {
    std::filesystem::create_directories(projectFile("Other").parent_path());
    std::ofstream(projectFile("Other"), std::ios::binary) << kOtherGame;
  }
  void openLocal(const std::string& name) {
    std::string error;
    ASSERT_TRUE(editor->openLocalProjectHeadless(name, error)) << error;
    ASSERT_EQ(editor->project.localProjectFolder, name);
  }
  // The editor ends as a killed one does (nothing asked, nothing set aside)
  // and a new one starts on the same folders; `beforeStart` sees it before
  // its start-up.
  void crashAndRestart(const std::function<void(TestEditor&)>& beforeStart = {}) {
    tools.reset();
    editor->onClose();
    editor->closeApp();
    editor.reset();
    editor = std::make_unique<TestEditor>();
    if (beforeStart) beforeStart(*editor);
    editor->initApp();
    ASSERT_NE(editor->getWindow(), nullptr);
    editor->store().setAutoSaveEnabled(true);
    ASSERT_TRUE(framesUntil([this] { return editor->allUI->recoverFromCrashDialog->isShowing(); }))
        << "the start-up offers the autosave";
  }
  bool asked() { return editor->allUI->recoverFromCrashDialog->isShowing(); }
  // Clicked as the user clicks it, once it is drawn (a dialog opens a frame
  // or two after it is shown).
  void userClickWhenDrawn(const std::string& label) {
    ImVec2 centre;
    ASSERT_TRUE(framesUntil([&] { return findLabel(label, true, centre); })) << label;
    userClickLabel(label);
  }
  SaveProjectDialog& saveDialog() { return *editor->allUI->saveProjectDialog; }
  // Exit asks while there is unsaved work (answered "Cancel").
  bool exitAsks() {
    const bool quits = editor->confirmAndExit();
    frames(2);
    const bool shown = editor->allUI->confirmDialog->isShowing();
    if (shown) userClickWhenDrawn("Cancel");
    return !quits && shown;
  }
  // The service answers the asset library's lists, and holds the requests
  // whose body holds `marker` until `held` is released.
  void holdRequests(const std::string& marker) {
    held = std::make_shared<HeldReply>();
    service.setHandler([reply = held, marker](const StubRequest& request) {
      for (const char* list : kCatalogueLists) {
        if (request.body.rfind(std::string("action=") + list, 0) == 0) return StubReply::text(200, "[]");
      }
      if (request.body.find(marker) != std::string::npos) return reply->wait(request);
      return StubReply::text(404, "");
    });
  }
  json call(const std::string& name, const json& arguments = json::object()) {
    if (!tools) tools = std::make_unique<ZrvMcpTools>(editor.get(), logs);
    return tools->call(name, arguments);
  }

  std::shared_ptr<HeldReply> held;
  ZrvLogRingBuffer logs;
  std::unique_ptr<ZrvMcpTools> tools;
};

// An untitled game crashes; the user declines it, opens another project and
// recovers the crash copy from the menu: saving it goes to Save As, never
// into the project that was open.
TEST_F(EditorRecoveryGlTest, aCrashCopyRecoveredOverAnotherProjectNeverSavesIntoIt) {
  edit("crashed");
  crashAndRestart();
  userClickLabel("Don't load");
  ASSERT_TRUE(framesUntil([this] { return !asked(); })) << "Don't load";
  writeOther();
  openLocal("Other");
  clickLabel("File");
  userClickLabel("Recover Last Auto Save");
  ASSERT_TRUE(framesUntil([this] { return edited() == "crashed"; })) << "the crash copy recovered";
  EXPECT_EQ(editor->project.localProjectFolder, "") << "the crash copy was an untitled game";
  EXPECT_TRUE(editor->isProjectDirty());
  clickLabel("File");
  userClickLabel("Save Project");
  EXPECT_TRUE(framesUntil([this] { return saveDialog().isShowing(); })) << "an untitled project saves through Save As";
  EXPECT_EQ(readFileText(projectFile("Other")), kOtherGame);
  editor->onSaveDialogConfirmed("Rescued", true);
  EXPECT_EQ(readFileText(projectFile("Other")), kOtherGame);
  EXPECT_NE(readFileText(projectFile("Rescued")).find("edited=\"crashed\""), std::string::npos);
}

// A local project crashes and is recovered: it is that project again and
// saves into its own folder; with the folder gone it is untitled and saves
// under its own name.
TEST_F(EditorRecoveryGlTest, aRecoveredLocalProjectSavesUnderItsOwnName) {
  for (const bool folderKept : {true, false}) {
    SCOPED_TRACE(folderKept);
    ASSERT_TRUE(LocalStorage::writeProjectXml("TrialGame", kStartupGame));
    openLocal("TrialGame");
    edit(folderKept ? "kept" : "gone");
    if (!folderKept) std::filesystem::remove_all(projectFile("TrialGame").parent_path());
    crashAndRestart();
    userClickLabel("Load");
    ASSERT_TRUE(framesUntil([this] { return !asked(); })) << "Load";
    EXPECT_EQ(editor->project.projectName, "TrialGame");
    EXPECT_EQ(editor->project.localProjectFolder, folderKept ? "TrialGame" : "");
    EXPECT_TRUE(editor->isProjectDirty());
    clickLabel("File");
    userClickLabel("Save Project");
    if (!folderKept) {
      ASSERT_TRUE(framesUntil([this] { return saveDialog().isShowing(); }));
      EXPECT_EQ(saveDialog().getName(), "TrialGame");
      editor->onSaveDialogConfirmed("TrialGame", true);
      EXPECT_FALSE(saveDialog().isShowing()) << saveDialog().getStatusMessage();
    }
    EXPECT_TRUE(framesUntil([this] { return !editor->isProjectDirty(); })) << "saved";
    EXPECT_NE(readFileText(projectFile("TrialGame")).find(folderKept ? "edited=\"kept\"" : "edited=\"gone\""),
              std::string::npos);
    EXPECT_FALSE(editor->isProjectDirty());
    EXPECT_FALSE(editor->store().autoBackupExists()) << "the saved work is not offered at the next start";
  }
}

// A launch link names a cloud project while an autosave is offered: the
// link waits for the answer. "Load" keeps the recovered work, asks before
// the link replaces it, and never puts it under the linked project;
// "Don't load" opens the link and keeps the crash copy for the menu.
TEST_F(EditorRecoveryGlTest, aLaunchLinkWaitsForTheRecoveryAnswerEitherWay) {
  signIn();
  serveResource(StubReply::text(200, cloudReply(R"({"resource_name":"Linked"})", kCloudGame)));
  for (const bool load : {true, false}) {
    SCOPED_TRACE(load);
    edit(load ? "load" : "decline");
    crashAndRestart([](TestEditor& next) { next.setPendingResourceId("42"); });
    frames(10);
    EXPECT_TRUE(posts().empty()) << "the link waits for the answer";
    EXPECT_EQ(editor->project.resourceId, "");
    if (load) {
      userClickLabel("Load");
      ASSERT_TRUE(framesUntil([this] { return editor->allUI->confirmDialog->isShowing(); }))
          << "the link asks before it replaces recovered work";
      // Its rows settle once the service's list is answered.
  ASSERT_TRUE(framesUntil([this] { return !editor->allUI->projectTemplateDialog->isLoading(); }));
  userClickWhenDrawn("Cancel");
      ASSERT_TRUE(framesUntil([this] { return !editor->allUI->confirmDialog->isShowing(); }));
      frames(5);
      EXPECT_EQ(edited(), "load");
      EXPECT_EQ(editor->project.resourceId, "") << "the recovered game is not the linked project";
      EXPECT_TRUE(posts().empty());
      clickLabel("File");
      userClickWhenDrawn("Save Project");
      EXPECT_TRUE(framesUntil([this] { return saveDialog().isShowing(); })) << "an untitled game saves through Save As";
      saveDialog().hide();
      frames(2);
      EXPECT_TRUE(posts().empty()) << "nothing is sent over the linked project";
    } else {
      userClickLabel("Don't load");
      ASSERT_TRUE(framesUntil([this] { return editor->project.resourceId == "42"; }));
      EXPECT_EQ(documentName(), "cloud");
      EXPECT_TRUE(editor->hasDismissedSnapshot);
      const auto kept = editor->store().loadDismissedAutoBackup();
      ASSERT_TRUE(kept);
      EXPECT_NE(kept->xml.find("edited=\"decline\""), std::string::npos);
    }
  }
}

// restart_editor reopens the cloud project of unsaved work: "Load" makes
// that project again and the link, naming the same one, replaces nothing.
TEST_F(EditorRecoveryGlTest, aLinkToTheRecoveredProjectItselfIsAlreadyOpen) {
  editor->project.resourceId = "42";
  editor->project.projectName = "Linked";
  editor->updateAutoSaveOwner();
  edit("mine");
  crashAndRestart([](TestEditor& next) { next.setPendingResourceId("42"); });
  userClickLabel("Load");
  ASSERT_TRUE(framesUntil([this] { return !asked() && editor->project.resourceId == "42"; })) << "Load";
  frames(10);
  EXPECT_FALSE(editor->allUI->confirmDialog->isShowing());
  EXPECT_EQ(editor->project.resourceId, "42");
  EXPECT_EQ(edited(), "mine");
  EXPECT_TRUE(posts().empty());
}

// A service reply that comes after the user opened and edited another local
// project changes nothing in it: not its id, not its document, not its
// saved state.
TEST_F(EditorRecoveryGlTest, lateCloudRepliesChangeNothingInTheProjectOpenedSince) {
  signIn();
  const struct {
    const char* how;
    const char* marker;
    std::function<void(TestEditor&)> start;
    StubReply reply;
  } cases[] = {
      {"Save As", "saveResource", [](TestEditor& e) { e.onSaveDialogConfirmed("CloudCopy", false); },
       StubReply::text(200, R"({"success":true,"resource_id":"77"})")},
      {"open", "action=getResource", [](TestEditor& e) { e.loadResourceById("42", false); },
       StubReply::text(200, cloudReply(R"({"resource_name":"Linked"})", kCloudGame))},
      {"open dialog", "action=getResource",
       [](TestEditor& e) {
         e.markXmlPersisted();
         e.onMenuOpenProject();
         e.allUI->openResourceDialog->onOpenButtonClicked("42");
       },
       StubReply::text(200, cloudReply(R"({"resource_name":"Linked"})", kCloudGame))},
      {"save",
       "saveResource",
       [](TestEditor& e) {
         e.project.resourceId = "9";
         e.onMenuSaveProject();
       },
       StubReply::text(200, R"({"success":true})")},
  };
  writeOther();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    std::string refusal;
    ASSERT_TRUE(editor->newProjectHeadless(refusal)) << refusal;
    holdRequests(c.marker);
    edit(c.how);
    c.start(*editor);
    ASSERT_TRUE(framesUntil([this] { return held->hasArrived(); })) << "the request reached the service";
    openLocal("Other");
    pugi::xml_node root = editor->getSourceXml()->first_child();
    editor->store().setAttribute(root, "mine", "unsaved");
    editor->store().flushHistory();
    const std::size_t lateBefore = logged(kLateReplyLine);
    held->release(c.reply);
    ASSERT_TRUE(framesUntil([&] { return logged(kLateReplyLine) == lateBefore + 1; })) << "the reply came";
    EXPECT_EQ(editor->allUI->toastNotification->getMessage(), ProjectTexts::kProjectChangedMeanwhile)
        << "the user is told the reply changed nothing";
    EXPECT_EQ(editor->project.localProjectFolder, "Other");
    EXPECT_EQ(editor->project.resourceId, "");
    EXPECT_EQ(documentName(), "other");
    EXPECT_STREQ(editor->getSourceXml()->first_child().attribute("mine").value(), "unsaved");
    EXPECT_TRUE(editor->isProjectDirty());
    EXPECT_EQ(readFileText(projectFile("Other")), kOtherGame);
    EXPECT_TRUE(framesUntil([this] { return !editor->getLoader()->isVisible(); }))
        << "no loading overlay is left over the project";
    if (std::string(c.marker) == "saveResource") {
      const StubRequest sent = held->request();
      EXPECT_NE(sent.body.find("saveResource"), std::string::npos);
      EXPECT_NE(sent.body.find(std::string("edited=\"") + c.how + "\""), std::string::npos)
          << "the cloud copy holds the project it was made of";
    }
  }
}

// The agent inserts a shader while the start-up still asks: the crash copy
// is set aside before the edit is autosaved, the question closes, and the
// menu loads the earlier session's work whole.
TEST_F(EditorRecoveryGlTest, anAgentEditWhileTheQuestionIsOpenSetsTheCrashCopyAsideWhole) {
  edit("earlier");
  const std::string before = editor->store().loadAutoBackup()->xml;
  crashAndRestart();
  const std::filesystem::path shaders = std::filesystem::path(LocalStorage::getRootPath()) / "Assets" / "shaders";
  std::filesystem::create_directories(shaders);
  std::ofstream(shaders / "glow.xml") << "<Shader name=\"glow\" target=\"Screen\"/>";
  const json answer = call("load_shader", {{"name", "glow"}, {"source", "local"}});
  ASSERT_FALSE(answer.value("isError", false)) << answer.dump();
  EXPECT_TRUE(framesUntil([this] { return !asked(); })) << "the question stayed open";
  const auto kept = editor->store().loadDismissedAutoBackup();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->xml, before);
  clickLabel("File");
  userClickLabel("Recover Last Auto Save");
  userClickLabel("Don't Save");
  EXPECT_TRUE(framesUntil([this] { return edited() == "earlier"; })) << "the earlier session's work";
  EXPECT_EQ(persisted().find("glow"), std::string::npos);
}

// Each path that replaces the project changes nothing when its load is
// refused (an agent's input is playing): the document, its target and its
// unsaved state stay, and Exit still asks. (An MCP tool's own call, such as
// new_project, is not an agent's UI action and is never refused for it.)
TEST_F(EditorRecoveryGlTest, refusedLoadsLeaveTheProjectAndItsUnsavedState) {
  ASSERT_TRUE(LocalStorage::writeProjectXml("Mine", kStartupGame));
  openLocal("Mine");
  edit("earlier");
  editor->store().dismissAutoBackup();
  editor->refreshHasDismissedSnapshot();
  edit("unsaved");
  const auto unchanged = [this] {
    EXPECT_EQ(edited(), "unsaved");
    EXPECT_EQ(editor->project.localProjectFolder, "Mine");
    EXPECT_TRUE(exitAsks());
  };
  {
    SCOPED_TRACE("Close");
    clickLabel("File");
    clickLabel("Close");
    clickLabel("Don't Save");
    unchanged();
  }
  {
    SCOPED_TRACE("Recover Last Auto Save");
    clickLabel("File");
    clickLabel("Recover Last Auto Save");
    clickLabel("Don't Save");
    unchanged();
  }
  editor->syntheticInputFrames = 1000;  // an agent's input plays on
  {
    SCOPED_TRACE("empty template");
    editor->onTemplateSelected({"empty", "Empty", "", ""});
  }
  editor->syntheticInputFrames = 0;
  unchanged();
}

// A "Load" refused to an agent's click is no answer: the question stays
// and the user's own click loads.
TEST_F(EditorRecoveryGlTest, aRefusedLoadKeepsTheRecoveryQuestion) {
  edit("earlier");
  crashAndRestart();
  clickLabel("Load");
  EXPECT_TRUE(asked());
  EXPECT_NE(edited(), "earlier");
  EXPECT_EQ(editor->project.projectName, "");
  userClickLabel("Load");
  EXPECT_TRUE(framesUntil([this] { return !asked(); })) << "the user's Load";
  EXPECT_EQ(edited(), "earlier");
  EXPECT_TRUE(exitAsks());
}

// The data folder on a small disk of its own, which the test fills.
class EditorRecoveryFullDiskGlTest : public EditorRecoveryGlTest {
 protected:
  void beforeStart() override {
    std::filesystem::create_directories(home / "data");
    disk.emplace(home / "data");
  }

  std::optional<FullDisk> disk;
};

// Another project's autosave that stands when this one's cannot be written
// keeps none of this project's work: Exit and Close say that nothing is
// kept, and Don't Save leaves that autosave where it is.
TEST_F(EditorRecoveryFullDiskGlTest, anotherProjectsAutoSaveIsNotKeptForThisOne) {
  edit("startup");
  ASSERT_TRUE(editor->store().undo());
  ASSERT_FALSE(editor->isProjectDirty());
  writeOther();
  openLocal("Other");
  const std::optional<ZrvSourceFiles::AutoSaveSnapshot> standing = editor->store().loadAutoBackup();
  ASSERT_TRUE(standing) << "the start-up game's autosave stands";
  ASSERT_TRUE(disk->fill());
  edit("other");
  const std::string cannot = "cannot write " + ZrvSourceFiles::autoBackupFile() + ": " + disk->reason();
  const ConfirmDialog& question = *editor->allUI->confirmDialog;

  EXPECT_FALSE(editor->confirmAndExit());
  ASSERT_TRUE(framesUntil([&] { return question.isShowing(); }));
  EXPECT_EQ(question.getMessage(),
            "You have unsaved changes that will be lost.\n\nThey cannot be kept for recovery: " + cannot +
                ".\n\nExit anyway?");
  userClickWhenDrawn("Cancel");
  ASSERT_TRUE(framesUntil([&] { return !question.isShowing(); }));

  clickLabel("File");
  userClickLabel("Close");
  ASSERT_TRUE(framesUntil([&] { return question.isShowing(); }));
  EXPECT_EQ(question.getMessage(), "You have unsaved changes in \"Other\".\nSave before closing?\n\nDon't Save loses "
                                   "them: they cannot be kept for recovery (" +
                                       cannot + ").");
  userClickWhenDrawn("Don't Save");
  ASSERT_TRUE(framesUntil([this] { return editor->allUI->projectTemplateDialog->isShowing(); }));
  EXPECT_FALSE(editor->hasDismissedSnapshot) << "nothing was set aside for Recover Last Auto Save";
  const std::optional<ZrvSourceFiles::AutoSaveSnapshot> after = editor->store().loadAutoBackup();
  ASSERT_TRUE(after);
  EXPECT_EQ(after->xml, standing->xml) << "the start-up game's autosave stays where it was";
}

// Work left with "Don't Save" is set aside, not lost: Recover Last Auto
// Save brings it back.
TEST_F(EditorRecoveryGlTest, workLeftWithDontSaveComesBackThroughRecoverLastAutoSave) {
  edit("declined");
  clickLabel("File");
  userClickLabel("Close");
  userClickWhenDrawn("Don't Save");
  ASSERT_TRUE(framesUntil([this] { return editor->allUI->projectTemplateDialog->isShowing(); })) << "the project stayed";
  EXPECT_TRUE(editor->hasDismissedSnapshot) << "Recover Last Auto Save is greyed";
  userClickWhenDrawn("Cancel");
  ASSERT_TRUE(framesUntil([this] { return !editor->allUI->projectTemplateDialog->isShowing(); }));
  clickLabel("File");
  userClickLabel("Recover Last Auto Save");
  EXPECT_TRUE(framesUntil([this] { return edited() == "declined"; })) << "the work left";
}

// The declined crash copy outlives saves of other projects, for the menu.
TEST_F(EditorRecoveryGlTest, aDeclinedCrashCopyStaysThroughAnotherProjectsSave) {
  edit("declined");
  crashAndRestart();
  userClickLabel("Don't load");
  ASSERT_TRUE(framesUntil([this] { return !asked(); })) << "Don't load";
  writeOther();
  openLocal("Other");
  pugi::xml_node root = editor->getSourceXml()->first_child();
  editor->store().setAttribute(root, "mine", "saved");
  editor->store().flushHistory();
  clickLabel("File");
  userClickLabel("Save Project");
  ASSERT_TRUE(framesUntil([this] { return !editor->isProjectDirty(); })) << "saved";
  EXPECT_FALSE(editor->store().autoBackupExists()) << "the save covers the other project's autosave";
  EXPECT_TRUE(editor->hasDismissedSnapshot);
  clickLabel("File");
  userClickLabel("Recover Last Auto Save");
  EXPECT_TRUE(framesUntil([this] { return edited() == "declined"; })) << "the declined crash copy";
}

// restart_editor with unsaved work in a multi-session editor, which keeps no
// autosave of its own: the work goes into the autosave and the relaunched
// editor offers it.
TEST_F(EditorRecoveryGlTest, restartEditorKeepsUnsavedWorkInEverySessionMode) {
  editor->setLaunchSessionFlags(true, false, false, "", 0);
  editor->store().setAutoSaveEnabled(false);
  edit("relaunched");
  const json answer = call("restart_editor");
  ASSERT_FALSE(answer.value("isError", false)) << answer.dump();
  ASSERT_TRUE(framesUntil([this] { return editor->relaunchCount() == 1; }));
  const std::vector<std::string>& args = editor->lastRelaunchArgs;
  EXPECT_NE(std::find(args.begin(), args.end(), "--recover-autosave"), args.end());
  EXPECT_NE(std::find(args.begin(), args.end(), "--multi-session"), args.end());
  crashAndRestart([](TestEditor& next) {
    next.setLaunchSessionFlags(true, false, false, "", 0);
    next.setOfferAutoSaveAtStart(true);
  });
  userClickLabel("Load");
  EXPECT_TRUE(framesUntil([this] { return edited() == "relaunched"; })) << "the unsaved work";
}

// Text typed in the Source tab, never applied, and then a crash: the
// start-up offers it, and loading it makes it the game.
TEST_F(EditorRecoveryGlTest, textTypedInSourceBeforeACrashIsOffered) {
  userClickLabel("Source");
  ASSERT_TRUE(framesUntil([this] { return std::string(tabs().getActiveTab()) == "Source"; }));
  SourceEditor& view = *editor->allUI->sourceEditor;
  std::string text = view.getText();
  const std::size_t end = text.rfind("</Quillmoor3D>");
  ASSERT_NE(end, std::string::npos) << text;
  view.setText(text.insert(end, "<Var var=\"typedInSource\" value=\"1\"/>\n"));
  ASSERT_TRUE(framesUntil([this] { return editor->sourceTextAutoSaveSettled(); }))
      << "the autosave did not come to the typed text";
  ASSERT_EQ(persisted().find("typedInSource"), std::string::npos) << "the text was not applied";
  crashAndRestart();
  userClickLabel("Load");
  EXPECT_TRUE(framesUntil([this] { return !asked() && persisted().find("typedInSource") != std::string::npos; }));
  EXPECT_FALSE(asked());
  EXPECT_NE(persisted().find("<Var var=\"typedInSource\" value=\"1\""), std::string::npos) << persisted();
}
