// The open-project dialog on a whole engine under Xvfb at 1920 x 1080, with
// the sign-in dialog over it, on services at a stand-in; pressed through the
// engine's synthetic input at targets read from the UI tree.
#include "engine/engineui/OpenResourceDialog.h"

#include "engine/core/HostEngineFixture.h"
#include "engine/engineui/AuthenticationFlowManager.h"
#include "engine/engineui/Loader.h"
#include "engine/engineui/LoginDialog.h"
#include "engine/engineui/ThumbnailGrid.h"
#include "testing/StubHttpServer.h"
#include "utils/account/AccountTestFixture.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/account/ResourceLoader.h"
#include "engine/input/ZrvInputStep.h"
#include "utils/storage/LocalStorage.h"

#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <OgreTextureManager.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;

namespace {

constexpr const char* kLoginTitle = "Login to Zorvane3D";

// A picture of one flat colour, so that `isRed` or `isBlue` can find it on the screen. Its 16 x 9
// shape matches the 160 x 90 picture area of a grid cell.
std::string pngOf(const Ogre::ColourValue& colour) {
  Ogre::Image image(Ogre::PF_BYTE_RGBA, 16, 9);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 16; ++x) image.setColourAt(colour, x, y, 0);
  }
  return image.encode("png")->getAsString();
}

// Draws both dialogs on each viewport update, as their owner would. The pointers do not own
// anything, and a null one is skipped, which lets the fixture attach the dialogs late and detach
// them before destroying them.
class DialogsHost : public HostEngine {
 public:
  bool oneTimeConfig() override {
    if (!HostEngine::oneTimeConfig()) return false;
    // The tests' positions, sizes and pixel counts rest on this window size.
    setupWindowSize(1920, 1080);
    return true;
  }
  void preViewportUpdate(const Ogre::RenderTargetViewportEvent& event) override {
    HostEngine::preViewportUpdate(event);
    if (open) open->draw(event);
    if (login) login->draw(event);
  }
  OpenResourceDialog* open = nullptr;
  LoginDialog* login = nullptr;
};

// The arguments of one call to the resource receiver, kept in order so that tests can check both
// what arrived and how often.
struct Loaded {
  std::string content, id, name, metadata;
};

// Connects real account, loader and sign-in objects to a local HTTP stub, so a click travels
// through the dialog, a request and its reply to `loaded`. Tests set the replies first, then show
// the dialog and wait in frames for the result.
class OpenResourceDialogGlTest : public HostEngineTestOf<DialogsHost> {
 protected:
  void SetUp() override {
    HostEngineTestOf::SetUp();
    // A fatal failure in the base set-up returns from that function only, so without this check
    // the lines below could use an engine that never started.
    if (HasFatalFailure()) return;
    server.setHandler([this](const StubRequest& request) {
      std::lock_guard<std::mutex> lock(replyMutex);
      // `rfind` with position 0 is a starts-with test: a list request gets the list reply and any
      // other the resource reply. The lock is there because tests change the replies while the
      // server may be answering.
      return request.body.rfind("action=list", 0) == 0 ? listReply : resourceReply;
    });
    account.init(engine->getHttpClient());
    loader.init(engine->getHttpClient());
    login = std::make_unique<LoginDialog>("loginDialog", account, flow);
    login->init();
    // The flow knows no dialog of its own and asks for one through this callback. Success runs the
    // action that was waiting for the sign-in, and a cancel is reported back to the flow.
    flow.setShowLoginDialogCallback([this](AuthenticationFlowManager::Action onSignedIn) {
      login->setOnLoginSuccess(std::move(onSignedIn));
      login->setOnLoginCancelled([this] { flow.notifyLoginCancelled(); });
      login->show();
    });
    dialog = std::make_unique<OpenResourceDialog>("openResourceDialog", loader, account, flow);
    dialog->init();
    dialog->setOnResourceLoaded([this](const std::string& content, const std::string& id, const std::string& name,
                                       const std::string& metadata) {
      loaded.push_back({content, id, name, metadata});
    });
    engine->open = dialog.get();
    engine->login = login.get();
  }
  void TearDown() override {
    // Late requests get no handler: it reads members that go before the server.
    server.setHandler(nullptr);
    // The engine is missing when the set-up failed. Otherwise the pointers are cleared before the
    // dialogs go, so no later frame draws a destroyed one.
    if (engine) {
      engine->open = nullptr;
      engine->login = nullptr;
    }
    // The host releases its dialogs, with their textures, before OGRE's root goes.
    dialog.reset();
    login.reset();
    // The services let go of the engine's HTTP client before the base tears the engine down.
    account.init(nullptr);
    loader.init(nullptr);
    HostEngineTestOf::TearDown();
  }

  void answerList(int status, const std::string& body) {
    std::lock_guard<std::mutex> lock(replyMutex);
    listReply = StubReply::text(status, body);
  }
  // The delay holds a download open long enough for a test to look at the dialog while it runs.
  void answerResource(int status, const std::string& body, std::chrono::milliseconds delay = 0ms) {
    std::lock_guard<std::mutex> lock(replyMutex);
    resourceReply = StubReply::text(status, body);
    resourceReply.delay = delay;
  }
  void signIn() {
    signInThroughBrowser(account, "tok", "alice");
  }
  // Counts the requests whose body starts with `action`; each comparison adds 0 or 1. It shows
  // that something was asked exactly once, or not at all.
  std::size_t requests(const std::string& action) {
    std::size_t count = 0;
    for (const StubRequest& request : server.requests()) count += request.body.rfind(action, 0) == 0;
    return count;
  }
  ZrvImguiUiTracker::UiTarget target(const std::string& label) { return tracker.findTarget(label, 0, false, false); }
  // Two clicks that ImGui counts as a double click however slowly a busy
  // machine plays them.
  void doubleClick(ImVec2 at) {
    ImGuiIO& io = ImGui::GetIO();
    const float usual = io.MouseDoubleClickTime;
    io.MouseDoubleClickTime = 10.0f;
    ZrvInputStep move{0, static_cast<int>(at.x), static_cast<int>(at.y)};
    move.seconds = 0.05f;
    ZrvInputStep down{1};
    ZrvInputStep up{2};
    ZrvInputStep wait{6};
    wait.seconds = 0.05f;
    std::string error;
    // EXPECT rather than ASSERT, so that a failure still reaches the line that restores ImGui's
    // double-click time.
    EXPECT_TRUE(engine->queueSyntheticSequence({move, down, wait, up, wait, down, wait, up, wait}, error)) << error;
    playQueued();
    io.MouseDoubleClickTime = usual;
  }
  // A signed-in user's dialog showing one server project "Demo".
  void openWithDemo() {
    answerList(200, R"([{"id":"a1","name":"Demo"}])");
    signIn();
    dialog->show("project");
    frames(2);
    ASSERT_TRUE(framesUntil([&] { return !dialog->isLoadingList(); }));
    ASSERT_TRUE(framesUntil([&] { return target("Demo").found; }));
  }
  ImGuiWindow* window(const char* title) { return ImGui::FindWindowByName(title); }
  ImGuiWindow* topModal() { return ImGui::GetTopMostPopupModal(); }
  // Counts matching pixels inside the dialog's own rectangle: x from 480 to 1440 and y from 180 to
  // 900, which is 960 x 720 in the centre of the window. Each call copies the whole window back
  // and tests 691,200 pixels.
  int pixels(const std::function<bool(const Ogre::ColourValue&)>& match) {
    Ogre::RenderWindow& render = *engine->getWindow();
    Ogre::Image image(Ogre::PF_BYTE_RGBA, render.getWidth(), render.getHeight());
    render.copyContentsToMemory(Ogre::Box(0, 0, render.getWidth(), render.getHeight()), image.getPixelBox());
    int count = 0;
    for (std::size_t y = 180; y < 900; ++y) {
      for (std::size_t x = 480; x < 1440; ++x) count += match(image.getColourAt(x, y, 0));
    }
    return count;
  }
  // The limits leave room for blending, but a picture that is still faint over the background does
  // not count yet.
  static bool isRed(const Ogre::ColourValue& c) { return c.r > 0.8f && c.g < 0.3f && c.b < 0.3f; }
  static bool isBlue(const Ogre::ColourValue& c) { return c.b > 0.8f && c.r < 0.3f && c.g < 0.3f; }
  // Writes over an existing folder's files, so a second call with the same name changes that
  // project's picture. An empty `picture` leaves an empty thumbnail file.
  void localProject(const std::string& folder, const std::string& picture) {
    const auto path = std::filesystem::path(LocalStorage::getProjectsPath()) / folder;
    std::filesystem::create_directories(path);
    std::ofstream(path / "src.xml") << "<game/>";
    std::ofstream(path / "thumbnail.jpg", std::ios::binary) << picture;
  }

  // The order of these members matters: `service` reads the server's address as it is built, and
  // `loader` and `flow` take a reference to `account`, which has to exist before them and outlive
  // them.
  StubHttpServer server;
  ServiceAt service{server.baseUrl()};
  std::mutex replyMutex;
  StubReply listReply = StubReply::text(200, "[]");
  StubReply resourceReply = StubReply::text(404, "");
  AuthenticationManager account;
  ResourceLoader loader{account};
  AuthenticationFlowManager flow{account};
  std::unique_ptr<LoginDialog> login;
  std::unique_ptr<OpenResourceDialog> dialog;
  std::vector<Loaded> loaded;
};

}  // namespace

// The expected numbers follow from the layout in `draw`: 5 cells of 180 plus 60 make 960, and 4
// rows of 135 plus 180 make 720. Centring then gives (1920 - 960) / 2 = 480 and (1080 - 720) / 2 =
// 180.
TEST_F(OpenResourceDialogGlTest, atFullHdTheDialogIsCentredWithAFiveColumnGrid) {
  openWithDemo();
  frames(2);
  ImGuiWindow* shown = window("Open Project");
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->Active);
  EXPECT_EQ(shown->Pos.x, 480);
  EXPECT_EQ(shown->Pos.y, 180);
  EXPECT_EQ(shown->Size.x, 960);
  EXPECT_EQ(shown->Size.y, 720);
  ImGuiWindow* grid = nullptr;
  for (ImGuiWindow* each : ImGui::GetCurrentContext()->Windows) {
    // ImGui builds a child window's name from its parent's name, its own label and an id, so the
    // grid is found by part of its name.
    if (each->ParentWindow == shown && std::string(each->Name).find("##projectsGrid") != std::string::npos) grid = each;
  }
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->Size.x, 920);
  EXPECT_EQ(dialog->getThumbnailGrid()->getColumns(), 5);
}

TEST_F(OpenResourceDialogGlTest, selectionModeOffersNoLocalTabReportsTheNameAndItsClosingsCallNothing) {
  answerList(200, R"([{"id":"a1","name":"Demo"}])");
  signIn();
  // A local project exists, so the missing Local tab below is due to selection mode and not to an
  // empty list.
  localProject("Mine", pngOf(Ogre::ColourValue::Red));
  std::vector<std::string> chosen;
  // Select comes last because `chosen` is kept across the rounds: it has to be still empty after
  // Cancel and Escape, and then hold one name.
  for (const std::string how : {"Cancel", "Escape", "Select"}) {
    SCOPED_TRACE(how);
    dialog->showForSelection("plugin", [&](const std::string& name) { chosen.push_back(name); });
    frames(2);
    ASSERT_TRUE(framesUntil([&] { return target("Demo").found; }));
    ASSERT_NE(window("Open Plugin"), nullptr);
    EXPECT_TRUE(window("Open Plugin")->Active) << "titled for plugins";
    EXPECT_FALSE(target("Local").found);
    EXPECT_TRUE(target("Server").found);
    EXPECT_FALSE(target("Open").found);
    EXPECT_FALSE(target("Select").enabled) << "nothing selected yet";
    agentClick(target("Demo").center);
    EXPECT_TRUE(framesUntil([&] { return target("Select").enabled; })) << "Demo";
    if (how == "Escape") {
      std::string error;
      ASSERT_TRUE(engine->queueSyntheticKeys({"Esc"}, 0.05f, error)) << error;
      playQueued();
    } else {
      agentClick(target(how).center);
    }
    EXPECT_TRUE(framesUntil([&] { return !dialog->isShown(); })) << how;
    EXPECT_EQ(chosen, how == "Select" ? std::vector<std::string>{"Demo"} : std::vector<std::string>{});
  }
  EXPECT_TRUE(loaded.empty());
  // Selecting hands over a name from the list already fetched, so no project is downloaded.
  EXPECT_EQ(requests("action=getResource"), 0u);
}

TEST_F(OpenResourceDialogGlTest, openIsEnabledOnlyWithASelectionAndNoDownloadRunning) {
  // The reply waits 1.5 seconds, which gives the test time to see the disabled button and click it
  // while the download runs.
  answerResource(200, "{\"id\":\"a1\"}\n<?xml version=\"1.0\"?><game/>", 1500ms);
  openWithDemo();
  ASSERT_TRUE(target("Open").found);
  EXPECT_FALSE(target("Open").enabled);
  agentClick(target("Demo").center);
  EXPECT_TRUE(framesUntil([&] { return target("Open").enabled; })) << "Demo";
  agentClick(target("Open").center);
  ASSERT_TRUE(framesUntil([&] { return dialog->isOpening(); })) << "Open";
  EXPECT_FALSE(target("Open").enabled) << "while the download runs";
  // A click on the disabled button has to change nothing; the count of one request below proves
  // it.
  agentClick(target("Open").center);
  ASSERT_TRUE(framesUntil([&] { return !loaded.empty(); }));
  EXPECT_EQ(requests("action=getResource"), 1u);
}

TEST_F(OpenResourceDialogGlTest, aDoubleClickOnAServerCellOpensItOnceAndLeavesTheOverlayShown) {
  // The first line of the body comes out as the metadata and the rest as the document, as the
  // checks below show.
  answerResource(200, "{\"id\":\"a1\",\"type\":\"project\"}\n<?xml version=\"1.0\"?><game/>", 300ms);
  openWithDemo();
  doubleClick(target("Demo").center);
  ASSERT_TRUE(framesUntil([&] { return !loaded.empty(); }));
  // Ten more frames give a second open, started by the second report of the double click, time to
  // show up in the counts.
  frames(10);
  EXPECT_EQ(requests("action=getResource"), 1u);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].content, "<?xml version=\"1.0\"?><game/>");
  EXPECT_EQ(loaded[0].id, "a1");
  EXPECT_EQ(loaded[0].name, "Demo");
  EXPECT_EQ(loaded[0].metadata, R"({"id":"a1","type":"project"})");
  EXPECT_FALSE(dialog->isShown());
  ASSERT_TRUE(engine->getLoader());
  EXPECT_TRUE(engine->getLoader()->isVisible()) << "the receiver hides it when its load ends";
  // The test stands in for the receiver here and hides the overlay that the dialog left up.
  engine->showLoader(false);
}

TEST_F(OpenResourceDialogGlTest, aRefusedListPutsTheSignInOnTopWhileThisDialogWaitsAndComesBack) {
  // The account is signed in on this side while the service answers 401, so the dialog does fetch
  // the list and learns of the refusal from the reply.
  answerList(401, "no");
  signIn();
  dialog->show("project");
  ASSERT_TRUE(
      framesUntil([&] { return login->isShown() && topModal() && topModal()->Name == std::string(kLoginTitle); }));
  // The user clicks into the sign-in's user name field.
  frames(2);
  const auto tree = tracker.buildTree(kLoginTitle, 0, true, -1, false, false);
  ASSERT_FALSE(tree.empty());
  const auto input = std::find_if(tree.front().children.begin(), tree.front().children.end(),
                                  [](const ZrvUiComponent& child) { return child.type == "input"; });
  ASSERT_NE(input, tree.front().children.end());
  const ImGuiID field = input->id;
  agentClick(ImVec2((input->screenBounds[0] + input->screenBounds[2]) / 2,
                    (input->screenBounds[1] + input->screenBounds[3]) / 2));
  ASSERT_TRUE(framesUntil([&] { return ImGui::GetCurrentContext()->ActiveId == field; })) << "the user name field";
  // Two modals fighting over the popup level would swap from one frame to the next, so a single
  // look could miss it. The focus checks cover the waiting dialog's search field, which must not
  // take the keyboard from the field in use.
  for (int i = 0; i < 10; ++i) {
    frames(1);
    ASSERT_NE(topModal(), nullptr);
    EXPECT_STREQ(topModal()->Name, kLoginTitle) << "frame " << i;
    EXPECT_EQ(ImGui::GetCurrentContext()->NavWindow, topModal()) << "the sign-in keeps the focus";
    EXPECT_EQ(ImGui::GetCurrentContext()->ActiveId, field) << "and its field";
    EXPECT_TRUE(dialog->isShown());
  }
  EXPECT_EQ(requests("action=list"), 1u) << "no retry until a sign-in";
  // With the sign-in gone, the next draws find no modal up and the dialog opens again by itself.
  // It does so without asking for the list a second time.
  login->hide();
  ASSERT_TRUE(framesUntil([&] { return topModal() && std::string(topModal()->Name) == "Open Project"; }));
  EXPECT_TRUE(dialog->isShown());
  EXPECT_EQ(requests("action=list"), 1u);
}

TEST_F(OpenResourceDialogGlTest, localPicturesShowAndASecondScanShowsAChangedOne) {
  localProject("Painted", pngOf(Ogre::ColourValue::Red));
  dialog->show("project");
  frames(2);
  ASSERT_EQ(dialog->getActiveTab(), 1) << "signed out: the Local tab";
  ASSERT_TRUE(framesUntil([&] { return target("Painted").found; }));
  // The lambda builds its text only if the assertion fails. A picture that fills its 160 x 90 area
  // covers 14,400 pixels, so 5000 is about a third of it.
  ASSERT_TRUE(framesUntil([&] { return pixels(isRed) > 5000; })) << "the picture fades in: " << [&] {
    const ThumbnailGrid::ImageData* image = dialog->getThumbnailGrid()->imageData("Painted");
    return image ? image->textureName + (image->failed ? " failed" : "") : std::string("no entry");
  }() << " red " << pixels(isRed);
  // The file changes while the dialog still holds a texture of the old picture. Folder and id stay
  // the same, so only the release on closing and the new scan can bring the blue one up.
  localProject("Painted", pngOf(Ogre::ColourValue::Blue));
  dialog->hide();
  frames(2);
  // A texture is named by the grid's prefix followed by the project's id, which for a local
  // project is its folder name.
  const std::string prefix = dialog->getThumbnailGrid()->getTexturePrefix();
  EXPECT_FALSE(Ogre::TextureManager::getSingleton().getByName(prefix + "Painted", Ogre::RGN_DEFAULT))
      << "closing releases the local pictures";
  dialog->show("project");
  frames(2);
  ASSERT_TRUE(framesUntil([&] { return pixels(isBlue) > 5000; }));
  // Blue alone is not enough: any red left would mean that the old picture is still drawn
  // somewhere in the dialog.
  EXPECT_EQ(pixels(isRed), 0);
}

TEST_F(OpenResourceDialogGlTest, theServerTabsLoginOpensTheSignInOverThisDialogAndACancelBringsItBack) {
  // Selection mode starts on the Server tab even when signed out, which brings up the placeholder
  // with its Login button.
  dialog->showForSelection("project", [](const std::string&) {});
  frames(2);
  ASSERT_TRUE(framesUntil([&] { return target("Login").found; }));
  agentClick(target("Login").center);
  ASSERT_TRUE(framesUntil([&] { return login->isShown(); }));
  for (int i = 0; i < 10; ++i) {
    frames(1);
    ASSERT_NE(topModal(), nullptr);
    EXPECT_STREQ(topModal()->Name, kLoginTitle) << "frame " << i;
    EXPECT_TRUE(dialog->isShown());
  }
  login->hide();
  ASSERT_TRUE(framesUntil([&] { return topModal() && std::string(topModal()->Name) == "Open Project"; }));
  // Nobody signed in, so neither the showing nor the cancelled sign-in may ask for the list.
  EXPECT_EQ(requests("action=list"), 0u);
}

// The search has the keyboard as the dialog opens: typed at once it
// filters, a search that leaves one project selects it, and Enter opens it.
TEST_F(OpenResourceDialogGlTest, aSearchTypedAtOnceSelectsTheOneProjectItLeavesAndEnterOpensIt) {
  struct Case {
    const char* tab;
    std::function<void()> prepare;
    // What the receiver gets as the project's id.
    const char* id;
  };
  // The Local case has to come first: `show` picks the tab by whether the user is signed in, and
  // the sign-in made by the Server case lasts for the rest of the test. A local open reports an
  // empty id.
  const std::vector<Case> cases{
      {"Local",
       [&] {
         localProject("TrialWeb", "");
         localProject("Trailer", "");
       },
       ""},
      {"Server",
       [&] {
         answerList(200, R"([{"id":"a1","name":"TrialWeb"},{"id":"a2","name":"Trailer"}])");
         answerResource(200, "{\"id\":\"a1\"}\n<?xml version=\"1.0\"?><game/>");
         signIn();
       },
       "a1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    loaded.clear();
    c.prepare();
    dialog->show("project");
    std::string error;
    // No click comes before the typing, so the text arrives only if the field took the keyboard by
    // itself. "Tr" matches both names.
    ASSERT_TRUE(engine->queueSyntheticText("Tr", false, error)) << error;
    playQueued();
    ASSERT_TRUE(framesUntil([&] { return target("TrialWeb").found && target("Trailer").found; }));
    EXPECT_FALSE(target("Open").enabled) << "two projects match";
    // Appended to the "Tr" already there, this makes "TrialWeb", so the field must also have kept
    // the keyboard in between.
    ASSERT_TRUE(engine->queueSyntheticText("ialWeb", false, error)) << error;
    playQueued();
    ASSERT_TRUE(framesUntil([&] { return target("Open").enabled; })) << "the one match is not selected";
    // No cell has been clicked: Enter works because the single match was selected and that enabled
    // the Open button.
    ASSERT_TRUE(engine->queueSyntheticKeys({"Enter"}, 0.05f, error)) << error;
    playQueued();
    ASSERT_TRUE(framesUntil([&] { return !loaded.empty(); })) << "Enter opened nothing";
    EXPECT_EQ(loaded.front().name, "TrialWeb");
    EXPECT_EQ(loaded.front().id, c.id);
    EXPECT_FALSE(dialog->isShown());
    // The overlay a server open leaves is the receiver's to hide.
    engine->showLoader(false);
  }
}
