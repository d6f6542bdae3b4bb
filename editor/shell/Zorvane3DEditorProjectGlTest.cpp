// Saving, creating, closing and leaving projects in the editor, against a
// loopback service: the targets, dirtiness, templates, the unsaved-changes
// question, exit, clearing the cache and signing in.
#include "editor/shell/EditorGlTestFixture.h"

#include "editor/chrome/ToastNotification.h"
#include "editor/dialogs/ConfirmDialog.h"
#include "editor/dialogs/ProjectTemplateDialog.h"
#include "editor/dialogs/RecoverFromCrashDialog.h"
#include "editor/dialogs/SaveProjectDialog.h"
#include "editor/shell/EditorSettings.h"
#include "engine/engineui/DrawnTextTestSupport.h"
#include "testing/LoopbackPorts.h"
#include "utils/storage/DataPersist.h"

#include <SDL2/SDL.h>
#include <nlohmann/json.hpp>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Binary mode keeps the bytes as they are, so the result can be compared exactly with the
// document's text. A file that cannot be opened reads as an empty string.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Success without a resource id. That is enough when an existing resource is saved or renamed, but
// a creation answered with this fails, because it has no id to adopt.
StubReply saved() { return StubReply::text(200, R"({"success":true})"); }

}  // namespace

// The tests choose where a save goes by setting the project's fields directly: a local folder
// makes it local, a resource id sends it to the cloud, and both together do both. Requests go to
// the loopback service, which answers with the replies queued before the action.
class EditorProjectGlTest : public EditorChromeGlTest {
 protected:
  // The change goes through the store and its history is flushed at once, so an undo straight
  // after has a step to take back. The default 75 differs from the 0 the box starts with, so the
  // edit makes the project dirty.
  void edit(const char* attribute = "x", const char* value = "75") {
    pugi::xml_node box = element("box");
    editor->store().setAttribute(box, attribute, value);
    editor->store().flushHistory();
  }
  std::filesystem::path projectFolder(const std::string& name) {
    return std::filesystem::path(LocalStorage::getProjectsPath()) / name;
  }
  // A local folder that cannot be written: a file stands where it goes.
  void blockFolder(const std::string& name) {
    // The parent has to exist first, or the file below could not be created and nothing would
    // stand in the way. A file in place of a folder makes the write fail whatever rights the tests
    // run with.
    std::filesystem::create_directories(LocalStorage::getProjectsPath());
    std::ofstream(projectFolder(name)) << "not a folder";
  }
  // The attribute is an arbitrary one: the "local:" at the start of its value is what makes the
  // document count as using local assets. Setting the same attribute to "none" takes the mark away
  // again.
  void markLocalAssets() {
    pugi::xml_node root = editor->getSourceXml()->first_child();
    editor->store().setAttribute(root, "note", "local:wall.png");
  }
  std::string toast() { return editor->allUI->toastNotification->getMessage(); }
  std::string title() { return editor->allUI->topBar->getProjectTitle(); }
  SaveProjectDialog& saveDialog() { return *editor->allUI->saveProjectDialog; }
  bool rootIsEmpty() { return !editor->getSourceXml()->first_child().first_child(); }
  // The editor ends and a new one starts on the same user folders.
  void restart() {
    // The old editor is closed and destroyed before the new one is built. Assigning the new
    // pointer straight away would construct the second editor while the first still existed.
    editor->onClose();
    editor->closeApp();
    editor.reset();
    editor = std::make_unique<TestEditor>();
    editor->initApp();
    ASSERT_NE(editor->getWindow(), nullptr);
    frames(6);
  }
};

// With both targets set, the two halves of a save are independent: a local write that fails is
// reported, but it neither stops the upload nor holds back what was to follow the save.
TEST_F(EditorProjectGlTest, bothTargetsWithAFailingLocalWriteStillUploadAndRunTheAfterSaveAction) {
  signIn();
  editor->project.localProjectFolder = "Demo";
  editor->project.resourceId = "42";
  blockFolder("Demo");
  edit();
  serveResource(saved());
  bool ran = false;
  editor->afterSuccessfulSave = [&ran] { ran = true; };
  editor->onMenuSaveProject();
  // Checked without running a frame, because the local write fails within the call. The upload's
  // answer needs the frames that follow.
  EXPECT_TRUE(log.recorder().contains("Error: Local save failed: cannot write " + projectFolder("Demo").string() +
                                      ": Not a directory"));
  ASSERT_TRUE(framesUntil([&] { return ran; }));
  ASSERT_EQ(posts().size(), 1u);
  EXPECT_NE(posts()[0].body.find("42"), std::string::npos);
  // The upload alone is enough to make the project count as saved.
  EXPECT_FALSE(editor->isProjectDirty());
  EXPECT_EQ(toast(), "Project saved!");
}

// The projects folder itself cannot be made: the save fails as any local
// save does, with the reason in the log.
TEST_F(EditorProjectGlTest, anUnwritableProjectsFolderIsALocalSaveFailureWithItsReasonLogged) {
  editor->project.localProjectFolder = "Demo";
  const std::filesystem::path projects = LocalStorage::getProjectsPath();
  // The obstacle stands one level higher than the one blockFolder makes: here the folder that
  // holds all local projects cannot be created.
  std::filesystem::remove_all(projects);
  std::ofstream(projects) << "not a folder";
  edit();
  EXPECT_NO_THROW(editor->onMenuSaveProject());
  EXPECT_TRUE(framesUntil([this] { return editor->allUI->errorDialog->isShowing(); })) << "no error was shown";
  // The dialog names the project's own folder, as for any failed local save. The log entry checked
  // next names the projects folder, which is the real cause.
  EXPECT_EQ(editor->allUI->errorDialog->getMessage(),
            "Local save failed: cannot write " + (projects / "Demo").string() + ": Not a directory");
  EXPECT_TRUE(log.recorder().contains("LocalStorage error: cannot create " + projects.string()));
  EXPECT_TRUE(editor->isProjectDirty());
}

TEST_F(EditorProjectGlTest, aCloudOnlyProjectWithLocalAssetsIsRefusedAndNothingIsSent) {
  signIn();
  editor->project.resourceId = "42";
  markLocalAssets();
  bool ran = false;
  editor->afterSuccessfulSave = [&ran] { ran = true; };
  editor->onMenuSaveProject();
  // That nothing is sent cannot be waited for, so a few frames give a wrong request the time to go
  // out.
  frames(5);
  EXPECT_EQ(editor->allUI->errorDialog->getMessage(),
            "Project uses local assets, so it can only be saved locally. Use 'Save As' and choose Local.");
  EXPECT_TRUE(posts().empty());
  // The action is dropped with the refused save. Left in place, it would run after some later save
  // that had nothing to do with it.
  EXPECT_FALSE(editor->afterSuccessfulSave);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(editor->isProjectDirty());
}

TEST_F(EditorProjectGlTest, theTitleNamesTheProjectsTargets) {
  struct Case {
    const char* folder;
    const char* id;
    const char* title;
  };
  // The folder and the id count separately, which gives four combinations. With neither, the name
  // stands alone without a bracket.
  for (const Case& c : {Case{"", "42", "Demo [Cloud]"}, Case{"Demo", "", "Demo [Local]"},
                        Case{"Demo", "42", "Demo [Local+Cloud]"}, Case{"", "", "Demo"}}) {
    editor->project.projectName = "Demo";
    editor->project.localProjectFolder = c.folder;
    editor->project.resourceId = c.id;
    editor->updateWindowTitle();
    EXPECT_EQ(title(), c.title);
  }
  // An empty identity has no name either, and the title falls back to a fixed word.
  editor->project = {};
  editor->updateWindowTitle();
  EXPECT_EQ(title(), "Untitled");
}

TEST_F(EditorProjectGlTest, aPluginRenameShowsRenamedAndAPluginSaveShowsPluginSaved) {
  signIn();
  editor->project.resourceId = "42";
  editor->project.projectName = "Old";
  editor->project.resourceType = "plugin";
  // One reply for the rename and one for the save: a rename of a cloud resource is itself an
  // upload.
  serveResource(saved());
  serveResource(saved());
  editor->onMenuRenameProject();
  EXPECT_TRUE(saveDialog().isShowing());
  // The second argument chooses the target: true for a local folder, false for the service.
  editor->onSaveDialogConfirmed("New", false);
  EXPECT_FALSE(saveDialog().isShowing());
  ASSERT_TRUE(framesUntil([this] { return toast() == "Renamed!"; }));
  EXPECT_EQ(editor->project.projectName, "New");
  EXPECT_EQ(title(), "New [Cloud]");
  ASSERT_EQ(posts().size(), 1u);
  EXPECT_NE(posts()[0].body.find("New"), std::string::npos);
  // The same resource saved from the menu. Its type decides the wording here, while a rename reads
  // the same for any type.
  editor->onMenuSaveProject();
  ASSERT_TRUE(framesUntil([this] { return toast() == "Plugin saved!"; }));
  EXPECT_EQ(posts().size(), 2u);
}

TEST_F(EditorProjectGlTest, anOpenedProjectIsCleanAnIdChangeKeepsItCleanAndAGuidChangeDoesNot) {
  // Opening stores a hash of the document's text as the saved state, and the project is dirty when
  // the present text no longer gives that hash. With no metadata, the id and name passed in are
  // kept.
  ASSERT_TRUE(editor->onProjectOpened(kCloudGame, "8", "Eight", ""));
  EXPECT_FALSE(editor->isProjectDirty());
  pugi::xml_node wall = element("wall");
  // Ids are numbered afresh on a reload, so they must not count as a change. The GUID set below
  // lasts across reloads and is part of what is saved.
  wall.attribute("id").set_value("9999");
  EXPECT_FALSE(editor->isProjectDirty());
  editor->store().setAttribute(wall, "guidId", "another-guid");
  EXPECT_TRUE(editor->isProjectDirty());
}

TEST_F(EditorProjectGlTest, anEditMadeWhileTheUploadRunsIsStillUnsavedAfterTheReply) {
  signIn();
  editor->project.resourceId = "42";
  StubReply slow = saved();
  // Long enough for the edit below to be made while the upload is still out.
  slow.delay = std::chrono::milliseconds(400);
  serveResource(slow);
  editor->onMenuSaveProject();
  edit("y", "33");
  ASSERT_TRUE(framesUntil([this] { return toast() == "Project saved!"; }));
  // The reply confirms the text that was sent, not the text as it is when the reply arrives.
  // Marking the present document as saved would hide the edit to y, and it could be lost without a
  // question.
  EXPECT_TRUE(editor->isProjectDirty());
}

TEST_F(EditorProjectGlTest, twoAuthenticationFailuresRetryOnceAfterTheSignInThenReportTheSecond) {
  signIn();
  editor->project.resourceId = "42";
  // The replies are used in order, and their different texts show which refusal was reported in
  // the end.
  serveResource(StubReply::text(401, R"({"error":"Unauthorized first"})"));
  serveResource(StubReply::text(401, R"({"error":"Unauthorized second"})"));
  bool ran = false;
  editor->afterSuccessfulSave = [&ran] { ran = true; };
  editor->onMenuSaveProject();
  ASSERT_TRUE(framesUntil([this] { return editor->allUI->loginDialog->isShown(); }));
  // The first refusal leads to the sign-in, not to an error, and nothing is sent again until the
  // user has signed in.
  EXPECT_EQ(posts().size(), 1u);
  signIn();
  AuthenticationFlowManager::getInstance().notifyLoginSuccess();
  ASSERT_TRUE(framesUntil([this] { return log.recorder().contains("Error: Save failed: "); }));
  // One save and one retry. A second refusal ends the attempt, since going on would ask for the
  // sign-in without end.
  EXPECT_EQ(posts().size(), 2u);
  EXPECT_EQ(editor->allUI->errorDialog->getMessage(), "Save failed: Unauthorized second");
  EXPECT_FALSE(ran);
  EXPECT_FALSE(editor->afterSuccessfulSave);
}

TEST_F(EditorProjectGlTest, headlessSavesAnswerForEachTarget) {
  std::vector<std::pair<bool, std::string>> answers;
  const auto record = [&answers](bool ok, const std::string& message) { answers.emplace_back(ok, message); };
  // No target at all, the first of three calls that each add what the one before lacked. The
  // second has a cloud resource but no session, and the third has a session and a local folder as
  // well.
  editor->saveProjectHeadless(record);
  editor->project.resourceId = "42";
  editor->saveProjectHeadless(record);
  editor->project.localProjectFolder = "Mine";
  serveResource(saved());
  signIn();
  editor->saveProjectHeadless(record);
  ASSERT_TRUE(framesUntil([&] { return answers.size() == 3; }));
  EXPECT_EQ(answers[0], std::make_pair(false, std::string("The project has no save target yet — use save_project_as.")));
  EXPECT_EQ(answers[1], std::make_pair(false, std::string("Not logged in — the cloud project cannot be saved. Ask the "
                                                          "user to log in.")));
  // With both targets the answer names only the cloud. The file read next shows that the local
  // copy was written too.
  EXPECT_EQ(answers[2], std::make_pair(true, std::string("saved to the cloud (resource 42)")));
  EXPECT_EQ(readFile(projectFolder("Mine") / "src.xml"), persisted());
  EXPECT_FALSE(editor->isProjectDirty());
  // The save asked for while signed out was turned down before anything was sent.
  EXPECT_EQ(posts().size(), 1u);
}

TEST_F(EditorProjectGlTest, signInWhileSignedInLogsAtOnceWithoutTheDialog) {
  signIn();
  editor->onMenuLogin();
  EXPECT_TRUE(log.recorder().contains("User logged in successfully"));
  // The dialog would need a frame to appear, so its absence is checked only after two.
  frames(2);
  EXPECT_FALSE(editor->allUI->loginDialog->isShown());
}

TEST_F(EditorProjectGlTest, theTopBarSignsInAndOut) {
  clickLabel("Sign In");
  EXPECT_TRUE(framesUntil([this] { return editor->allUI->loginDialog->isShown(); }));
  signIn();
  AuthenticationFlowManager::getInstance().notifyLoginSuccess();
  // The sign-in was completed without the dialog's own buttons, so it is closed by hand to leave
  // the top bar free for the next click.
  editor->allUI->loginDialog->hide();
  EXPECT_TRUE(log.recorder().contains("User logged in successfully"));
  clickLabel("Sign Out");
  EXPECT_TRUE(framesUntil([] { return !AuthenticationManager::getInstance().isAuthenticated(); }));
  // The sign-out has to reach the bar as well: the button offers the sign-in again.
  EXPECT_TRUE(framesUntil([this] { return tracker.findTarget("Sign In", 0, false, false).visible; }));
}

TEST_F(EditorProjectGlTest, theSimpleTemplateIsDownloadedAndLeavesAChangedProject) {
  // The template's id "simple" is turned into a path of its own, with 10401 in it. An id such as
  // 66905 goes into the path as it stands.
  service.reply("GET", "/editor/data/6/10401/src.xml", StubReply::text(200, kCloudGame));
  editor->onTemplateSelected({"simple", "Simple Project", "", ""});
  ASSERT_TRUE(framesUntil([this] { return documentName() == "cloud"; }));
  EXPECT_EQ(projectRequests().back().path, "/editor/data/6/10401/src.xml");
  EXPECT_TRUE(editor->isProjectDirty()) << "a new project GUID after the load";
  // The template counts as changed at once, so closing it straight away already asks about unsaved
  // changes.
  clickLabel("File");
  clickLabel("Close");
  EXPECT_TRUE(framesUntil([this] { return editor->allUI->confirmDialog->isShowing(); }));
}

TEST_F(EditorProjectGlTest, theEmptyTemplateIsCleanAndClosesWithoutAQuestion) {
  // Makes the project dirty first, so that the clean state below can only come from the template.
  edit();
  editor->onTemplateSelected({"empty", "Empty", "", ""});
  // The empty template needs no download, so the document is already replaced when the call
  // returns.
  EXPECT_TRUE(rootIsEmpty());
  EXPECT_FALSE(editor->isProjectDirty());
  clickLabel("File");
  userClickLabel("Close");
  ASSERT_TRUE(framesUntil([this] { return editor->allUI->projectTemplateDialog->isShowing(); }));
  EXPECT_FALSE(editor->allUI->confirmDialog->isShowing());
  EXPECT_TRUE(editor->allUI->projectTemplateDialog->isShowing());
}

// A template that does not arrive is said in the New Project dialog, which
// stays open with the project as it was; the log has the same reason.
TEST_F(EditorProjectGlTest, aTemplateThatCannotBeDownloadedSaysWhyInTheDialogAndKeepsItOpen) {
  const RefusingPort down;
  const std::string nowhere = down.url();
  service.reply("GET", "/editor/data/6/66905/src.xml", StubReply::text(404, "missing"));
  const struct {
    const char* name;
    std::string host;
    std::string reason;
  } cases[] = {
      {"nothing answers", nowhere,
       "Could not reach the service at " + nowhere +
           ", so the template \"Terrain Example\" could not be downloaded."},
      {"the service has no such template", service.baseUrl(),
       "Could not download the template \"Terrain Example\" (HTTP 404)."},
  };
  ProjectTemplateDialog& dialog = *editor->allUI->projectTemplateDialog;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set back in each round, because the round before left it at the address its template was
    // asked from. The dialog's pictures must load before the template is made to fail.
    ApiConfig::prodApiBaseUrl = service.baseUrl();
    editor->onMenuNewProject();
    ASSERT_TRUE(framesUntil([&] { return dialog.isShowing() && !dialog.isLoading(); }));
    // The pictures came from the service; the template is asked for elsewhere.
    ApiConfig::prodApiBaseUrl = c.host;
    clickWhenDrawn("Terrain Example");
    // The click is taken up in a later frame, and OK pressed before that would act without this
    // choice.
    ASSERT_TRUE(framesUntil([&] { return dialog.getSelectedTemplateId() == "66905"; })) << "the pick";
    userClickLabel("OK");
    ASSERT_TRUE(framesUntil([&] { return !dialog.getFailure().empty(); })) << "no reason was given";
    EXPECT_EQ(dialog.getFailure(), c.reason);
    EXPECT_TRUE(dialog.isShowing());
    EXPECT_EQ(documentName(), "start") << "the open project stays";
    EXPECT_TRUE(log.recorder().contains("Failed to load template \"Terrain Example\": " + c.reason));
    ImGuiWindow* window = ImGui::FindWindowByName("Welcome to Zorvane3D Editor");
    ASSERT_NE(window, nullptr);
    // The drawn text is compared without spaces, so they are taken out of the expected reason too.
    std::string whole = c.reason;
    whole.erase(std::remove(whole.begin(), whole.end(), ' '), whole.end());
    EXPECT_TRUE(framesUntil([&] { return drawnText(window).find(whole) != std::string::npos; })) << "the reason drawn";
    EXPECT_NE(drawnText(window).find(whole), std::string::npos) << drawnText(window);
    EXPECT_TRUE(tracker.findTarget("OK", 0, false, false).enabled) << "another pick can be tried";
    // Closes the dialog so that the next case opens it afresh. A failure left over from this round
    // could otherwise be read as the next one's.
    userClickLabel("Cancel");
    ASSERT_TRUE(framesUntil([&] { return !dialog.isShowing(); })) << "Cancel";
  }
  // The address is shared by the whole program, so it is put back to the service that the fixture
  // runs.
  ApiConfig::prodApiBaseUrl = service.baseUrl();
}

TEST_F(EditorProjectGlTest, templateIdsThatAreNotPlainNamesAreNotFetched) {
  // Each of these would change the address that is asked for: a step up, an extra folder, a query,
  // a space, or no name at all. They are refused before a request is made.
  for (const char* id : {"../x", "a/b", "1?q=2", "a b", ""}) {
    // Emptied in each round, so that the message found below belongs to this id and not to the one
    // before.
    log.recorder().clear();
    const std::size_t before = projectRequests().size();
    editor->onTemplateSelected({id, "Bad", "", ""});
    frames(3);
    EXPECT_EQ(projectRequests().size(), before) << id;
    EXPECT_TRUE(log.recorder().contains("Failed to load template")) << id;
    EXPECT_EQ(documentName(), "start") << id;
  }
}

TEST_F(EditorProjectGlTest, aCreateReplyWithoutAnIdKeepsTheDialogTheOldIdAndTheChanges) {
  signIn();
  editor->project.resourceId = "7";
  editor->project.projectName = "Seven";
  edit();
  // This reply reports success but names no new resource, so the editor has nothing it could save
  // to next time.
  serveResource(saved());
  editor->onMenuSaveProjectAs();
  ASSERT_TRUE(saveDialog().isShowing());
  editor->onSaveDialogConfirmed("Copy", false);
  ASSERT_TRUE(framesUntil([this] { return saveDialog().getStatusMessage() != "Saving..."; }));
  EXPECT_EQ(saveDialog().getStatusMessage(), "Save failed: no resource id in the reply");
  EXPECT_TRUE(saveDialog().isShowing());
  // The dialog must leave its saving state, or the user could not try again from it.
  EXPECT_FALSE(saveDialog().saving);
  // The new identity is taken over only together with an id from the reply. Changing the name or
  // the id earlier would make the next save go to the wrong place.
  EXPECT_EQ(editor->project.resourceId, "7");
  EXPECT_EQ(editor->project.projectName, "Seven");
  EXPECT_TRUE(editor->isProjectDirty());
}

TEST_F(EditorProjectGlTest, aCreateReplyWithAnIdAdoptsTheNewResourceBesideTheLocalCopy) {
  signIn();
  editor->project.localProjectFolder = "Mine";
  editor->project.projectName = "Mine";
  serveResource(StubReply::text(200, R"({"success":true,"resource_id":"77"})"));
  editor->onMenuSaveProjectAs();
  editor->onSaveDialogConfirmed("Mine", false);
  // The id is adopted when the reply arrives. The local folder is left in place, so from now on
  // the project has both targets, as the title shows.
  ASSERT_TRUE(framesUntil([this] { return editor->project.resourceId == "77"; }));
  EXPECT_FALSE(saveDialog().isShowing());
  EXPECT_EQ(title(), "Mine [Local+Cloud]");
  EXPECT_FALSE(editor->isProjectDirty());
}

TEST_F(EditorProjectGlTest, aLocalSaveAsOntoAnotherProjectsFolderIsRefusedAndWritesNothing) {
  std::filesystem::create_directories(projectFolder("Demo"));
  // Any src.xml in the folder stands for someone else's project, and its text shows later whether
  // it was overwritten.
  std::ofstream(projectFolder("Demo") / "src.xml") << "theirs";
  editor->onMenuSaveProjectAs();
  editor->onSaveDialogConfirmed("Demo", true);
  // The check is made within the call, before anything is written, so no frames are needed.
  EXPECT_EQ(saveDialog().getStatusMessage(), "A local project named Demo already exists.");
  EXPECT_TRUE(saveDialog().isShowing());
  EXPECT_EQ(readFile(projectFolder("Demo") / "src.xml"), "theirs");
  EXPECT_EQ(editor->project.localProjectFolder, "");

  // Starts as true so that a callback that never runs also fails the check below.
  bool ok = true;
  std::string message;
  editor->createProjectHeadless("Demo", true, [&](bool success, const std::string& text) {
    ok = success;
    message = text;
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(message, "A local project named Demo already exists.");
  EXPECT_EQ(readFile(projectFolder("Demo") / "src.xml"), "theirs");

  // The project's own folder still saves.
  editor->project.localProjectFolder = "Demo";
  editor->createProjectHeadless("Demo", true, [&](bool success, const std::string& text) {
    ok = success;
    message = text;
  });
  // The guard compares the name with the open project's own folder: Demo was refused while that
  // folder was empty and is accepted now that the two are the same.
  EXPECT_TRUE(ok) << message;
  EXPECT_EQ(readFile(projectFolder("Demo") / "src.xml"), persisted());
}

TEST_F(EditorProjectGlTest, badProjectNamesAndUnwritableFoldersAreReportedAndNothingIsLost) {
  std::string message;
  const auto record = [&message](bool, const std::string& text) { message = text; };
  // The name would lead out of the projects folder, so it is refused as a name before any path is
  // written to.
  editor->createProjectHeadless("../escape", true, record);
  EXPECT_EQ(message, "Invalid project name: ../escape");
  blockFolder("Blocked");
  const std::string blocked = "Local save failed: cannot write " + projectFolder("Blocked").string() + ": Not a directory";
  editor->createProjectHeadless("Blocked", true, record);
  EXPECT_EQ(message, blocked);
  // The same obstacle met by an ordinary save of an existing local project. The answer is worded
  // as for the creation above.
  editor->project.localProjectFolder = "Blocked";
  edit();
  editor->saveProjectHeadless(record);
  EXPECT_EQ(message, blocked);
  // A failed save must not mark the document as saved, and the edit itself is still in it.
  EXPECT_TRUE(editor->isProjectDirty());
  EXPECT_STREQ(element("box").attribute("x").value(), "75");
}

TEST_F(EditorProjectGlTest, closeOnACleanProjectOpensTheTemplatesOverAnEmptyUntitledDocument) {
  editor->project.resourceId = "5";
  editor->project.projectName = "Five";
  // Setting the project's fields directly does not tell the store whose autosaves it writes, so
  // the owner is given here. That way the end of the test can show that closing clears it.
  editor->store().setAutoSaveOwner({"Five", {}, {}, {}});
  clickLabel("File");
  userClickLabel("Close");
  ASSERT_TRUE(framesUntil([this] { return editor->allUI->projectTemplateDialog->isShowing(); }));
  EXPECT_FALSE(editor->allUI->confirmDialog->isShowing());
  EXPECT_TRUE(editor->allUI->projectTemplateDialog->isShowing());
  EXPECT_TRUE(rootIsEmpty());
  EXPECT_EQ(title(), "Untitled");
  EXPECT_EQ(editor->project.resourceId, "");
  EXPECT_FALSE(editor->isProjectDirty());
  editor->store().setAutoSaveEnabled(true);
  // An autosave made after the close must carry no name. With the old owner still set, the empty
  // document would later be offered for recovery as the project Five.
  editor->store().saveAutoBackup();
  const auto snapshot = editor->store().loadAutoBackup();
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->projectName, "");
}

TEST_F(EditorProjectGlTest, saveOnAChangedNeverSavedProjectOpensSaveAsAndTheProjectStaysOpen) {
  edit();
  clickLabel("File");
  clickLabel("Close");
  ASSERT_TRUE(framesUntil([this] { return editor->allUI->confirmDialog->isShowing(); }));
  // The project has no target yet, so Save in the question cannot save by itself and leads to the
  // Save As dialog.
  userClickLabel("Save");
  EXPECT_TRUE(framesUntil([this] { return saveDialog().isShowing(); }));
  editor->onSaveDialogConfirmed("Mine", true);
  frames(3);
  EXPECT_EQ(editor->project.localProjectFolder, "Mine");
  // The close does not go on after the Save As: the project is saved under its new name and stays
  // open with its edit.
  EXPECT_FALSE(editor->allUI->projectTemplateDialog->isShowing());
  EXPECT_STREQ(element("box").attribute("x").value(), "75");
}

TEST_F(EditorProjectGlTest, aFailedUploadAfterCloseSaveKeepsTheProjectOpen) {
  signIn();
  editor->project.resourceId = "42";
  edit();
  serveResource(StubReply::text(500, R"({"error":"disk full"})"));
  clickLabel("File");
  clickLabel("Close");
  userClickLabel("Save");
  ASSERT_TRUE(framesUntil([this] { return log.recorder().contains("Error: Save failed: disk full"); }));
  // The close was to follow a successful upload. It is dropped with the failed one, so a later
  // save does not close the project unexpectedly.
  EXPECT_FALSE(editor->afterSuccessfulSave);
  EXPECT_EQ(editor->project.resourceId, "42");
  EXPECT_FALSE(editor->allUI->projectTemplateDialog->isShowing());
}

// The question before a changed document is replaced, for each way in.
TEST_F(EditorProjectGlTest, replacingAChangedDocumentAsksFirstAndCancelKeepsEverything) {
  // Writes an autosave and sets it aside, since recovering from the menu needs one that was
  // dismissed. The editor keeps its own flag for this, which has to be refreshed after the store
  // was changed directly.
  editor->store().setAutoSaveEnabled(true);
  editor->store().saveAutoBackup();
  editor->store().dismissAutoBackup();
  editor->refreshHasDismissedSnapshot();
  ASSERT_TRUE(editor->hasDismissedSnapshot);
  // Made after the autosave, so the document is dirty and also differs from what a recovery would
  // bring back.
  edit();
  editor->project.projectName = "Start";
  const std::string before = persisted();
  struct Way {
    const char* name;
    std::function<void()> start;
  };
  const std::vector<Way> ways = {
      {"open", [this] { clickLabel("File"), clickLabel("Open Project"); }},
      {"new", [this] { clickLabel("File"), clickLabel("New Project"); }},
      {"recover", [this] { clickLabel("File"), clickLabel("Recover Last Auto Save"); }},
      {"second launch",
       [this] {
         // A second launch hands its arguments to the running editor as an event, here with the id
         // of a project to open.
         auto event = std::make_shared<ZrvEvent>(ZrvEventEnum::InstanceReactivated);
         event->data = "resId=42";
         editor->fireEvents(ZrvEventEnum::InstanceReactivated, event);
         frames(3);
       }},
  };
  for (const Way& way : ways) {
    way.start();
    ASSERT_TRUE(framesUntil([this] { return editor->allUI->confirmDialog->isShowing(); })) << way.name;
    clickLabel("Cancel");
    EXPECT_TRUE(framesUntil([this] { return !editor->allUI->confirmDialog->isShowing(); })) << way.name;
    // The text and the name are compared in each round, because a replacement can go wrong in
    // either: a new document under the old name, or the old document under a new one.
    EXPECT_EQ(persisted(), before) << way.name;
    EXPECT_EQ(editor->project.projectName, "Start") << way.name;
    EXPECT_FALSE(editor->allUI->openResourceDialog->isShown()) << way.name;
    EXPECT_FALSE(editor->allUI->projectTemplateDialog->isShowing()) << way.name;
  }
  // Covers all four ways at once. In particular, the project of the second launch must not be
  // fetched before the question is answered.
  EXPECT_EQ(projectRequests().size(), 0u);
}

TEST_F(EditorProjectGlTest, dontSaveGoesAhead) {
  editor->store().setAutoSaveEnabled(true);
  editor->project.projectName = "Saved Name";
  // The owner is set before the autosave is written, because the snapshot carries the name that
  // the recovery at the end restores. The edit comes after it, so the snapshot holds the unchanged
  // document.
  editor->store().setAutoSaveOwner({"Saved Name", {}, {}, {}});
  editor->store().saveAutoBackup();
  editor->store().dismissAutoBackup();
  editor->refreshHasDismissedSnapshot();
  edit();
  clickLabel("File");
  clickLabel("Open Project");
  userClickLabel("Don't Save");
  EXPECT_TRUE(framesUntil([this] { return editor->allUI->openResourceDialog->isShown(); }));
  // Only that the dialog opens matters here. It is closed again so that it does not cover the menu
  // used next.
  editor->allUI->openResourceDialog->hide();
  frames(2);

  clickLabel("File");
  clickLabel("New Project");
  userClickLabel("Don't Save");
  EXPECT_TRUE(framesUntil([this] { return editor->allUI->projectTemplateDialog->isShowing(); }));
  // The dialog loads its list first, and the choice below is made once that is done.
  ASSERT_TRUE(framesUntil([this] { return !editor->allUI->projectTemplateDialog->isLoading(); }));
  editor->allUI->projectTemplateDialog->onTemplateGridSelected("empty");
  userClickLabel("OK");
  EXPECT_TRUE(framesUntil([this] { return !editor->allUI->projectTemplateDialog->isShowing(); }));
  ASSERT_TRUE(rootIsEmpty());
  EXPECT_EQ(editor->project.projectName, "") << "the template replaced the project";

  // The empty template left a clean project, which would be replaced without a question. This
  // change brings the question back for the recovery.
  pugi::xml_node root = editor->getSourceXml()->first_child();
  editor->store().setAttribute(root, "name", "changed");
  editor->store().flushHistory();
  clickLabel("File");
  clickLabel("Recover Last Auto Save");
  userClickLabel("Don't Save");
  EXPECT_TRUE(framesUntil([this] { return documentName() == "start"; })) << "the autosave recovered";
  // The recovery restores the identity together with the document: the template had cleared the
  // name.
  EXPECT_EQ(editor->project.projectName, "Saved Name");
}

TEST_F(EditorProjectGlTest, saveOnACloudProjectOpensTheSecondLaunchsProjectAfterTheUpload) {
  signIn();
  editor->project.resourceId = "9";
  edit();
  // The replies are used in the order of the requests, the upload first and then the project to
  // open.
  serveResource(saved());
  serveResource(StubReply::text(200, cloudReply(R"({"resource_name":"Cloud 42"})", kCloudGame)));
  auto event = std::make_shared<ZrvEvent>(ZrvEventEnum::InstanceReactivated);
  event->data = "resId=42";
  editor->fireEvents(ZrvEventEnum::InstanceReactivated, event);
  frames(3);
  ASSERT_TRUE(editor->allUI->confirmDialog->isShowing());
  userClickLabel("Save");
  ASSERT_TRUE(framesUntil([this] { return editor->project.resourceId == "42"; }));
  // Both the upload and the fetch are POST requests, so the order of the two is read from the body
  // of the first.
  ASSERT_EQ(posts().size(), 2u);
  EXPECT_NE(posts()[0].body.find("saveResource"), std::string::npos) << "saved before the open";
  EXPECT_EQ(documentName(), "cloud");
}

TEST_F(EditorProjectGlTest, exitWithAutosaveOffSetsTheAutosaveAsideAndWithItOnTheNextStartOffersIt) {
  // Each round ends with a restart, so the second begins with a fresh editor and shows that what
  // the first one set aside does not count as a new autosave.
  for (const bool autoSave : {false, true}) {
    // The autosave has to be on for the backup to be written. Only then is the setting under test
    // applied, so both rounds leave with a backup on disk.
    editor->store().setAutoSaveEnabled(true);
    edit("x", autoSave ? "11" : "12");
    editor->store().saveAutoBackup();
    editor->store().setAutoSaveEnabled(autoSave);
    clickLabel("File");
    clickLabel("Exit");
    ASSERT_TRUE(framesUntil([this] { return editor->allUI->confirmDialog->isShowing(); })) << autoSave;
    // The menu entry only asks. The rendering ends after the second click, on the button of the
    // question.
    EXPECT_FALSE(editor->getRoot()->endRenderingQueued());
    clickLabel("Exit");
    EXPECT_TRUE(framesUntil([this] { return editor->getRoot()->endRenderingQueued(); })) << autoSave;
    restart();
    // With autosave off, the backup was set aside on the way out and the next start is silent.
    // With it on, the backup stays and is offered.
    EXPECT_EQ(editor->allUI->recoverFromCrashDialog->isShowing(), autoSave) << autoSave;
  }
}

TEST_F(EditorProjectGlTest, exitOnAnUnchangedProjectQuitsWithoutAsking) {
  edit();
  // Dirtiness depends on the text and not on the number of edits: the undo brings back the saved
  // text, so there is nothing to ask about.
  ASSERT_TRUE(editor->doUndo());
  EXPECT_TRUE(editor->confirmAndExit());
  EXPECT_FALSE(editor->allUI->confirmDialog->isShowing());
  EXPECT_TRUE(editor->getRoot()->endRenderingQueued());
}

TEST_F(EditorProjectGlTest, theQuitRequestOfAChangedProjectKeepsTheEditorOpenWithTheQuestion) {
  edit();
  // The answer false keeps the window open while the question is shown. The editor ends only if
  // the user then chooses to exit.
  EXPECT_FALSE(editor->onQuitRequested());
  EXPECT_TRUE(editor->allUI->confirmDialog->isShowing());
  EXPECT_FALSE(editor->getRoot()->endRenderingQueued());
}

TEST_F(EditorProjectGlTest, clearingSavedDataKeepsTheSessionAndOnlyLaterSettings) {
  signIn();
  // Three kinds of stored data are set up: a game's save, an editor setting and the sign-in token.
  // Clearing the saved data must remove the first two and leave the third, or the user would be
  // signed out.
  DataPersist::SavePersistText("savegame", "level 3");
  EditorSettings::getInstance().setBool("showFps", true);
  AuthenticationManager::getInstance().saveToken("kept", 4102444800, 0);
  ASSERT_TRUE(DataPersist::DataExists("zorvane3d_token"));
  clickLabel("Settings");
  clickLabel("Clear Cache...");
  clickLabel("Saved Data");
  ASSERT_TRUE(framesUntil([this] { return tracker.findTarget("Saved Data", 0, false, false).checked; }));
  // The first Clear is the button of the cache dialog, and the second one below confirms it.
  clickLabel("Clear");
  ASSERT_TRUE(framesUntil([this] { return editor->allUI->confirmDialog->isShowing(); }));
  clickLabel("Clear");
  EXPECT_TRUE(framesUntil([this] { return toast() == "Cache cleared"; }));
  EXPECT_TRUE(DataPersist::DataExists("zorvane3d_token"));
  EXPECT_FALSE(DataPersist::DataExists("savegame"));
  EXPECT_FALSE(DataPersist::DataExists("zrvEditor/settings"));
  // Writes the settings file again after it was deleted. Settings still held in memory would come
  // back with it, so showFps must be gone from there too.
  EditorSettings::getInstance().setBool("autoSaveEnabled", false);
  std::string text;
  ASSERT_TRUE(DataPersist::LoadPersistText("zrvEditor/settings", text));
  const nlohmann::json settings = nlohmann::json::parse(text);
  EXPECT_FALSE(settings.contains("showFps")) << text;
  EXPECT_TRUE(settings.contains("autoSaveEnabled")) << text;
}

// The dialog's Clear button needs a choice; the action still copes without.
TEST_F(EditorProjectGlTest, clearingWithNeitherChoiceDeletesNothingAndStillToasts) {
  DataPersist::SavePersistText("savegame", "level 3");
  editor->confirmAndClearCache(false, false);
  frames(2);
  ASSERT_TRUE(editor->allUI->confirmDialog->isShowing());
  clickLabel("Clear");
  EXPECT_TRUE(framesUntil([this] { return toast() == "Cache cleared"; }));
  // With neither kind chosen, the action runs to its end and reports it, but the stored save is
  // untouched.
  EXPECT_TRUE(DataPersist::DataExists("savegame"));
}

TEST_F(EditorProjectGlTest, autosaveOffDeletesBothAutosaveCopies) {
  editor->store().setAutoSaveEnabled(true);
  edit();
  // Saving and then dismissing moves the backup aside, and the second save below writes a new one.
  // The store then holds both copies, and switching autosave off has to delete both.
  editor->store().saveAutoBackup();
  editor->store().dismissAutoBackup();
  edit("x", "80");
  editor->store().saveAutoBackup();
  editor->refreshHasDismissedSnapshot();
  ASSERT_TRUE(editor->hasDismissedSnapshot);
  ASSERT_TRUE(editor->store().autoBackupExists());
  clickLabel("Settings");
  clickLabel("Auto-save");
  EXPECT_TRUE(framesUntil([this] { return !editor->store().isAutoSaveEnabled(); }));
  EXPECT_FALSE(editor->store().autoBackupExists());
  EXPECT_FALSE(editor->store().hasDismissedAutoBackup());
  EXPECT_FALSE(editor->hasDismissedSnapshot);
  // The default passed is true, so false can only come from a stored value.
  EXPECT_FALSE(EditorSettings::getInstance().getBool("autoSaveEnabled", true));
}

TEST_F(EditorProjectGlTest, anEmptyStartUpGameOpensTheTemplates) {
  // The start-up game is replaced by a root without children before the new editor reads it.
  std::ofstream(home / "startup" / "src.xml") << "<Quillmoor3D/>";
  restart();
  EXPECT_TRUE(editor->allUI->projectTemplateDialog->isShowing());
  EXPECT_FALSE(editor->allUI->recoverFromCrashDialog->isShowing());
  EXPECT_FALSE(editor->isProjectDirty());
}

TEST_F(EditorProjectGlTest, theStartUpOffersAnAutosaveAndLoadRestoresItUnsaved) {
  editor->store().setAutoSaveEnabled(true);
  editor->store().setAutoSaveOwner({"Rescued", {}, {}, {}});
  edit();
  editor->store().saveAutoBackup();
  restart();
  ASSERT_TRUE(editor->allUI->recoverFromCrashDialog->isShowing());
  EXPECT_FALSE(editor->allUI->projectTemplateDialog->isShowing()) << "the start-up game has content";
  // The autosave is only offered at this point: the start-up game is loaded, with the box at 0,
  // until the user chooses Load.
  EXPECT_STREQ(element("box").attribute("x").value(), "0");
  userClickLabel("Load");
  EXPECT_TRUE(framesUntil([this] { return std::string(element("box").attribute("x").value()) == "75"; }));
  EXPECT_EQ(editor->project.projectName, "Rescued");
  // The owner given above has a name but neither a folder nor an id, so the title has no bracket.
  EXPECT_EQ(title(), "Rescued");
  EXPECT_TRUE(editor->isProjectDirty()) << "recovered work is not saved work";
}

TEST_F(EditorProjectGlTest, declinedAutosaveIsKeptForTheMenuAndAnEmptyGameThenOffersTheTemplates) {
  editor->store().setAutoSaveEnabled(true);
  edit();
  editor->store().saveAutoBackup();
  std::ofstream(home / "startup" / "src.xml") << "<Quillmoor3D/>";
  restart();
  ASSERT_TRUE(editor->allUI->recoverFromCrashDialog->isShowing());
  // Two dialogs are due at this start, the recovery and the templates for an empty game. They come
  // one after the other: the templates wait for the answer.
  EXPECT_FALSE(editor->allUI->projectTemplateDialog->isShowing());
  EXPECT_FALSE(editor->hasDismissedSnapshot);
  clickLabel("Don't load");
  EXPECT_TRUE(framesUntil([this] { return editor->hasDismissedSnapshot; }));
  // Declining moves the autosave aside without deleting it: it is no longer offered at a start,
  // but the menu can still recover it.
  EXPECT_FALSE(editor->store().autoBackupExists());
  EXPECT_TRUE(framesUntil([this] { return editor->allUI->projectTemplateDialog->isShowing(); }));
}

// The window's close button while the editor sleeps in power-save standby.
TEST_F(EditorProjectGlTest, closingTheWindowOfAChangedProjectWakesTheEditorAndAsksAndExitQuits) {
  edit();
  ZrvStandbyController& standby = editor->getStandbyController();
  // A limit of 0.0001 minutes is 6 milliseconds, so the 50 milliseconds slept below pass it and
  // the editor can be parked.
  standby.setIdleTimeoutMinutes(0.0001);
  standby.setEnabled(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(standby.parkIfIdle());
  SDL_Event close{};
  close.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&close), 1);
  // The events are polled directly, without drawing a frame, so that the close is handled while
  // the editor is still parked.
  editor->pollEvents();
  EXPECT_FALSE(editor->getRoot()->endRenderingQueued()) << "closed with unsaved changes";
  EXPECT_TRUE(editor->allUI->confirmDialog->isShowing());
  // Parking again now would leave the question undrawn, and the user would face a window that
  // seems to ignore the close.
  EXPECT_FALSE(standby.parkIfIdle()) << "the question waits for a drawn frame";
  // Turned off before the frames below, because the tiny idle limit could park the editor again in
  // the middle of the test.
  standby.setEnabled(false);
  frames(2);
  clickLabel("Exit");
  EXPECT_TRUE(framesUntil([this] { return editor->getRoot()->endRenderingQueued(); }));
}

TEST_F(EditorProjectGlTest, eachSaveDialogOpenerSetsItsTitleTargetAndMode) {
  using Target = SaveProjectDialog::Target;
  using Mode = Zorvane3DEditor::SaveDialogMode;
  struct Case {
    const char* type;
    const char* folder;
    bool localAssets;
    void (Zorvane3DEditor::*open)();
    const char* title;
    Target target;
    Mode mode;
  };
  // A project goes to the server by default, and to a local folder when it already has one or uses
  // local assets. A plugin is offered the server even with local assets.
  const Case cases[] = {
      {"project", "", false, &Zorvane3DEditor::onMenuSaveProjectAs, "Save Project As", Target::Server, Mode::SaveAs},
      {"project", "Mine", false, &Zorvane3DEditor::onMenuSaveProjectAs, "Save Project As", Target::Local, Mode::SaveAs},
      {"project", "", true, &Zorvane3DEditor::onMenuSaveProjectAs, "Save Project As", Target::Local, Mode::SaveAs},
      {"plugin", "", true, &Zorvane3DEditor::onMenuSaveProjectAs, "Save Plugin As", Target::Server, Mode::SaveAs},
      {"project", "", false, &Zorvane3DEditor::onMenuSaveProjectAsPlugin, "Save Project As Plugin", Target::Server,
       Mode::SaveAsPlugin},
      {"plugin", "", false, &Zorvane3DEditor::onMenuSavePluginAsProject, "Save Plugin As Project", Target::Server,
       Mode::SavePluginAsProject},
      {"project", "", false, &Zorvane3DEditor::onMenuRenameProject, "Rename Project", Target::Server, Mode::Rename},
      {"plugin", "", false, &Zorvane3DEditor::onMenuRenameProject, "Rename Plugin", Target::Server, Mode::Rename},
  };
  // Signed out, the dialog itself turns a choosable Server into Local.
  signIn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    editor->project.resourceType = c.type;
    editor->project.localProjectFolder = c.folder;
    editor->project.projectName = "Demo";
    pugi::xml_node root = editor->getSourceXml()->first_child();
    // Sets the value in every round, since "none" also removes the mark that an earlier case left
    // in the same document.
    editor->store().setAttribute(root, "note", c.localAssets ? "local:pic.png" : "none");
    // Closed first, so that a dialog left open by the case before cannot pass for one opened by
    // this case.
    saveDialog().hide();
    (editor.get()->*c.open)();
    EXPECT_TRUE(saveDialog().isShowing());
    // ImGui shows only the part of a name before "###" and identifies the window by the rest, so
    // the title is the text up to that mark.
    EXPECT_EQ(saveDialog().popupId().substr(0, saveDialog().popupId().find("###")), c.title);
    EXPECT_EQ(saveDialog().getTarget(), c.target);
    EXPECT_EQ(saveDialog().getName(), "Demo");
    EXPECT_EQ(editor->saveDialogMode, c.mode);
  }
}

TEST_F(EditorProjectGlTest, theSaveDialogsButtonsSaveALocalCopyUnderANewProjectGuid) {
  editor->project.projectName = "Mine";
  // Kept as text, because the save gives the root another GUID.
  const std::string guid = editor->getSourceXml()->first_child().attribute("guidId").value();
  clickLabel("File");
  clickLabel("Save Project As...");
  ASSERT_TRUE(framesUntil([this] { return saveDialog().isShowing(); }));
  clickLabel("Local");
  ASSERT_TRUE(framesUntil([this] { return saveDialog().getTarget() == SaveProjectDialog::Target::Local; }));
  userClickLabel("Save");
  EXPECT_TRUE(framesUntil([this] { return !saveDialog().isShowing(); })) << saveDialog().getStatusMessage();
  EXPECT_EQ(editor->project.localProjectFolder, "Mine");
  EXPECT_EQ(title(), "Mine [Local]");
  EXPECT_EQ(toast(), "Project saved!");
  EXPECT_EQ(readFile(projectFolder("Mine") / "src.xml"), persisted());
  // The copy is a project of its own beside the one it was made from, so it must not share its
  // GUID. The headless creation keeps the GUID instead.
  EXPECT_NE(editor->getSourceXml()->first_child().attribute("guidId").value(), guid);
  EXPECT_FALSE(editor->isProjectDirty());
}

TEST_F(EditorProjectGlTest, aServerSaveAsOfADocumentWithLocalAssetsKeepsTheDialogOpen) {
  markLocalAssets();
  editor->onMenuSaveProjectAs();
  editor->onSaveDialogConfirmed("Copy", false);
  EXPECT_TRUE(saveDialog().isShowing());
  // Nobody is signed in here, so the check for local assets comes before any question about the
  // sign-in.
  EXPECT_EQ(saveDialog().getStatusMessage(),
            "Project uses local assets, so it can only be saved locally. Use 'Save As' and choose Local.");
  frames(3);
  EXPECT_TRUE(posts().empty());
}

TEST_F(EditorProjectGlTest, headlessCreationAnswersForEachCase) {
  std::vector<std::pair<bool, std::string>> answers;
  const auto record = [&answers](bool ok, const std::string& message) { answers.emplace_back(ok, message); };
  // Signed out and without local assets, so only the missing session can be the reason. The second
  // call has a session and local assets, so only the assets can be.
  editor->createProjectHeadless("Cloudy", false, record);
  markLocalAssets();
  signIn();
  editor->createProjectHeadless("Cloudy", false, record);
  // Both refusals are given within the calls, so no frames are run before they are counted.
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].second, "Not logged in — cannot save to the cloud. Ask the user to log in.");
  EXPECT_EQ(answers[1].second,
            "Project uses local assets — it can only be saved locally, not to the cloud. Use save_project_as with a "
            "local target.");
  EXPECT_TRUE(posts().empty());

  pugi::xml_node root = editor->getSourceXml()->first_child();
  editor->store().setAttribute(root, "note", "none");
  const std::string guid = editor->getSourceXml()->first_child().attribute("guidId").value();
  serveResource(StubReply::text(200, R"({"success":true,"resource_id":"31"})"));
  editor->createProjectHeadless("Cloudy", false, record);
  ASSERT_TRUE(framesUntil([&] { return answers.size() == 3; }));
  EXPECT_EQ(answers[2], std::make_pair(true, std::string("created cloud project 'Cloudy' (resource 31)")));
  EXPECT_EQ(title(), "Cloudy [Cloud]");
  EXPECT_EQ(editor->getSourceXml()->first_child().attribute("guidId").value(), guid) << "the GUID is kept";
  EXPECT_FALSE(editor->isProjectDirty());

  // Takes the place of whatever reply was set before, so the next creation meets text that is not
  // JSON.
  service.replaceReplies("POST", "/api/resources.php", StubReply::text(200, "not json"));
  editor->createProjectHeadless("Again", false, record);
  ASSERT_TRUE(framesUntil([&] { return answers.size() == 4; }));
  EXPECT_EQ(answers[3], std::make_pair(false, std::string("Invalid JSON response from server")));
  // The failed creation leaves the project attached to the resource created before it.
  EXPECT_EQ(editor->project.resourceId, "31");
}

TEST_F(EditorProjectGlTest, aNewHeadlessProjectIsAnEmptyCleanUntitledDocument) {
  editor->project.resourceId = "4";
  editor->project.projectName = "Four";
  // Leaves unsaved changes behind on purpose: the headless way replaces the project without
  // asking, as there may be no user to answer.
  edit();
  std::string error;
  EXPECT_TRUE(editor->newProjectHeadless(error)) << error;
  EXPECT_TRUE(rootIsEmpty());
  EXPECT_FALSE(editor->isProjectDirty());
  EXPECT_EQ(editor->project.resourceId, "");
  EXPECT_EQ(title(), "Untitled");
}

TEST_F(EditorProjectGlTest, aMultiSessionEditorExitsAtOnceWhateverChanged) {
  editor->setLaunchSessionFlags(true, false, false, "", 0);
  edit();
  // The project is dirty, yet the exit is granted at once. A multi-session editor must not be held
  // open by a question.
  EXPECT_TRUE(editor->confirmAndExit());
  EXPECT_FALSE(editor->allUI->confirmDialog->isShowing());
  EXPECT_TRUE(editor->getRoot()->endRenderingQueued());
}
