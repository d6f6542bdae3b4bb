// The editor object in a window: start-up game, shortcuts, frame hooks that
// fail, event handlers and project opens against a loopback service.
#include "editor/shell/EditorGlTestFixture.h"
#include "editor/dialogs/ConfirmDialog.h"
#include "engine/engineui/VirtualKeyboard.h"
#include "utils/core/AppVersion.h"
#include "utils/desktop/ZrvAutoUpdater.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

// The document name is read at once, but the box's model is waited for over frames, because a
// loaded document does not mean that its objects are built yet.
TEST_F(EditorGlTest, startupGameIsLoadedAndBuilt) {
  EXPECT_EQ(documentName(), "start");
  EXPECT_TRUE(framesUntil([this] { return editor->getModelByName("box") != nullptr; }));
  EXPECT_EQ(Zorvane3DEditor::editorInstance, editor.get());
  EXPECT_TRUE(log.recorder().contains("=== Zorvane3D Application Starting ==="));
}

// The edit takes x from 0 to 50, and the four shortcuts then walk it 0, 50, 0, 50. Both redo
// shortcuts thus start from an undone edit, so neither can pass merely because the value was there
// already.
TEST_F(EditorGlTest, ctrlZUndoesOneEditAndCtrlShiftZAndCtrlYRedo) {
  pugi::xml_node box = element("box");
  editor->store().setAttribute(box, "x", "50");
  // The history is flushed so that the edit stands as a finished step before the first Ctrl+Z asks
  // for one.
  editor->store().flushHistory();
  frames(2);
  // Looks the element up afresh on each try instead of reading the node taken before the edit, so
  // the check does not depend on that handle outliving an undo. The value is compared as text: "0"
  // has to come back exactly as written.
  const auto boxX = [this](const char* x) {
    return framesUntil([&] { return std::string(element("box").attribute("x").value()) == x; });
  };
  EXPECT_TRUE(editor->keyPressed(key(kKeyZ, kCtrl, true)));
  EXPECT_TRUE(boxX("0")) << "Ctrl+Z";
  editor->keyPressed(key(kKeyZ, kCtrl | kShift, true));
  EXPECT_TRUE(boxX("50")) << "Ctrl+Shift+Z";
  editor->keyPressed(key(kKeyZ, kCtrl, true));
  EXPECT_TRUE(boxX("0")) << "Ctrl+Z";
  editor->keyPressed(key('Y', kCtrl, true));
  EXPECT_TRUE(boxX("50")) << "Ctrl+Y";
}

TEST_F(EditorGlTest, ctrlZDuringPlayIsSwallowedAndItsReleaseReachesTheEngine) {
  pugi::xml_node box = element("box");
  editor->store().setAttribute(box, "x", "50");
  editor->store().flushHistory();
  editor->setPlaying(true);
  auto keyboard = editor->getKeyboard();
  ASSERT_TRUE(keyboard);
  // The return value is true although nothing is undone: the shortcut is consumed during play, so
  // that the game does not take it for a plain z. The x of 50 checked below shows that the
  // document was left alone.
  EXPECT_TRUE(editor->keyPressed(key(kKeyZ, kCtrl, true)));
  EXPECT_FALSE(keyboard->isKeyDown("z")) << "the game saw the press";
  EXPECT_STREQ(element("box").attribute("x").value(), "50");
  // The press was swallowed, so the key is put down by hand. Without this line the key would be up
  // anyway, and the last check would pass even if the release were swallowed too.
  keyboard->setKeyDown(kKeyZ, true);
  editor->keyReleased(key(kKeyZ, kCtrl, false));
  EXPECT_FALSE(keyboard->isKeyDown("z")) << "the release did not reach the engine";
  editor->setPlaying(false);
}

// Counterpart of the swallowed Ctrl+Z: Shift without Ctrl makes no shortcut, so during play the
// game has to see the key go down.
TEST_F(EditorGlTest, shiftZAloneGoesToTheEngine) {
  editor->setPlaying(true);
  editor->keyPressed(key(kKeyZ, kShift, true));
  EXPECT_TRUE(editor->getKeyboard()->isKeyDown("z"));
  editor->keyReleased(key(kKeyZ, kShift, false));
  editor->setPlaying(false);
}

TEST_F(EditorGlTest, escapeReleaseClearsTheSelection) {
  ASSERT_TRUE(framesUntil([this] { return editor->getModelByName("box") != nullptr; }));
  editor->getModelByName("box")->setSelected(true);
  ASSERT_NE(editor->getSelectedObject(), nullptr);
  // 27 is Escape. The press must leave the selection as it is and only the release clears it, so
  // the selection is checked after each of the two.
  editor->keyPressed(key(27, 0, true));
  EXPECT_NE(editor->getSelectedObject(), nullptr);
  editor->keyReleased(key(27, 0, false));
  EXPECT_EQ(editor->getSelectedObject(), nullptr);
}

TEST_F(EditorGlTest, aPanelThrowingInsideAnOpenWindowIsLoggedOncePerFrameAndTheNextFrameRenders) {
  int draws = 0;
  // The panel counts its own calls, and the log is compared with that count rather than with the
  // number of frames asked for. This ties one error line to each throw, however many times the
  // panel is drawn.
  editor->panels = [&draws] {
    ++draws;
    ImGui::Begin("Broken panel");
    ImGui::BeginChild("inner");
    // Thrown with a window and a child window still open. ImGui expects each Begin and BeginChild
    // to be closed before the frame ends, so the editor has to unwind both for the following
    // frames to work.
    throw std::runtime_error("panel broke");
  };
  // Lines from the start-up are dropped first, so that the count below covers only the frames with
  // the broken panel.
  log.recorder().clear();
  frames(3);
  int errors = 0;
  // The comparison yields 0 or 1, so each line that holds the message adds one.
  for (const std::string& line : log.recorder().lines()) errors += line.find("Error in drawUI: panel broke") != std::string::npos;
  EXPECT_EQ(errors, draws);
  EXPECT_GE(draws, 3);
  // The callback holds a reference to the local counter, so it has to be removed before the test
  // returns. The two frames after it show that the editor still renders.
  editor->panels = nullptr;
  EXPECT_NO_THROW(frames(2));
}

TEST_F(EditorGlTest, vertexDragIsStoredRelativeToTheObject) {
  ASSERT_TRUE(framesUntil([this] { return editor->getModelByName("box") != nullptr; }));
  ZrvBase3D* box = editor->getModelByName("box");
  pugi::xml_node element = box->getXmlNode();
  // Moves the object's origin to 10 along x. The event then reports the vertex at x 15, and 15 -
  // 10 = 5 is what the document has to hold; y keeps its 2 because the object is not moved along
  // that axis.
  editor->store().setAttribute(element, "xAxis", "10");
  auto event = std::make_shared<ZrvGizmoVertexEvent>(ZrvEventEnum::GizmoVerticesMoved, box,
                                                     std::vector<MovedVertex>{{1, 5, Ogre::Vector3(15, 2, 3)}});
  editor->fireEvents(ZrvEventEnum::GizmoVerticesMoved, event);
  pugi::xml_node vertex = element.child("VertexList").child("Vertex");
  ASSERT_TRUE(vertex);
  EXPECT_EQ(vertex.attribute("num").as_int(), 1);
  EXPECT_EQ(vertex.attribute("pos").as_int(), 15);
  EXPECT_FLOAT_EQ(vertex.attribute("x").as_float(), 5.0f);
  EXPECT_FLOAT_EQ(vertex.attribute("y").as_float(), 2.0f);
}

TEST_F(EditorGlTest, selectingTheBlockOfAnObjectOnAnotherLevelSwitchesThereAndAttachesTheGizmo) {
  ASSERT_TRUE(framesUntil([this] { return editor->getModelByName("box") != nullptr; }));
  // The start is pinned to level A, since the test means something only if the selected object
  // lies on another level, here B.
  editor->setLevel("A");
  frames(2);
  ASSERT_EQ(editor->getCurLevel(), "A");
  // The event carries the element's id from the document, not an object pointer. The lookup after
  // it makes sure that the object on the level not being shown already exists, so that a failure
  // below is one of switching or attaching.
  const int farId = element("far").attribute("id").as_int();
  ASSERT_NE(editor->getObjByXmlId(farId), nullptr);
  editor->fireEvents(ZrvEventEnum::BlockSelected,
                     std::make_shared<ZrvBlockSelectedEvent>(ZrvEventEnum::BlockSelected, farId));
  // No frame is run after the event: both the level switch and the gizmo's attachment have to be
  // done by the time fireEvents returns.
  EXPECT_EQ(editor->getCurLevel(), "B");
  EXPECT_EQ(editor->getGizmo()->getAttachedObj(), editor->getObjByXmlId(farId));
}

TEST_F(EditorGlTest, secondLaunchOpensItsProjectAtTheFramesEndAndAnEmptyOneDoesNothing) {
  signIn();
  serveResource(StubReply::text(200, cloudReply(R"({"resource_name":"Cloud 42"})", kCloudGame)));
  // This event carries no data, as when the program is launched again without a project. Three
  // frames are run so that an open put off to a frame's end would show up as a request.
  auto event = std::make_shared<ZrvEvent>(ZrvEventEnum::InstanceReactivated);
  editor->fireEvents(ZrvEventEnum::InstanceReactivated, event);
  frames(3);
  EXPECT_EQ(projectRequests().size(), 0u);
  event = std::make_shared<ZrvEvent>(ZrvEventEnum::InstanceReactivated);
  // The project id travels as text in the event's data: "resId=42" has to end up as "id=42" in the
  // body of the request.
  event->data = "resId=42";
  editor->fireEvents(ZrvEventEnum::InstanceReactivated, event);
  // Checked before any frame has run. The open is deferred to the end of a frame, so the event
  // handler itself must not send the request.
  EXPECT_EQ(projectRequests().size(), 0u) << "opened before the frame's end";
  ASSERT_TRUE(framesUntil([this] { return editor->project.resourceId == "42"; }));
  EXPECT_EQ(editor->project.projectName, "Cloud 42");
  EXPECT_EQ(documentName(), "cloud");
  EXPECT_NE(projectRequests().front().body.find("id=42"), std::string::npos);
}

TEST_F(EditorGlTest, cloudMetadataDefaultsApplyToMissingKeys) {
  serveResource(StubReply::text(
      200, cloudReply(R"({"resource_name":"Zoo","description":"animals","category_id":"3"})", kCloudGame)));
  bool done = false;
  bool ok = false;
  std::string message;
  // The answer comes through the callback during later frames. It writes to locals captured by
  // reference, so the results are read only after done has been seen.
  editor->openCloudProjectHeadless("5", [&](bool success, const std::string& text) {
    done = true;
    ok = success;
    message = text;
  });
  ASSERT_TRUE(framesUntil([&] { return done; }));
  EXPECT_TRUE(ok);
  EXPECT_EQ(message, "opened 'Zoo'");
  EXPECT_EQ(editor->project.resourceId, "5");
  EXPECT_EQ(editor->project.description, "animals");
  EXPECT_EQ(editor->project.categoryId, "3");
  // The reply has no keys for these three, so they show the defaults: source viewable, not
  // published, and the type "project". The description and category above were sent and must come
  // through unchanged.
  EXPECT_TRUE(editor->project.viewSource);
  EXPECT_FALSE(editor->project.published);
  EXPECT_EQ(editor->project.resourceType, "project");
}

TEST_F(EditorGlTest, arrayMetadataIsLoggedAndTheDocumentStillLoads) {
  // The text "[1,2]" is valid JSON but an array, so parsing succeeds and it is the reading of a
  // key that fails. The id and the name come from the arguments, which is why they are set even
  // though the metadata is given up.
  EXPECT_TRUE(editor->onProjectOpened(kCloudGame, "8", "Named", "[1,2]"));
  EXPECT_TRUE(log.recorder().contains("Failed to parse resource metadata: "));
  EXPECT_TRUE(log.recorder().contains("cannot use value() with array"));
  EXPECT_EQ(documentName(), "cloud");
  EXPECT_EQ(editor->project.resourceId, "8");
  EXPECT_EQ(editor->project.projectName, "Named");
}

TEST_F(EditorGlTest, localMetadataNamesTheFolderAndClearsTheCloudId) {
  // The empty id and the local flag mark a project on disk: its name goes into the folder field
  // and the cloud id stays empty. The metadata has no type, so that falls back to "project".
  EXPECT_TRUE(editor->onProjectOpened(kCloudGame, "", "Demo", R"({"local":true,"name":"Demo"})"));
  EXPECT_EQ(editor->project.resourceId, "");
  EXPECT_EQ(editor->project.localProjectFolder, "Demo");
  EXPECT_EQ(editor->project.projectName, "Demo");
  EXPECT_EQ(editor->project.resourceType, "project");
}

// The first 401 ends the session and brings up the login dialog with one request made. After the
// new login the same open is sent again, making two, and the second 401 is reported as the error
// instead of asking for another login.
TEST_F(EditorGlTest, twoAuthenticationFailuresRetryOnceThenReportTheSecond) {
  signIn();
  serveResource(StubReply::text(401, "first"));
  editor->loadResourceById("7", false);
  // The refused session is dropped and the user signs in afresh.
  ASSERT_TRUE(framesUntil([this] { return editor->allUI->loginDialog->isShown(); }));
  EXPECT_FALSE(AuthenticationManager::getInstance().isAuthenticated());
  EXPECT_EQ(projectRequests().size(), 1u);
  // The session has to exist before the notification goes out, because the notification is what
  // sets the waiting open going again.
  signIn();
  AuthenticationFlowManager::getInstance().notifyLoginSuccess();
  ASSERT_TRUE(framesUntil([this] { return log.recorder().contains("Could not open project 7: "); }));
  EXPECT_EQ(projectRequests().size(), 2u);
  EXPECT_TRUE(log.recorder().contains("Could not open project 7: Server returned status 401"));
}

TEST_F(EditorGlTest, unparsableDocumentKeepsTheOpenProjectAndHeadlessOpensReportFalse) {
  // A good project is opened first, so that there is an id, a name and a document for the failed
  // opens to leave untouched.
  ASSERT_TRUE(editor->onProjectOpened(kCloudGame, "8", "Eight", ""));
  frames(2);
  // The text is 20 characters long, 13 for the first tag and 7 for the second, so the reported
  // column 20 is where the input ends with both elements open. The published flag in the rejected
  // metadata must not reach the open project either.
  EXPECT_FALSE(editor->onProjectOpened("<Quillmoor3D><Level>", "9", "Nine", R"({"published":true})"));
  EXPECT_EQ(editor->allUI->errorDialog->getMessage(), "Invalid XML at line 1, column 20: Start-end tags mismatch");
  EXPECT_EQ(editor->project.resourceId, "8");
  EXPECT_EQ(editor->project.projectName, "Eight");
  EXPECT_FALSE(editor->project.published);
  EXPECT_EQ(documentName(), "cloud");

  serveResource(StubReply::text(200, cloudReply("{}", "<Quillmoor3D><broken")));
  bool done = false;
  // Starts as true, so that the false expected below can only have come from the callback.
  bool ok = true;
  std::string message;
  editor->openCloudProjectHeadless("9", [&](bool success, const std::string& text) {
    done = true;
    ok = success;
    message = text;
  });
  ASSERT_TRUE(framesUntil([&] { return done; }));
  EXPECT_FALSE(ok);
  EXPECT_EQ(message, "Invalid XML at line 1, column 20: Error parsing start element tag");
  EXPECT_EQ(editor->project.resourceId, "8");

  const std::filesystem::path project = home / "Documents" / "Zorvane3D" / "Projects" / "Broken";
  std::filesystem::create_directories(project);
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the open reads it. It is 13 + 5 = 18 characters long, which gives the column in the
  // error.
  std::ofstream(project / "src.xml") << "<Quillmoor3D><oops";
  std::string error;
  // A local open answers at once, with its result as the return value and the reason in error, so
  // no frames are run. The folder stays empty because the cloud project opened at the top is still
  // the current one.
  EXPECT_FALSE(editor->openLocalProjectHeadless("Broken", error));
  EXPECT_EQ(error, "Invalid XML at line 1, column 18: Error parsing start element tag");
  EXPECT_EQ(editor->project.localProjectFolder, "");
  EXPECT_FALSE(editor->openLocalProjectHeadless("Missing", error));
  EXPECT_EQ(error, "Local project not found: Missing");
}

TEST_F(EditorGlTest, localProjectOpensByFolder) {
  const std::filesystem::path project = home / "Documents" / "Zorvane3D" / "Projects" / "Demo";
  std::filesystem::create_directories(project);
  std::ofstream(project / "src.xml") << kCloudGame;
  std::string error;
  // The name is not given anywhere but in the folder: src.xml holds the document, and both the
  // folder field and the project name become "Demo".
  ASSERT_TRUE(editor->openLocalProjectHeadless("Demo", error)) << error;
  EXPECT_EQ(editor->project.localProjectFolder, "Demo");
  EXPECT_EQ(editor->project.projectName, "Demo");
  EXPECT_EQ(editor->project.resourceId, "");
}

TEST_F(EditorGlTest, inPlaceLoadPutsTheCameraBackAndKeepsTheHistory) {
  pugi::xml_node box = element("box");
  editor->store().setAttribute(box, "x", "50");
  editor->store().flushHistory();
  ASSERT_TRUE(editor->store().canUndo());
  Ogre::SceneNode* camera = editor->getCamNode();
  camera->setPosition(10, 20, 30);
  const std::string text = editor->getSourceXmlString(false, true);
  ASSERT_TRUE(editor->loadScript(text, true));
  // The camera is moved away after the load, so finding it at (10, 20, 30) some frames later
  // proves that the load put it back. Had it been left alone, a load that did nothing to the
  // camera would pass as well.
  camera->setPosition(0, 0, 0);
  frames(6);
  EXPECT_EQ(camera->getPosition(), Ogre::Vector3(10, 20, 30));
  EXPECT_TRUE(editor->store().canUndo());

  camera->setPosition(1, 2, 3);
  // With false the same text counts as a newly opened document: the camera does not return to
  // where it was, and the undo history is dropped.
  ASSERT_TRUE(editor->loadScript(text, false));
  frames(6);
  EXPECT_NE(camera->getPosition(), Ogre::Vector3(1, 2, 3));
  EXPECT_FALSE(editor->store().canUndo());
}

TEST_F(EditorGlTest, relaunchFiresOnTheThirdFrameHookOnce) {
  editor->scheduleProcessRelaunch({"--power-save=3"});
  Ogre::FrameEvent evt{};
  // The hook is called directly instead of drawing frames, so the count is exact: two calls do
  // nothing and the third one relaunches.
  editor->frameRenderingQueued(evt);
  editor->frameRenderingQueued(evt);
  EXPECT_EQ(editor->relaunchCount(), 0);
  editor->frameRenderingQueued(evt);
  EXPECT_EQ(editor->relaunchCount(), 1);
  EXPECT_EQ(editor->lastRelaunchArgs, std::vector<std::string>{"--power-save=3"});
  EXPECT_TRUE(editor->getRoot()->endRenderingQueued());
  // Takes back the request to stop rendering that the relaunch made. The fourth call then shows
  // that the schedule is used up after firing once.
  editor->getRoot()->queueEndRendering(false);
  editor->frameRenderingQueued(evt);
  EXPECT_EQ(editor->relaunchCount(), 1);
}

TEST_F(EditorGlTest, relaunchThatCannotStartRunsOnAndTakesTheInstanceBack) {
  const std::string key = "editor-relaunch-test";
  // The lock is taken under a key of the test's own, so it does not collide with an editor running
  // under the usual one. The test must hold it first, or there would be nothing for the failed
  // relaunch to take back.
  ASSERT_TRUE(ZrvSingleInstance::acquireOrForward("", key));
  editor->setInstanceKey(key);
  // Makes the start of the new process fail. The editor then has to keep rendering, log the
  // failure and hold the instance lock as before.
  editor->relaunchStarts = false;
  editor->scheduleProcessRelaunch({});
  Ogre::FrameEvent evt{};
  for (int i = 0; i < 3; ++i) editor->frameRenderingQueued(evt);
  EXPECT_EQ(editor->relaunchCount(), 1);
  EXPECT_FALSE(editor->getRoot()->endRenderingQueued());
  EXPECT_TRUE(log.recorder().contains("Relaunch failed"));
  const auto folder = UserRuntimeFolder::path();
  ASSERT_TRUE(folder);
  const std::string lockPath =
      (*folder / ("Zorvane3D_SI_" + ZrvSingleInstance::instanceId(key) + ".lock")).string();
  // Opened without O_CREAT, so a missing lock file fails at the next check instead of being
  // created here.
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // An flock belongs to the open file description, so this second open conflicts with the editor's
  // lock even within one process. LOCK_NB makes the call return an error at once rather than wait,
  // and that error is the proof that the lock is held.
  EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the instance lock was not taken back";
  ::close(fd);
}

TEST_F(EditorGlTest, aSignedOutUserSignsInBeforeACloudProjectIsAskedFor) {
  serveResource(StubReply::text(200, cloudReply(R"({"resource_name":"Cloud 42"})", kCloudGame)));
  editor->loadResourceById("42", false);
  ASSERT_TRUE(framesUntil([this] { return editor->allUI->loginDialog->isShown(); }));
  // While the dialog is up, no request may have gone out. The open is kept and is carried out once
  // the login is announced, without being asked for a second time.
  EXPECT_EQ(projectRequests().size(), 0u);
  signIn();
  AuthenticationFlowManager::getInstance().notifyLoginSuccess();
  ASSERT_TRUE(framesUntil([this] { return editor->project.resourceId == "42"; }));
  EXPECT_EQ(documentName(), "cloud");
}

TEST_F(EditorGlTest, theRootIsDrawnAndGoesWithTheCloseBeforeOgresRoot) {
  ASSERT_TRUE(editor->allUI);
  EXPECT_EQ(BaseUI::getElementByName("allUI"), editor->allUI.get());
  EXPECT_FLOAT_EQ(editor->allUI->topBar->getSize().y, 55.0f) << "drawn each frame";
  // A weak pointer watches the UI without keeping it alive. A shared one would make the check
  // after the close fail by itself.
  const std::weak_ptr<AllUI> root = editor->allUI;
  editor->onClose();
  // Records that the editor has been closed here, so that the fixture knows onClose has already
  // run.
  closed = true;
  EXPECT_TRUE(root.expired());
  EXPECT_EQ(BaseUI::getElementByName("loginDialog"), nullptr);
}

TEST_F(EditorGlTest, closedWithABlockSelectedAndAScrollPendingTheWorkflowGoesWithTheRoot) {
  Workflow& workflow = *editor->allUI->workflow;
  Block::Ptr box;
  // The tree has the levels under its root and their objects one step below. Blocks are matched by
  // "Cube", the element's type, and not by the object's own name "box".
  for (const Block::Ptr& level : workflow.getRootBlock()->getChilds()) {
    for (const Block::Ptr& child : level->getChilds()) {
      if (child->getName() == "Cube") box = child;
    }
  }
  ASSERT_TRUE(box) << "the start-up game's tree";
  // The selection and the pending scroll both refer to this block. They are set up on purpose as
  // the two things that could keep the block, or the panel, alive beyond the close.
  box->selectBlock();
  workflow.scrollToBlock(box);
  ASSERT_TRUE(workflow.hasScrollRequest());
  const std::weak_ptr<Workflow> panel = editor->allUI->workflow;
  const std::weak_ptr<Block> selected = box;
  // The test's own reference has to go before the close, or the block could not expire.
  box.reset();
  editor->onClose();
  closed = true;
  EXPECT_TRUE(panel.expired());
  EXPECT_TRUE(selected.expired());
  EXPECT_EQ(Block::workflow, nullptr);
  // Fires the delegate once the panel is gone: a handler that the workflow had left registered
  // would be called here on a destroyed object.
  Block::dragDropDelegate.notify(nullptr, nullptr);
}

TEST_F(EditorGlTest, aProjectPickedInTheOpenProjectDialogIsOpened) {
  const std::filesystem::path folder = std::filesystem::path(LocalStorage::getProjectsPath()) / "Demo";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "src.xml") << kCloudGame;
  OpenResourceDialog& dialog = *editor->allUI->openResourceDialog;
  dialog.show("project");
  // The list is read again so that it holds the folder created above. With exactly one entry,
  // index 0 below is certain to be Demo.
  dialog.refreshLocalProjects();
  ASSERT_EQ(dialog.getLocalProjects().size(), 1u);
  // Selecting only marks the entry; the next call opens it. The project is then checked without
  // running a frame, so the open has to be complete on return.
  dialog.onLocalProjectSelected(0);
  dialog.openSelectedLocalProject();
  EXPECT_EQ(editor->project.localProjectFolder, "Demo");
  EXPECT_EQ(documentName(), "cloud");
}

namespace {

// A session saved by an earlier run.
class SavedSessionEditorGlTest : public EditorGlTest {
 protected:
  // The service's answer and the saved token have to be in place before the editor starts, because
  // it is the start-up that looks for a saved session and has it checked.
  void beforeStart() override {
    service.reply("POST", "/api/validate_token_api.php",
                  StubReply::text(200, R"({"success":true,"user":{"id":3,"username":"bob"}})"));
    AuthenticationManager::getInstance().saveToken("saved", 4102444800, 0);
  }
};

}  // namespace

// A saved session whose check is answered after a second.
class SlowSavedSessionEditorGlTest : public EditorGlTest {
 protected:
  void beforeStart() override {
    StubReply reply = StubReply::text(200, R"({"success":true,"user":{"id":3,"username":"bob"}})");
    // The delay keeps the check unanswered while the test body begins, which gives the test a
    // restore in progress to work against.
    reply.delay = std::chrono::milliseconds(1000);
    service.reply("POST", "/api/validate_token_api.php", reply);
    AuthenticationManager::getInstance().saveToken("saved", 4102444800, 0);
  }
};

TEST_F(SlowSavedSessionEditorGlTest, aCloudOpenDuringTheStartUpsRestoreWaitsForItAndThenOpens) {
  // Without a restore still running, the open would find a finished session and the waiting would
  // go untested.
  ASSERT_TRUE(AuthenticationFlowManager::getInstance().isLoginInProgress());
  serveResource(StubReply::text(200, cloudReply(R"({"resource_name":"Cloud 42"})", kCloudGame)));
  editor->loadResourceById("42", false);
  ASSERT_TRUE(framesUntil([this] { return editor->project.resourceId == "42"; }));
  EXPECT_EQ(documentName(), "cloud");
  // The pending restore must not be taken for a signed-out user: the open waits for its result and
  // does not bring up the login dialog.
  EXPECT_FALSE(editor->allUI->loginDialog->isShown());
}

TEST_F(SavedSessionEditorGlTest, theStartUpRestoresASavedSessionWithoutTheDialog) {
  ASSERT_TRUE(framesUntil([] { return AuthenticationManager::getInstance().isAuthenticated(); }));
  EXPECT_EQ(AuthenticationManager::getInstance().getUsername(), "bob");
  EXPECT_FALSE(editor->allUI->loginDialog->isShown());
}

TEST_F(EditorGlTest, withoutASavedSessionTheStartUpShowsNoDialog) {
  // A few frames are run so that a dialog put off until after the start would have had the chance
  // to appear.
  frames(5);
  EXPECT_FALSE(AuthenticationManager::getInstance().isAuthenticated());
  EXPECT_FALSE(editor->allUI->loginDialog->isShown());
}


TEST_F(EditorChromeGlTest, playLeavesEditModeAndStopAndRewindReturnToTheLevelThatWasCurrent) {
  for (const char* back : {"Stop", "Rewind"}) {
    userClickBar("Play");
    // Leaving Stopped and reaching Playing are waited for separately, so that edit mode is checked
    // as soon as play has begun and not only once the game runs.
    EXPECT_TRUE(framesUntil([this] { return editor->getPlayStatus() != Stopped; })) << back;
    EXPECT_FALSE(editor->sceneEditable);
    ASSERT_TRUE(framesUntil([this] { return editor->getPlayStatus() == Playing; }));
    // The game moves on to its second level, as a script would.
    editor->setLevel("B");
    ASSERT_EQ(editor->getCurLevel(), "B");
    // Level B is already current here, so the level's name alone could not tell whether stopping
    // set it again. The log lines are counted before the click, and one more has to appear after
    // it.
    const std::size_t before = logged("Setting level: B");
    clickBar(back);
    EXPECT_TRUE(framesUntil([this] { return editor->getPlayStatus() == Stopped && editor->sceneEditable; })) << back;
    EXPECT_EQ(editor->getPlayStatus(), Stopped) << back;
    EXPECT_TRUE(editor->sceneEditable);
    ASSERT_TRUE(framesUntil([&] { return logged("Setting level: B") > before; })) << back;
    EXPECT_EQ(editor->getCurLevel(), "B") << back;
  }
}

TEST_F(EditorChromeGlTest, playHidesTheWorkflowAndStopShowsTheWholeDocumentsTreeAgain) {
  ImGuiWindow* panel = ImGui::FindWindowByName("Workflow");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->Active);
  Workflow& workflow = *editor->allUI->workflow;
  ASSERT_EQ(workflow.getRootBlock()->getChilds().size(), 2u) << "the two levels";
  userClickBar("Play");
  ASSERT_TRUE(framesUntil([this] { return editor->getPlayStatus() == Playing; }));
  // ImGui keeps a window's record after it is no longer drawn, so the lookup still finds the panel
  // and only Active tells that it is hidden.
  EXPECT_TRUE(framesUntil([] { return !ImGui::FindWindowByName("Workflow")->Active; })) << "hidden while playing";
  clickBar("Stop");
  ASSERT_TRUE(framesUntil([this] { return reloaded(); }));
  EXPECT_TRUE(framesUntil([&] {
    // The id is read from the document on each try, since the reload may assign new ones. An
    // element without an id gives -1, which should match no block, so the wait simply goes on.
    const auto box = workflow.getBlockById(element("box").attribute("id").as_int(-1));
    return ImGui::FindWindowByName("Workflow")->Active && box && box->wasDrawnThisFrame();
  })) << "the tree is drawn again";
  const auto& levels = workflow.getRootBlock()->getChilds();
  ASSERT_EQ(levels.size(), 2u);
  const int boxId = element("box").attribute("id").as_int(-1);
  ASSERT_TRUE(workflow.getBlockById(boxId));
  EXPECT_EQ(workflow.getBlockById(boxId)->getParent(), levels[0]);
  EXPECT_TRUE(workflow.getBlockById(boxId)->wasDrawnThisFrame());
}

TEST_F(EditorChromeGlTest, muteFlipsTheSoundManager) {
  const auto sound = editor->getSoundManager();
  ASSERT_NE(sound, nullptr);
  const bool muted = sound->isMuted();
  // The button names what a click would do, so the label to look for depends on the current state.
  // The second click uses the other label and puts the sound back as it was.
  clickBar(muted ? "Unmute" : "Mute");
  EXPECT_TRUE(framesUntil([&] { return sound->isMuted() != muted; }));
  clickBar(muted ? "Mute" : "Unmute");
  EXPECT_TRUE(framesUntil([&] { return sound->isMuted() == muted; }));
}

TEST_F(EditorChromeGlTest, viewShowGridFlipsTheEnginesGridFlag) {
  const bool grid = editor->showGridInEditMode;
  clickLabel("View");
  clickLabel("Show Grid");
  EXPECT_TRUE(framesUntil([&] { return editor->showGridInEditMode != grid; }));
}

TEST_F(EditorChromeGlTest, gizmoRotateSetsTheRotateMode) {
  // The gizmo is given an object first, so the mode is changed while it is in use.
  editor->getGizmo()->attach(editor->getModelByName("box"));
  clickLabel("View");
  clickLabel("Gizmo");
  // The menu's row, not the bottom bar's button of the same name.
  ASSERT_TRUE(framesUntil([this] {
    const auto& records = tracker.getRecords();
    return std::count_if(records.begin(), records.end(), [](const auto& record) {
             return record.label == "Rotate" && record.lastSeenFrame == ImGui::GetFrameCount();
           }) == 2;
  })) << "the Gizmo menu";
  clickLabel("Rotate");
  EXPECT_TRUE(framesUntil([this] { return editor->getGizmo()->getGizmoType() == GizmoType::Rotate; }));
  editor->onMenuSetGizmoType(static_cast<int>(GizmoType::Move));
  EXPECT_EQ(editor->getGizmo()->getGizmoType(), GizmoType::Move);
}

TEST_F(EditorChromeGlTest, antialiasing4xSetsFsaa4) {
  clickLabel("Settings");
  clickLabel("Antialiasing");
  clickLabel("4x");
  ASSERT_NE(ZrvAppContext::getInstance(), nullptr);
  EXPECT_TRUE(framesUntil([] { return ZrvAppContext::getInstance()->getAntiAliasing() == 4; }));
}

TEST_F(EditorChromeGlTest, duringPlayTheUndoRowChangesNothingAndDoUndoIsFalse) {
  pugi::xml_node box = element("box");
  editor->store().setAttribute(box, "x", "50");
  editor->store().flushHistory();
  ASSERT_TRUE(editor->store().canUndo());
  // Taken after the edit, so an undo that slipped through during play would show up as x going
  // back in the text.
  const std::string before = persisted();
  editor->setPlaying(true);
  clickLabel("Edit");
  clickLabel("Undo");
  EXPECT_EQ(persisted(), before);
  EXPECT_FALSE(editor->doUndo());
  EXPECT_FALSE(editor->doRedo());
  EXPECT_TRUE(editor->store().canUndo());
  editor->setPlaying(false);
  // The same undo works once play has stopped. This shows that the refusals above came from
  // playing and not from an empty history.
  EXPECT_TRUE(editor->doUndo());
}

TEST_F(EditorChromeGlTest, afterAFrameInPlayModeTheInsetIsTheTopBarAndTabStripHeights) {
  editor->setPlaying(true);
  // Just one frame is drawn in play mode, and play is left again before the inset is read, so the
  // value must be the one which that frame stored.
  frames(1);
  editor->setPlaying(false);
  EXPECT_FLOAT_EQ(editor->getViewInsets().playTop,
                  editor->allUI->topBar->getSize().y + editor->allUI->tabs->getSize().y);
  // If the tab strip had no height, the sum above would hold even for an inset that leaves the
  // strip out.
  EXPECT_GT(editor->allUI->tabs->getSize().y, 0.0f);
}

TEST_F(EditorChromeGlTest, sceneSourceSceneReloadsTheDocumentFromItsOwnText) {
  pugi::xml_node box = element("box");
  editor->store().setAttribute(box, "x", "50");
  editor->store().flushHistory();
  ASSERT_TRUE(editor->store().canUndo());
  // The guid is what identifies the element across the reload: it is part of the text, while the
  // ids are left out of it and handed out anew on loading.
  const std::string guid = element("box").attribute("guidId").value();
  ASSERT_FALSE(guid.empty());
  const std::string text = persisted();
  clickLabel("Source");
  ASSERT_TRUE(framesUntil([this] { return std::string(tabs().getActiveTab()) == "Source"; }));
  EXPECT_FALSE(editor->sceneEditable);
  EXPECT_EQ(editor->allUI->sourceEditor->getText(), text);
  // The space before id matters: it keeps the search from matching the guidId attributes, which do
  // belong in the text.
  EXPECT_EQ(text.find(" id=\""), std::string::npos) << "no ids in the view";
  userClickLabel("Scene");
  // The tab alone is not enough to wait for. The scene must also be editable and the reload
  // finished, or the checks below could read the document halfway through.
  ASSERT_TRUE(framesUntil([this] {
    return std::string(tabs().getActiveTab()) == "Scene" && editor->sceneEditable && !editor->reloading();
  }));
  EXPECT_TRUE(editor->sceneEditable);
  EXPECT_EQ(element("box").attribute("guidId").value(), guid);
  EXPECT_GT(element("box").attribute("id").as_int(), 0) << "ids are assigned again";
  EXPECT_FALSE(editor->store().canUndo());
  EXPECT_EQ(persisted(), text);
}

TEST_F(EditorChromeGlTest, aDocumentTooLongForTheViewGoesThroughSourceWhole) {
  // 1.5 MB in one attribute: the size without the cost of building objects.
  const std::string big = "<Quillmoor3D name=\"big\" description=\"" + std::string(1500000, 'd') +
                          "\"><Level name=\"A\"><Cube name=\"box\"/></Level></Quillmoor3D>";
  ASSERT_TRUE(editor->loadScript(big, false));
  const std::string text = persisted();
  // Makes sure that the text really exceeds what the source view's buffer holds; otherwise the
  // test would pass without touching the case it is for.
  ASSERT_GT(text.size(), SourceEditor::kBufferSize);
  clickLabel("Source");
  ASSERT_TRUE(framesUntil([this] {
    return std::string(tabs().getActiveTab()) == "Source" &&
           tracker.findTarget("Copy to Clipboard", 0, false, false).visible;
  }));
  // Going back to Scene normally loads the text of the view. Here the view cannot hold all of it,
  // so the document that comes out is compared with the whole text taken before.
  userClickLabel("Scene");
  ASSERT_TRUE(framesUntil([this] { return std::string(tabs().getActiveTab()) == "Scene" && !editor->reloading(); }));
  EXPECT_EQ(persisted(), text) << "the rest of the game is not lost";
}

TEST_F(EditorChromeGlTest, invalidXmlKeepsSourceInFrontWithTheUsersText) {
  clickLabel("Source");
  ASSERT_TRUE(framesUntil([this] { return std::string(tabs().getActiveTab()) == "Source"; }));
  const std::string broken = "<Quillmoor3D><Level name=\"A\">";
  editor->allUI->sourceEditor->setText(broken);
  const std::string before = persisted();
  userClickLabel("Scene");
  EXPECT_TRUE(framesUntil([this] { return editor->allUI->errorDialog->isShowing(); })) << "the error";
  // The failed load must not change tabs: the user stays on Source with the broken text still
  // there to be corrected, and the document behind it keeps its last good state.
  EXPECT_STREQ(tabs().getActiveTab(), "Source");
  EXPECT_EQ(editor->allUI->sourceEditor->getText(), broken);
  EXPECT_FALSE(editor->sceneEditable);
  EXPECT_EQ(persisted(), before);
  EXPECT_TRUE(editor->allUI->errorDialog->isShowing());
  EXPECT_EQ(editor->allUI->errorDialog->getMessage(), "Invalid XML at line 1, column 29: Start-end tags mismatch");
  // The broken text is a single line of 29 characters, 13 for the first tag and 16 for the second.
  // The mark therefore runs from 0 to 29, and the error is reported at column 29.
  EXPECT_EQ(editor->allUI->sourceEditor->getMarkedLine(), std::pair(std::size_t{0}, broken.size()));
}

TEST_F(EditorChromeGlTest, helpAboutShowsTheAboutBox) {
  clickLabel("Help");
  clickLabel("About");
  EXPECT_TRUE(framesUntil([this] { return editor->allUI->aboutDialog->isShowing(); }));
}

TEST_F(EditorChromeGlTest, anUpdateCheckAnswersInTheEditorsOwnDialog) {
  // The feed at the stand-in has nothing newer: the answer says so in a
  // modal of the editor's, drawn opaque like the rest.
  service.reply("GET", "/updates/win/appcast.xml", StubReply::text(200, "<rss><channel></channel></rss>"));
  // The updater has to be given the local feed before the menu item is clicked, so that the check
  // asks the stub and gets a known answer.
  ZrvAutoUpdater::init(*editor->getHttpClient(), service.baseUrl() + "/updates/win/appcast.xml", "Zorvane3D",
                       kAppVersion);
  clickLabel("Help");
  clickLabel("Check for Updates...");
  EXPECT_TRUE(framesUntil([this] { return editor->allUI->confirmDialog->isShowing(); }))
      << "waited for the editor's dialog with the answer";
  // The updater is used through static calls and was given this editor's HTTP client, so it is
  // shut down before the fixture takes the editor apart.
  ZrvAutoUpdater::cleanup();
}

TEST_F(EditorChromeGlTest, theBarsAddButtonOpensTheAddLevelDialog) {
  clickBar("Add");
  EXPECT_TRUE(framesUntil([this] { return editor->allUI->addLevelDialog->isShowing(); }));
}

TEST_F(EditorChromeGlTest, fileOpenProjectShowsTheOpenProjectDialog) {
  clickLabel("File");
  clickLabel("Open Project");
  EXPECT_TRUE(framesUntil([this] { return editor->allUI->openResourceDialog->isShown(); }));
}

TEST_F(EditorGlTest, onATouchPlatformTheKeyboardIsDrawnOverTheMobilePanel) {
  editor->mobile = true;
  // The mobile layout is drawn first, so that its panel exists and can be compared with the
  // keyboard once that is shown.
  frames(3);
  ImGuiWindow* panel = ImGui::FindWindowByName("MobilePanel");
  ASSERT_TRUE(panel && panel->WasActive) << "the mobile layout's panel";
  editor->getVirtualKeyboard()->setVisible(true);
  frames(2);
  ImGuiWindow* keyboard = ImGui::FindWindowByName("##VirtualKeyboard");
  ASSERT_TRUE(keyboard && keyboard->WasActive) << "the editor draws the engine UI's last layer";
  // The window is 720 high, so the keyboard's lower edge has to lie within one pixel of 720.
  EXPECT_NEAR(keyboard->Pos.y + keyboard->Size.y, 720.0f, 1.0f) << "at the bottom of the window";
  EXPECT_LE(panel->Pos.y + panel->Size.y, keyboard->Pos.y) << "the panel stays above it";
  // ImGui keeps its windows in back-to-front order, so a later position in the list means drawn on
  // top. Both windows were found above, so neither search runs off the end.
  const auto front = std::find(GImGui->Windows.begin(), GImGui->Windows.end(), keyboard);
  EXPECT_GT(front, std::find(GImGui->Windows.begin(), GImGui->Windows.end(), panel)) << "drawn over the panels";
  // The keyboard and the mobile layout are switched off again, and two frames are drawn so that
  // the editor is back in its desktop layout before it is torn down.
  editor->getVirtualKeyboard()->setVisible(false);
  editor->mobile = false;
  frames(2);
}
