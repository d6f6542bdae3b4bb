// Publishing the open cloud project and withdrawing it, through the
// Project menu and the publish dialog, against a loopback service.
#include "editor/shell/EditorGlTestFixture.h"

#include "editor/chrome/ToastNotification.h"
#include "editor/dialogs/ConfirmDialog.h"
#include "editor/dialogs/PublishDialog.h"
#include "editor/shell/ScreenSizeParam.h"
#include "engine/engineui/DrawnTextTestSupport.h"
#include "testing/LoopbackPorts.h"
#include "testing/MultipartParts.h"

#include <OgreDataStream.h>
#include <OgreImage.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Drives publishing and withdrawing a cloud project, by menu clicks or by direct calls on the
// editor, and checks both what reaches the loopback service and what the user then sees. A test
// queues its replies first, acts, then draws frames until the toast, status line or error dialog
// shows the outcome, because answers arrive only as frames run. The fixture gives every test the
// same project, so its id, description and category can be recognised in the requests. A
// parameterised subclass repeats the layout-sensitive cases in two window sizes.
StubReply publishOk() { return StubReply::text(200, R"({"success":true})"); }

// The engine's camera, taken away to make a scene that yields no thumbnail.
struct CameraSlot : Zorvane3DEditor {
  // Naming the member through the derived struct satisfies the access check for a protected
  // member. The pointer it yields belongs to the class that declares the camera, so it can be
  // applied to an engine that is no CameraSlot. The result is a reference, so a caller can both
  // empty the slot and fill it again.
  static Ogre::Camera*& of(Zorvane3DEngine& engine) { return engine.*(&CameraSlot::camera); }
};

}  // namespace

class EditorPublishGlTest : public EditorChromeGlTest {
 protected:
  void SetUp() override {
    EditorChromeGlTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so without this return the
    // lines below would use an editor that may not exist.
    if (HasFatalFailure()) return;
    editor->project.resourceId = "42";
    editor->project.projectName = "Maze";
    editor->project.description = "Find the way out";
    editor->project.categoryId = "22";
  }
  PublishDialog& dialog() { return *editor->allUI->publishDialog; }
  std::string toast() { return editor->allUI->toastNotification->getMessage(); }
  // Empty while the dialog is hidden, so a message already closed does not count. toast() differs:
  // it gives the last message even after the toast has ended.
  std::string error() {
    const ErrorDialog& shown = *editor->allUI->errorDialog;
    return shown.isShowing() ? shown.getMessage() : "";
  }
  void chooseFromProjectMenu(const std::string& row) {
    // A modal that is still closing takes the click meant for the menu bar.
    ASSERT_TRUE(framesUntil([] { return ImGui::GetTopMostPopupModal() == nullptr; }));
    clickLabel("Project");
    clickWhenDrawn(row);
  }
  // A fatal failure in here ends only this helper; a calling test that does not check for it
  // carries on.
  void openPublishDialog() {
    chooseFromProjectMenu("Publish");
    ASSERT_TRUE(framesUntil([this] { return dialog().isShowing(); })) << "the publish dialog";
  }
  // Waits for the editor itself to ask for the sign-in. The notification after signIn() is what
  // lets the held-up publish or unpublish go on.
  void signInAgain() {
    ASSERT_TRUE(framesUntil([this] { return editor->allUI->loginDialog->isShown(); }));
    signIn();
    AuthenticationFlowManager::getInstance().notifyLoginSuccess();
  }
  // Loses the order of the parts, and of two parts with one name the later wins. Looking up an
  // absent name with [] yields an empty part, so a missing part shows up as a wrong value.
  static std::map<std::string, MultipartPart> byName(const std::vector<MultipartPart>& parts) {
    std::map<std::string, MultipartPart> named;
    for (const MultipartPart& part : parts) named[part.name] = part;
    return named;
  }
};

TEST_F(EditorPublishGlTest, refusalsComeBeforeAnyRequestEachWithItsOwnText) {
  struct Case {
    bool signedIn;
    const char* resourceId;
    const char* note;
    bool unpublish;
    const char* error;
    const char* toast;
  };
  // The signed-out row has to come first, since nothing in the loop signs out again. It also shows
  // that local assets are refused before any sign-in is asked for.
  const Case cases[] = {
      {false, "42", "local:wall.png", false,
       "Project uses local assets. Replace them with cloud-hosted assets before publishing.", ""},
      {true, "", "", false, "Please save the project to the cloud before publishing.", ""},
      {true, "", "", true, "Please save the project before unpublishing.", ""},
      {true, "42", "", true, "", "Project is not published."},
  };
  for (const Case& c : cases) {
    if (c.signedIn) signIn();
    editor->project.resourceId = c.resourceId;
    pugi::xml_node root = editor->getSourceXml()->first_child();
    // Written on every row, so the empty note of the second row removes the local asset that the
    // first one planted.
    editor->store().setAttribute(root, "note", c.note);
    // Blanks the last message, so a toast from an earlier row cannot be taken for this row's.
    editor->allUI->toastNotification->show("", 1.0f);
    if (c.unpublish) {
      editor->onMenuUnpublish();
    } else {
      editor->onMenuPublish();
    }
    // Gives a dialog opened by the call time to appear; otherwise the checks that none is showing
    // would prove little.
    frames(3);
    EXPECT_EQ(error(), c.error) << c.error << c.toast;
    EXPECT_EQ(toast(), c.toast) << c.error << c.toast;
    EXPECT_FALSE(editor->allUI->loginDialog->isShown()) << c.error;
    EXPECT_FALSE(dialog().isShowing());
    EXPECT_FALSE(editor->allUI->confirmDialog->isShowing());
    // The error must be gone before the next row, whose error() would otherwise read the old text.
    // The last row expects a toast and no error, so there is nothing to close.
    if (*c.error) {
      clickWhenDrawn("Close");
      ASSERT_TRUE(framesUntil([this] { return error().empty(); }));
    }
  }
  EXPECT_TRUE(posts().empty());
}

TEST_F(EditorPublishGlTest, signedOutPublishAsksForTheSignInThenOpensTheDialogFilledFromTheProject) {
  editor->onMenuPublish();
  signInAgain();
  ASSERT_TRUE(framesUntil([this] { return dialog().isShowing(); }));
  EXPECT_EQ(dialog().getDescription(), "Find the way out");
  // The dialog holds an index into the category list, not an id, so the index is turned back into
  // the id that SetUp gave the project.
  EXPECT_EQ(PublishDialog::getCategories()[static_cast<std::size_t>(dialog().getSelectedCategory())].id, "22");
  EXPECT_TRUE(posts().empty());
}

TEST_F(EditorPublishGlTest, aPublishSendsThePartsInOrderWithTheThumbnailAndAnUnpublishThenWithdrawsIt) {
  signIn();
  // One reply for the publish and one for the unpublish further down.
  serveResource(publishOk());
  serveResource(publishOk());
  openPublishDialog();
  clickWhenDrawn("Publish");
  ASSERT_TRUE(framesUntil([this] { return toast() == "Game published!"; }));
  EXPECT_FALSE(dialog().isShowing());
  EXPECT_TRUE(editor->project.published);
  ASSERT_EQ(posts().size(), 1u);
  const std::vector<MultipartPart> parts = multipartPartsOf(posts()[0]);
  // Compared as a list, so a part that is added, missing or out of order fails here, before byName
  // drops the order.
  EXPECT_EQ(multipartNamesOf(parts),
            (std::vector<std::string>{"action", "id", "xml_content", "assets_xml", "description", "category_id",
                                      "view_source", "is_public", "thumbnail", "token"}));
  std::map<std::string, MultipartPart> sent = byName(parts);
  EXPECT_EQ(sent["action"].value, "publishResource");
  EXPECT_EQ(sent["id"].value, "42");
  EXPECT_EQ(sent["xml_content"].value, persisted());
  EXPECT_NE(sent["xml_content"].value.find("guidId="), std::string::npos);
  // The leading space makes this match an attribute called exactly id, not a longer name that ends
  // in those letters.
  EXPECT_EQ(sent["xml_content"].value.find(" id="), std::string::npos);
  EXPECT_EQ(sent["assets_xml"].value, editor->getAssetsXmlString());
  EXPECT_EQ(sent["description"].value, "Find the way out");
  EXPECT_EQ(sent["category_id"].value, "22");
  EXPECT_EQ(sent["view_source"].value, "1");
  EXPECT_EQ(sent["is_public"].value, "1");
  EXPECT_EQ(sent["thumbnail"].filename, "src.jpg");
  EXPECT_EQ(sent["thumbnail"].contentType, "image/jpeg");
  ASSERT_GT(sent["thumbnail"].value.size(), 2u);
  // FF D8 are the two bytes every JPEG starts with. The size check above keeps the comparison from
  // running on an empty part.
  EXPECT_EQ(sent["thumbnail"].value.substr(0, 2), "\xFF\xD8");
  // The size every project thumbnail is stored at, whatever the window's
  // shape.
  std::string& jpeg = sent["thumbnail"].value;
  // The stream reads the string's own buffer and does not free it, so the part must outlive the
  // stream.
  Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(jpeg.data(), jpeg.size(), false, true));
  Ogre::Image thumbnail;
  thumbnail.load(stream, "jpg");
  EXPECT_EQ(thumbnail.getWidth(), 200u);
  EXPECT_EQ(thumbnail.getHeight(), 130u);
  // What the dialog was given stays the project's.
  EXPECT_EQ(editor->project.description, "Find the way out");

  chooseFromProjectMenu("Unpublish");
  ASSERT_TRUE(framesUntil([this] { return editor->allUI->confirmDialog->isShowing(); })) << "the question";
  clickWhenDrawn("Unpublish");
  ASSERT_TRUE(framesUntil([this] { return toast() == "Project unpublished."; }));
  ASSERT_EQ(posts().size(), 2u);
  EXPECT_EQ(posts()[1].body, "action=unpublishResource&id=42&token=tok");
  EXPECT_FALSE(editor->project.published);
}

TEST_F(EditorPublishGlTest, anUnlistedGameIsSentAsNotPublicAndCanStillBeWithdrawn) {
  signIn();
  serveResource(publishOk());
  serveResource(publishOk());
  openPublishDialog();
  clickWhenDrawn("Unlisted");
  // View Source starts switched on, as the plain publish sends "1"; this click turns it off.
  clickWhenDrawn("View Source");
  clickWhenDrawn("Publish");
  ASSERT_TRUE(framesUntil([this] { return toast() == "Game published!"; }));
  std::map<std::string, MultipartPart> sent = byName(multipartPartsOf(posts().at(0)));
  EXPECT_EQ(sent["is_public"].value, "0");
  EXPECT_EQ(sent["view_source"].value, "0");
  // Not publicly published, yet on the service.
  EXPECT_FALSE(editor->project.published);

  chooseFromProjectMenu("Unpublish");
  ASSERT_TRUE(framesUntil([this] { return editor->allUI->confirmDialog->isShowing(); })) << "the question";
  EXPECT_NE(toast(), "Project is not published.");
  clickWhenDrawn("Unpublish");
  ASSERT_TRUE(framesUntil([this] { return toast() == "Project unpublished."; }));
  ASSERT_EQ(posts().size(), 2u);
  EXPECT_EQ(posts()[1].body, "action=unpublishResource&id=42&token=tok");
  // After the withdrawal the same call is refused at once, so the unlisted game is no longer
  // remembered as being on the service.
  editor->onMenuUnpublish();
  EXPECT_EQ(toast(), "Project is not published.");
}

TEST_F(EditorPublishGlTest, aSceneWithoutThumbnailBytesPublishesWithoutTheThumbnailPart) {
  signIn();
  serveResource(publishOk());
  // The camera is missing only during the performPublish call and is back before the next frame is
  // drawn.
  Ogre::Camera* camera = std::exchange(CameraSlot::of(*editor), nullptr);
  editor->performPublish("d", "14", false, true, false);
  CameraSlot::of(*editor) = camera;
  ASSERT_TRUE(framesUntil([this] { return toast() == "Game published!"; }));
  EXPECT_EQ(multipartNamesOf(multipartPartsOf(posts().at(0))),
            (std::vector<std::string>{"action", "id", "xml_content", "assets_xml", "description", "category_id",
                                      "view_source", "is_public", "token"}));
}

TEST_F(EditorPublishGlTest, twoRefusedSessionsRetryOnceThenShowTheSecondFailureInTheErrorDialog) {
  signIn();
  serveResource(StubReply::text(401, R"({"error":"Unauthorized first"})"));
  serveResource(StubReply::text(401, R"({"error":"Unauthorized second"})"));
  openPublishDialog();
  clickWhenDrawn("Publish");
  // The first 401 brings up the sign-in, after which the publish is sent again without another
  // click. The second 401 asks for nothing more and ends in the error dialog, as the publish
  // dialog is closed by then.
  signInAgain();
  EXPECT_FALSE(dialog().isShowing());
  ASSERT_TRUE(framesUntil([this] { return error() == "Publish failed: Unauthorized second"; }));
  EXPECT_EQ(posts().size(), 2u);
  EXPECT_FALSE(dialog().isShowing());
  EXPECT_FALSE(dialog().publishing);
  EXPECT_FALSE(editor->project.published);
  // Leaves room for a third request, which would show as a higher count below.
  frames(20);
  EXPECT_EQ(posts().size(), 2u);
}

TEST_F(EditorPublishGlTest, aFailureWithTheDialogOpenShowsOnItsStatusLineAndItsPublishButtonWorksAgain) {
  signIn();
  // The HTTP status is 200, so the failure has to be read from the success field of the body.
  serveResource(StubReply::text(200, R"({"success":false,"error":"Quota reached"})"));
  serveResource(publishOk());
  openPublishDialog();
  clickWhenDrawn("Publish");
  ASSERT_TRUE(framesUntil([this] { return dialog().getStatusMessage() == "Publish failed: Quota reached"; }));
  EXPECT_TRUE(dialog().isShowing());
  EXPECT_FALSE(dialog().publishing);
  EXPECT_EQ(error(), "");
  EXPECT_FALSE(editor->project.published);
  clickWhenDrawn("Publish");
  ASSERT_TRUE(framesUntil([this] { return toast() == "Game published!"; }));
  EXPECT_EQ(posts().size(), 2u);
}

TEST_F(EditorPublishGlTest, anUnpublishRefusedForTheSessionIsSentOnceMoreAfterTheSignInAndAFailureIsShown) {
  signIn();
  editor->project.published = true;
  serveResource(StubReply::text(401, R"({"error":"Unauthorized"})"));
  serveResource(publishOk());
  editor->performUnpublish(false);
  // Read before any frame is drawn: the call itself shows this toast.
  EXPECT_EQ(toast(), "Unpublishing...");
  signInAgain();
  ASSERT_TRUE(framesUntil([this] { return toast() == "Project unpublished."; }));
  EXPECT_EQ(posts().size(), 2u);
  EXPECT_FALSE(editor->project.published);

  // The withdrawal above cleared the flag; it is set again so that the refusal below can be seen
  // to leave it alone.
  editor->project.published = true;
  service.replaceReplies("POST", "/api/resources.php",
                         StubReply::text(200, R"({"success":false,"error":"Not your game"})"));
  editor->performUnpublish(false);
  ASSERT_TRUE(framesUntil([this] { return error() == "Unpublish failed: Not your game"; }));
  EXPECT_TRUE(editor->project.published);
}

namespace {

class EditorPublishScreensGlTest : public EditorPublishGlTest, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  int windowWidth() const override { return GetParam().width; }
  int windowHeight() const override { return GetParam().height; }
  // Points both addresses back at the loopback service before the base tears down, even when a
  // test that redirected them stopped early at a failed assertion.
  void TearDown() override {
    ApiConfig::prodApiBaseUrl = service.baseUrl();
    ApiConfig::devApiBaseUrl = service.baseUrl();
    EditorPublishGlTest::TearDown();
  }
  // Every glyph the window `title` drew last frame lies inside it, short of
  // its right padding (the title starts left of the body's padding), and
  // `text` is among them whole.
  void expectTextInside(const std::string& text, const char* title) {
    ImGuiWindow* window = ImGui::FindWindowByName(title);
    ASSERT_NE(window, nullptr) << title;
    const ImRect drawn = drawnTextBounds(window);
    const ImVec2 inner(window->Pos.x, window->Pos.y);
    // For example, a window at x 400, 480 wide with a padding of 8, allows text up to 400 + 480 -
    // 8 = 872. The bottom limit is the window's full height.
    const ImVec2 outer(window->Pos.x + window->Size.x - window->WindowPadding.x, window->Pos.y + window->Size.y);
    EXPECT_GE(drawn.Min.x, inner.x) << text;
    EXPECT_GE(drawn.Min.y, inner.y) << text;
    EXPECT_LE(drawn.Max.x, outer.x) << text << ": right edge " << drawn.Max.x << " past " << outer.x;
    EXPECT_LE(drawn.Max.y, outer.y) << text;
    EXPECT_GE(window->Pos.x, 0.0f);
    EXPECT_LE(window->Pos.x + window->Size.x, static_cast<float>(GetParam().width));
    // Each word of the text is drawn, none cut at the edge.
    std::string whole = text;
    // Wrapping moves the line breaks, so the text is compared without white space. The unsigned
    // char matters because std::isspace is undefined for negative values.
    whole.erase(std::remove_if(whole.begin(), whole.end(), [](unsigned char c) { return std::isspace(c); }),
                whole.end());
    EXPECT_NE(drawnText(window).find(whole), std::string::npos) << drawnText(window);
  }
};

}  // namespace

TEST_P(EditorPublishScreensGlTest, withTheServiceDownPublishSaysItCouldNotReachItAndItsToastHasEnded) {
  signIn();
  openPublishDialog();
  // Has to stay alive until the failure is shown, so that the port goes on refusing.
  const RefusingPort down;
  const std::string nowhere = down.url();
  // Both addresses are changed, so the outcome does not depend on which one the editor uses.
  ApiConfig::prodApiBaseUrl = nowhere;
  ApiConfig::devApiBaseUrl = nowhere;
  const std::string failure = "Publish failed: Could not reach the service at " + nowhere;
  clickWhenDrawn("Publish");
  ASSERT_TRUE(framesUntil([&] { return dialog().getStatusMessage() == failure; })) << dialog().getStatusMessage();
  // The last toast was the work's, and it ended with the work.
  EXPECT_EQ(toast(), "Publishing...");
  EXPECT_FALSE(editor->allUI->toastNotification->isShowing()) << "the toast outlived the work";
  frames(2);
  EXPECT_FALSE(editor->allUI->toastNotification->isShowing());
  EXPECT_TRUE(dialog().isShowing());
  EXPECT_FALSE(dialog().publishing);
  expectTextInside(failure, "Publish Game");
  EXPECT_FALSE(editor->project.published);
}

TEST_P(EditorPublishScreensGlTest, theUnpublishQuestionIsWrappedInsideItsDialog) {
  signIn();
  editor->project.published = true;
  chooseFromProjectMenu("Unpublish");
  ASSERT_TRUE(framesUntil([this] { return editor->allUI->confirmDialog->isShowing(); })) << "the question";
  const std::string question =
      "The game will be removed from the site and will no longer be publicly visible. You can publish it again at any "
      "time.\n\nUnpublish now?";
  // Drawn in its place: the dialog is centred in the frames after it opens.
  ImVec2 last(-1, -1);
  // Settled means the same position in two successive checks. The first sighting only records the
  // position, as `last` starts off the screen.
  ASSERT_TRUE(framesUntil([&] {
    ImGuiWindow* window = ImGui::FindWindowByName("Unpublish game");
    if (!window || !window->Active) return false;
    const bool settled = window->Pos.x == last.x && window->Pos.y == last.y;
    last = window->Pos;
    return settled;
  }));
  expectTextInside(question, "Unpublish game");
  clickWhenDrawn("Cancel");
}

// Each of the two TEST_P bodies runs once per size, which makes four tests.
INSTANTIATE_TEST_SUITE_P(Screens, EditorPublishScreensGlTest,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}), screenSizeName);
