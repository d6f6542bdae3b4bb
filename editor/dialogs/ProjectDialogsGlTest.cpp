// The new-project, save-as, publish, crash recovery and merge conflict
// dialogs in the editor's UI root on a whole engine under Xvfb, with the
// service's templates, thumbnails and sign-in at a stand-in.
#include "editor/chrome/AllUI.h"
#include "editor/chrome/AllUIGlFixture.h"
#include "editor/dialogs/MergeConflictDialog.h"
#include "editor/dialogs/ProjectTemplateDialog.h"
#include "editor/dialogs/PublishDialog.h"
#include "editor/dialogs/RecoverFromCrashDialog.h"
#include "editor/dialogs/SaveProjectDialog.h"
#include "engine/engineui/ThumbnailGrid.h"
#include "testing/GlTestWindow.h"
#include "testing/StubHttpServer.h"
#include "utils/account/AccountTestFixture.h"
#include "utils/net/MyHttpClient.h"

#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <OgreTextureManager.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;

namespace {

// The window is looked up in ImGui by its title, so this text must match what the dialog passes to
// ImGui exactly.
constexpr const char* kTemplatesTitle = "Welcome to Zorvane3D Editor";

// Fills a square with opaque red and returns it as encoded PNG bytes. A plain, strong colour lets
// a test tell the picture from the dialog around it by reading one pixel.
std::string redPng(int side) {
  Ogre::Image image(Ogre::PF_BYTE_RGBA, side, side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) image.setColourAt(Ogre::ColourValue(1, 0, 0, 1), x, y, 0);
  }
  return image.encode("png")->getAsString();
}

// Runs the editor's real UI root against a local HTTP server that answers the template list, the
// login and, for other paths, a red picture. A test sets templatesBody and templateDelays, shows a
// dialog, lets frames run until a condition holds, then checks the dialog's state, the recorded
// requests, the log or the pixels drawn. The reply data is read when a request arrives, so it must
// be set before show().
class ProjectDialogsGlTest : public AllUIGlTest {
 protected:
  void SetUp() override {
    AllUIGlTest::SetUp();
    // A fatal failure in the base set-up returns from that function alone, so without this check
    // the rest would run on a fixture that is not ready.
    if (HasFatalFailure()) return;
    // Templates (with a delay the test may set) and every picture.
    const std::string picture = redPng(16);
    // The picture is captured by value because the local is gone once SetUp returns, while the
    // handler goes on answering through the whole test.
    server.setHandler([this, picture](const StubRequest& request) {
      if (request.path == "/api/templates.php") {
        StubReply reply = StubReply::text(200, templatesBody);
        // The delays are taken in turn and start over at the end: {800, 0} holds the first request
        // for 800 ms, the second for none and the third for 800 again. With no delays set the
        // counter does not move.
        reply.delay = std::chrono::milliseconds(templateDelays.empty() ? 0 : templateDelays[templateCalls++ % templateDelays.size()]);
        return reply;
      }
      // The request's body is not looked at, so whatever name and password a test types are
      // accepted.
      if (request.path == "/api/login_api.php") {
        return StubReply::text(200, R"({"success":true,"token":"tok-1","expiry":4102444800,"user":{"id":9}})");
      }
      // Thumbnail addresses need no entry of their own, since a path not matched above gets the
      // picture with status 200.
      return StubReply::text(200, picture);
    });
  }
  // Once drawn in its place: a dialog opens in the frames after what asks
  // for it.
  void clickLabel(const std::string& label) {
    ImVec2 centre;
    // Leaves before the click when the label does not settle, so that no click goes to a position
    // that was never found.
    ASSERT_TRUE(settledAt(label, centre)) << label;
    agentClick(centre);
  }
  std::size_t requestsFor(const std::string& path) {
    // One copy is kept so that begin and end belong to the same container. The path must match in
    // full.
    const auto all = server.requests();
    return static_cast<std::size_t>(
        std::count_if(all.begin(), all.end(), [&](const StubRequest& request) { return request.path == path; }));
  }
  // Counts lines rather than occurrences: a line that holds the fragment twice counts once.
  std::size_t logged(const std::string& fragment) {
    const auto lines = log.recorder().lines();
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(fragment) != std::string::npos;
    }));
  }
  // Gives an empty string when no modal is open, so a comparison with a title fails plainly
  // instead of reading through a null pointer.
  static std::string topModalName() {
    ImGuiWindow* top = ImGui::GetTopMostPopupModal();
    return top ? top->Name : "";
  }
  // The native window takes the size; the engine follows as on a user's resize.
  void resizeWindow(int width, int height) {
    // The order matters: SDL changes the window, its pending events are pumped, and then the
    // engine compares its size with the window's.
    SDL_SetWindowSize(engine->getPrimaryNativeWindow(), width, height);
    SDL_PumpEvents();
    engine->resyncWindowSizeIfChanged();
  }
  Ogre::ColourValue pixel(float x, float y) {
    return GlTestWindow::pixelOf(*engine->getWindow(), static_cast<unsigned>(x), static_cast<unsigned>(y));
  }

  // Declared before the service member, which is built from this server's address; members are
  // made in this order and destroyed in the reverse one.
  StubHttpServer server;
  ServiceAt service{server.baseUrl()};
  std::string templatesBody = "[]";
  std::vector<int> templateDelays;
  // Atomic so that requests handled at the same time still take different places in the delay
  // list.
  std::atomic<std::size_t> templateCalls{0};
};

TEST_F(ProjectDialogsGlTest, theRootMakesEachDialogUnderItsKey) {
  EXPECT_EQ(BaseUI::getElementByName("projectTemplateDialog"), ui->projectTemplateDialog.get());
  EXPECT_EQ(BaseUI::getElementByName("saveProjectDialog"), ui->saveProjectDialog.get());
  EXPECT_EQ(BaseUI::getElementByName("saveShaderDialog"), ui->saveShaderDialog.get());
  // Both are save dialogs, so this guards against the two keys leading to one shared object.
  EXPECT_NE(ui->saveShaderDialog, ui->saveProjectDialog);
  EXPECT_EQ(BaseUI::getElementByName("publishDialog"), ui->publishDialog.get());
  EXPECT_EQ(BaseUI::getElementByName("recoverFromCrashDialog"), ui->recoverFromCrashDialog.get());
  EXPECT_EQ(BaseUI::getElementByName("mergeConflictDialog"), ui->mergeConflictDialog.get());
}

TEST_F(ProjectDialogsGlTest, templatesAndThumbnailsComeFromTheServiceAndPicturesShow) {
  // The raw string stops just after the quote that opens the address, and the second one closes
  // it, so the base address lands inside the JSON string.
  templatesBody = R"([{"id":"srv","name":"Server Game","view_source":1,"thumbnailUrl":")" + server.baseUrl() +
                  R"(/t/srv.png"}])";
  // Long enough that two frames of a sanitizer build on a loaded machine
  // still come before the reply.
  templateDelays = {2000};
  ProjectTemplateDialog& dialog = *ui->projectTemplateDialog;
  dialog.show();
  frames(2);
  EXPECT_TRUE(dialog.isLoading());
  // While the list is loading there is nothing settled to choose from, so OK has to stay disabled.
  EXPECT_FALSE(tracker.findTarget("OK", 0, false, false).enabled);
  ASSERT_TRUE(framesUntil([&] { return !dialog.isLoading(); }));
  // Seven built-in templates and the one from the service, which is appended and so comes last.
  ASSERT_EQ(dialog.getTemplates().size(), 8u);
  EXPECT_EQ(dialog.getTemplates().back().name, "Server Game");
  // Built-in thumbnails are also resolved against the service address in use, which is why they
  // reach the local server in this test.
  EXPECT_EQ(dialog.getTemplates()[0].thumbnailUrl, server.baseUrl() + "/editor/data/6/0/pic.jpg");
  EXPECT_EQ(dialog.getTemplates()[6].thumbnailUrl, server.baseUrl() + "/files/terrainProjectPic.jpeg");
  // The image entry can be missing at first, and its texture name stays empty until the picture
  // has been loaded.
  ASSERT_TRUE(framesUntil([&] {
    const ThumbnailGrid::ImageData* image = dialog.getGrid().imageData("empty");
    return image && !image->textureName.empty();
  }));
  // Many frames have drawn the cell by now, yet the picture must have been asked for once, not
  // once per frame.
  EXPECT_EQ(requestsFor("/editor/data/6/0/pic.jpg"), 1u);
  // The picture fades in over the clock's time, not over frames.
  ASSERT_TRUE(framesUntil([&] {
    const FadeHelper& fade = dialog.getGrid().getFade();
    return fade.isTracked("empty") && fade.isFadeComplete("empty");
  }));
  const auto cell = tracker.findTarget("Thumb0", 0, false, false);
  ASSERT_TRUE(cell.found && cell.visible);
  // Read after the fade has finished, as a half-faded picture would still mix with what lies
  // behind it. Pure red is 1, 0, 0; the limits of 0.8 and 0.2 leave some room for blending.
  const Ogre::ColourValue colour = pixel(cell.center.x, cell.center.y);
  EXPECT_GT(colour.r, 0.8f);
  EXPECT_LT(colour.g, 0.2f);

  int chosen = 0;
  dialog.setOnTemplateSelected([&](const ProjectTemplate& picked) {
    EXPECT_EQ(picked.id, "srv");
    ++chosen;
  });
  clickLabel("Server Game");
  clickLabel("OK");
  EXPECT_TRUE(framesUntil([&] { return chosen > 0; })) << "OK";
  EXPECT_EQ(chosen, 1);
  EXPECT_TRUE(dialog.isOpening()) << "open until the shell answers";
}

TEST_F(ProjectDialogsGlTest, onlyTheLatestShowsReplyIsListed) {
  templatesBody = R"([{"id":"srv","name":"Server Game","view_source":1}])";
  // The first request is answered last.
  templateDelays = {800, 0};
  ProjectTemplateDialog& dialog = *ui->projectTemplateDialog;
  dialog.show();
  // The second show starts a new request while the first is still held back, so its reply arrives
  // first and ends the loading.
  dialog.show();
  ASSERT_TRUE(framesUntil([&] { return !dialog.isLoading(); }));
  // Past the first reply, which comes last.
  ASSERT_TRUE(framesUntil([&] { return !engine->getHttpClient()->hasActiveRequests(); }));
  EXPECT_EQ(requestsFor("/api/templates.php"), 2u);
  const auto& listed = dialog.getTemplates();
  EXPECT_EQ(std::count_if(listed.begin(), listed.end(), [](const ProjectTemplate& entry) { return entry.id == "srv"; }),
            1);
  // Seven built-ins and one entry from the service; taking the late reply as well would make nine.
  EXPECT_EQ(listed.size(), 8u);
  // One log line shows that the late reply was dropped, not merely that it led to an equal list.
  EXPECT_EQ(logged("Added 1 server templates"), 1u);
}

TEST_F(ProjectDialogsGlTest, aDialogGoneBeforeItsReplyIgnoresIt) {
  templatesBody = R"([{"id":"srv","name":"Server Game","view_source":1}])";
  templateDelays = {300};
  auto dialog = std::make_unique<ProjectTemplateDialog>("lateTemplates");
  dialog->show();
  // Destroys the dialog while its request is still pending, as the reply is held for 300 ms.
  dialog.reset();
  // Proves that the request really went out; otherwise the zero below could simply mean that
  // nothing was asked.
  ASSERT_TRUE(framesUntil([&] { return server.requestCount() > 0; }));
  // Until the reply has come and been handed over.
  ASSERT_TRUE(framesUntil([&] { return !engine->getHttpClient()->hasActiveRequests(); }));
  EXPECT_EQ(logged("Templates response received"), 0u);
}

TEST_F(ProjectDialogsGlTest, twentyShowsLeaveOnePlaceholderTexture) {
  ProjectTemplateDialog& dialog = *ui->projectTemplateDialog;
  const std::string placeholder = dialog.getGrid().getPlaceholderTextureName();
  ASSERT_FALSE(placeholder.empty());
  // Counts matching textures across the whole texture manager, including those of other grids.
  // That is why the result is compared with an earlier count and not with one.
  const auto placeholders = [] {
    int count = 0;
    auto iterator = Ogre::TextureManager::getSingleton().getResourceIterator();
    while (iterator.hasMoreElements()) {
      count += iterator.getNext()->getName().find("Placeholder") != std::string::npos;
    }
    return count;
  };
  const int before = placeholders();
  for (int i = 0; i < 20; ++i) {
    dialog.show();
    // A frame between the showings lets each of them be drawn before the next replaces it.
    frames(1);
  }
  ASSERT_TRUE(framesUntil([&] { return !dialog.isLoading(); }));
  EXPECT_EQ(placeholders(), before);
  EXPECT_EQ(dialog.getGrid().getPlaceholderTextureName(), placeholder);
  // The name alone could outlive its texture, so the texture itself is looked up too.
  EXPECT_TRUE(Ogre::TextureManager::getSingleton().getByName(placeholder, Ogre::RGN_DEFAULT));
  EXPECT_EQ(logged("failed to create the placeholder"), 0u);
}

TEST_F(ProjectDialogsGlTest, theTemplateWindowIsSizedFromTheRenderWindow) {
  ProjectTemplateDialog& dialog = *ui->projectTemplateDialog;
  dialog.show();
  frames(3);
  // ImGui keeps a window's object under its name from frame to frame, so this pointer still serves
  // after the resize below.
  ImGuiWindow* window = ImGui::FindWindowByName(kTemplatesTitle);
  ASSERT_NE(window, nullptr);
  // ImGui keeps windows on whole pixels: 374.4 high at y 172.8 becomes 374 at 172.
  EXPECT_NEAR(window->Size.x, 384.0f, 0.01f);
  EXPECT_NEAR(window->Size.y, 374.4f, 0.5f);
  EXPECT_NEAR(window->Pos.x, 448.0f, 0.01f);
  EXPECT_NEAR(window->Pos.y, 172.8f, 0.9f);

  engine->mobile = true;
  resizeWindow(720, 1280);
  frames(3);
  ASSERT_EQ(engine->getWindow()->getWidth(), 720u);
  ASSERT_EQ(engine->getWindow()->getHeight(), 1280u);
  // The mobile layout takes the full width and 0.6 of the height: 1280 * 0.6 = 768, which leaves
  // (1280 - 768) / 2 = 256 above it.
  EXPECT_NEAR(window->Size.x, 720.0f, 0.01f);
  EXPECT_NEAR(window->Size.y, 768.0f, 0.01f);
  EXPECT_NEAR(window->Pos.x, 0.0f, 0.01f);
  EXPECT_NEAR(window->Pos.y, 256.0f, 0.01f);
  engine->mobile = false;
  resizeWindow(1280, 720);
}

TEST_F(ProjectDialogsGlTest, choosingTheCloudSignedOutSignsInOverTheSaveDialogWhichComesBackWithServer) {
  SaveProjectDialog& dialog = *ui->saveProjectDialog;
  dialog.show("My Game", SaveProjectDialog::Target::Server, "Save Project As", true, "Save", "Project name");
  frames(3);
  ASSERT_EQ(topModalName(), dialog.popupId());
  // The cloud was asked for, but nobody is signed in, so the dialog falls back to Local.
  ASSERT_EQ(dialog.getTarget(), SaveProjectDialog::Target::Local);
  clickLabel("Server");
  ASSERT_EQ(dialog.getTarget(), SaveProjectDialog::Target::Local) << "not before the sign-in";
  // The saved session is tried first.
  ASSERT_TRUE(framesUntil([] { return topModalName() == "Login to Zorvane3D"; }));
  // Watches several frames in a row, since two modals competing for the top could pass a single
  // check and swap places in the next frame.
  for (int i = 0; i < 10; ++i) {
    frames(1);
    EXPECT_EQ(topModalName(), "Login to Zorvane3D") << "frame " << i;
    EXPECT_TRUE(dialog.isShowing());
  }
  EXPECT_EQ(dialog.getName(), "My Game");

  // Sign in through the dialog, at the stand-in.
  std::vector<ImVec2> fields;
  std::vector<ImGuiID> ids;
  // The input fields are found by type in the recorded tree of the login window, and the centre of
  // each is worked out from its left, top, right and bottom bounds.
  const std::vector<ZrvUiComponent> tree = tracker.buildTree("Login to Zorvane3D", 0, true, -1, false, false);
  ASSERT_FALSE(tree.empty());
  for (const ZrvUiComponent& child : tree.front().children) {
    if (child.type == "input") {
      fields.emplace_back((child.screenBounds[0] + child.screenBounds[2]) / 2,
                          (child.screenBounds[1] + child.screenBounds[3]) / 2);
      ids.push_back(child.id);
    }
  }
  ASSERT_EQ(fields.size(), 2u);
  agentClick(fields[0]);
  // Typed characters go to the active item, so typing has to wait until the click has made this
  // field active.
  ASSERT_TRUE(framesUntil([&] { return ImGui::GetActiveID() == ids[0]; })) << "the name field";
  agentType("alice");
  agentClick(fields[1]);
  ASSERT_TRUE(framesUntil([&] { return ImGui::GetActiveID() == ids[1]; })) << "the password field";
  agentType("pw1");
  clickLabel("Login");
  ASSERT_TRUE(framesUntil([&] { return dialog.getTarget() == SaveProjectDialog::Target::Server; }));
  ASSERT_TRUE(framesUntil([&] { return topModalName() == dialog.popupId(); }));
  EXPECT_TRUE(dialog.isShowing());
  EXPECT_EQ(dialog.getName(), "My Game");
  // The target has already changed, but the recorded check mark follows only when the dialog is
  // drawn again.
  EXPECT_TRUE(framesUntil([this] { return tracker.findTarget("Server", 0, false, false).checked; }));
}

TEST_F(ProjectDialogsGlTest, theCrashQuestionDimsTheDisplay) {
  engine->whiteBackdrop = true;
  frames(2);
  // This point must lie outside the question's window. At 480 x 200 centred on 1280 x 720, that
  // window covers y from 260 to 460, so y = 150 is above it.
  const Ogre::ColourValue before = pixel(700, 150);
  ASSERT_GT(before.r + before.g + before.b, 2.5f);
  ui->recoverFromCrashDialog->show("Castle", 1, [] { return true; }, [] {});
  frames(3);
  const Ogre::ColourValue after = pixel(700, 150);
  // The sum of the channels must fall to 60 percent or less: from a white 3.0 to at most 1.8.
  EXPECT_LE(after.r + after.g + after.b, 0.6f * (before.r + before.g + before.b));
  clickLabel("Don't load");
  Ogre::ColourValue cleared;
  EXPECT_TRUE(framesUntil([&] {
    cleared = pixel(700, 150);
    return cleared.r + cleared.g + cleared.b > 2.5f;
  })) << "the dimming stayed";
  EXPECT_GT(cleared.r + cleared.g + cleared.b, 2.5f);
}

TEST_F(ProjectDialogsGlTest, withPixelRatioTwoTheMergeWindowIsAtLeast840WideAndWrapsThere) {
  setRatio(2.0f);
  std::string longConflict;
  // Adds up to 1190 characters, far more than fits on one line of the window.
  for (int i = 0; i < 60; ++i) longConflict += "Block " + std::to_string(i) + " was moved; ";
  ui->mergeConflictDialog->show({"Alpha was moved", longConflict}, [](XmlMerge::Winner) {});
  frames(3);
  ImGuiWindow* window = ImGui::FindWindowByName("Merge conflict");
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->WasActive);
  // Twice the 420 that the window is at least wide at a pixel ratio of one.
  EXPECT_GE(window->Size.x, 840.0f);
  // The long sentence wraps at 840 from the content's left edge instead of widening the window.
  EXPECT_LE(window->Size.x, 840.0f + 2.0f * ImGui::GetStyle().WindowPadding.x + 1.0f);
}

}  // namespace
