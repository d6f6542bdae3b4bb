// The sign-in dialog on a whole engine under Xvfb, on an account service at
// a stand-in, pressed and typed into through the engine's synthetic input at
// targets read from the UI tree, as outside agents and users do.
#include "engine/engineui/LoginDialog.h"

#include "engine/core/HostEngineFixture.h"
#include "engine/engineui/AuthenticationFlowManager.h"
#include "engine/engineui/DrawnTextTestSupport.h"
#include "engine/engineui/VirtualKeyboard.h"
#include "testing/GlTestWindow.h"
#include "testing/StubHttpServer.h"
#include "utils/account/AccountTestFixture.h"
#include "utils/account/SignInTestSupport.h"
#include "utils/desktop/IClip.h"
#include "utils/net/MyHttpClient.h"

#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreTextureManager.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;

namespace {

// Has to match the dialog's own title, because the popup's ImGui window is found by this name.
constexpr const char* kTitle = "Login to Zorvane3D";
// The part up to the colon is the prefix the dialog gives its completion for a password login; the
// rest comes from the account service for a 401 reply.
constexpr const char* kRefused = "Login failed: Invalid username or password";

// A host at 1920 x 1080 that draws its own UI, then the sign-in dialog.
class DialogHostEngine : public FullHdHostEngine {
 public:
  void preViewportUpdate(const Ogre::RenderTargetViewportEvent& event) override {
    FullHdHostEngine::preViewportUpdate(event);
    // Drawn after the host's UI, so a modal that the host opens in the same frame has already been
    // begun.
    if (dialog) dialog->draw(event);
  }

  // Not owned. The tests set it to null before they destroy the dialog, since every frame draws
  // through it.
  LoginDialog* dialog = nullptr;
};

class LoginDialogGlTest : public HostEngineTestOf<DialogHostEngine> {
 protected:
  void SetUp() override {
    HostEngineTestOf::SetUp();
    // A failed ASSERT in the base only leaves the base's function, so without this check the lines
    // below would use an engine that may not exist.
    if (HasFatalFailure()) return;
    // The engine's client, which its frame step pumps.
    account.init(engine->getHttpClient());
    // Records the address and reports success in place of starting a browser; the tests then play
    // the browser's part themselves.
    account.setBrowserOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    dialog = std::make_unique<LoginDialog>("loginDialog", account, flow);
    dialog->init();
    dialog->setOnLoginSuccess([this] { ++successes; });
    dialog->setOnLoginCancelled([this] { ++cancels; });
    // Attached last, once the inputs and both callbacks are in place, so no frame draws a
    // half-prepared dialog.
    engine->dialog = dialog.get();
  }
  void TearDown() override {
    // The engine may be null after a failed set-up. Otherwise it lets go of the dialog before the
    // dialog is destroyed.
    if (engine) engine->dialog = nullptr;
    // The host releases the dialog before OGRE's root goes.
    dialog.reset();
    // The HTTP client is the engine's, so the account drops it before the base fixture takes the
    // engine down.
    account.init(nullptr);
    HostEngineTestOf::TearDown();
  }

  // Browser results arrive between two draws, as in the engine's loop
  // (network replies come with the engine's frame step).
  void stepServices() override { account.update(); }
  void press(const std::string& key) {
    std::string error;
    ASSERT_TRUE(engine->queueSyntheticKeys({key}, 0.05f, error)) << error;
    playQueued();
  }
  ZrvImguiUiTracker::UiTarget target(const std::string& label) { return tracker.findTarget(label, 0, false, false); }
  void clickTarget(const std::string& label) {
    // The dialog fits its height to what it drew the frame before: a
    // message that came or went moves the controls for a frame or two.
    ImVec2 centre;
    ASSERT_TRUE(settledAt(label, centre)) << label;
    agentClick(centre);
  }
  // The dialog's window and its widgets, as outside agents read them.
  ZrvUiComponent dialogTree() {
    const auto tree = tracker.buildTree(kTitle, 0, true, -1, false, false);
    // A dialog missing from the tree comes back as an empty component, which spares callers a
    // check of their own.
    return tree.empty() ? ZrvUiComponent{} : tree.front();
  }
  // The dialog's two fields from the tree: user name, then password.
  std::vector<ZrvUiComponent> fields() {
    std::vector<ZrvUiComponent> inputs;
    for (const ZrvUiComponent& child : dialogTree().children) {
      // Only direct children are searched, and they are expected in drawing order; `typeInto` uses
      // the resulting index, 0 for the user name and 1 for the password.
      if (child.type == "input") inputs.push_back(child);
    }
    return inputs;
  }
  static ImVec2 centreOf(const ZrvUiComponent& node) {
    return ImVec2((node.screenBounds[0] + node.screenBounds[2]) / 2, (node.screenBounds[1] + node.screenBounds[3]) / 2);
  }
  void typeInto(int field, const std::string& text) {
    const auto inputs = fields();
    ASSERT_EQ(inputs.size(), 2u);
    agentClick(centreOf(inputs[field]));
    // An empty text makes this a plain click, which some tests use just to move the focus.
    if (text.empty()) return;
    const ImGuiID clicked = inputs[field].id;
    // Typing waits until the clicked field is the active item, or the first characters could go to
    // another field or to none.
    ASSERT_TRUE(framesUntil([clicked] { return ImGui::GetActiveID() == clicked; })) << "field " << field;
    agentType(text);
  }
  void openDialog() {
    dialog->show();
    // `show` only asks for the popup; it takes some drawn frames until it is open and listed in
    // the tree.
    frames(3);
    ASSERT_TRUE(dialogTree().visible);
  }
  bool popupUp() {
    // Asks for the topmost modal, so a dialog that is open underneath another one does not count.
    ImGuiWindow* top = ImGui::GetTopMostPopupModal();
    return top && std::string(top->Name) == kTitle;
  }
  std::size_t logged(const std::string& fragment) {
    const auto lines = log.recorder().lines();
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(fragment) != std::string::npos;
    }));
  }
  // The window's pixels now.
  Ogre::Image snapshot() {
    Ogre::RenderWindow& window = *engine->getWindow();
    Ogre::Image image(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
    window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), image.getPixelBox());
    return image;
  }
  // Pixels inside the dialog's window that `match` accepts.
  int countPixels(const std::function<bool(const Ogre::ColourValue&)>& match) {
    const auto bounds = dialogTree().screenBounds;
    const Ogre::Image image = snapshot();
    int count = 0;
    // The window's bounds are floats and may reach past the screen. They are raised to 0 before
    // the cast, as a negative value has no unsigned counterpart, and the loops stop at the image's
    // edge.
    for (auto y = static_cast<std::size_t>(std::max(0.0f, bounds[1])); y < bounds[3] && y < image.getHeight(); ++y) {
      for (auto x = static_cast<std::size_t>(std::max(0.0f, bounds[0])); x < bounds[2] && x < image.getWidth();
           ++x) {
        if (match(image.getColourAt(x, y, 0))) ++count;
      }
    }
    return count;
  }
  // The characters the dialog's window drew last frame (spaces left out).
  std::string drawnText() {
    ImGuiWindow* window = ImGui::FindWindowByName(kTitle);
    // ImGui keeps a window's record after it stops being drawn, so WasActive tells whether its
    // last text is from the previous frame.
    if (!window || !window->WasActive) return "";
    return Testing::drawnText(window);
  }
  static std::string withoutSpaces(std::string text) {
    // Brings an expected text into the form of `drawnText`, as in "Loginfailed:" for "Login
    // failed:".
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
  }
  // The status line's red (ImGui's red, over the modal's background).
  static bool isRed(const Ogre::ColourValue& c) { return c.r > 0.8f && c.g < 0.45f && c.b < 0.45f; }
  // Finishes the browser sign-in the dialog started, as the browser would.
  void finishBrowserSignIn() {
    ASSERT_FALSE(opened.empty());
    const int port = signInPort(opened.back());
    ASSERT_NE(port, 0) << opened.back();
    // The state is copied from the address the dialog opened, so the callback answers that very
    // sign-in. The account takes the result in at a later `update`, not during this visit.
    const auto page = visit(port, "/callback?state=" + signInState(opened.back()) +
                                      "&token=g-tok&expiry=4102444800&user_id=3&username=bob");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
  }
  void serviceAnswersLogin(int status, const std::string& body, std::chrono::milliseconds delay = 0ms) {
    StubReply reply = StubReply::text(status, body);
    // A delay holds the reply back, giving a test time to look at the dialog while the sign-in is
    // running.
    reply.delay = delay;
    server.reply("POST", "/api/login_api.php", reply);
  }
  std::vector<std::string> loginBodies() {
    std::vector<std::string> bodies;
    for (const StubRequest& request : server.requests()) {
      if (request.path == "/api/login_api.php") bodies.push_back(request.body);
    }
    return bodies;
  }

  // The order of these members matters: the service address comes from the server, the flow is
  // built on the account, and the dialog refers to both. Destruction runs the other way, so what
  // is referred to goes last.
  StubHttpServer server;
  ServiceAt service{server.baseUrl()};
  AuthenticationManager account;
  AuthenticationFlowManager flow{account};
  std::vector<std::string> opened;
  std::unique_ptr<LoginDialog> dialog;
  int successes = 0;
  int cancels = 0;
};

// Browser sign-ins listen on the fixed ports, one test program at a time.
class GoogleSignInGlTest : public LoginDialogGlTest {
 protected:
  // As a member it is taken before SetUp and held until TearDown is over.
  PortRangeLock lock;
};

}  // namespace

TEST_F(LoginDialogGlTest, showTicksRememberMeExactlyWhenASessionIsSaved) {
  // The saved session comes first, so the second round also shows that the tick left by the first
  // one is taken away.
  for (const bool saved : {true, false}) {
    SCOPED_TRACE(saved ? "saved" : "none saved");
    if (saved) {
      account.saveToken("tok", 4102444800, 0);
    } else {
      account.clearSavedToken();
    }
    openDialog();
    const auto box = target("Remember me");
    ASSERT_TRUE(box.found && box.visible);
    EXPECT_EQ(box.checked, saved);
    EXPECT_EQ(dialog->getRememberMe(), saved);
    dialog->hide();
    frames(2);
  }
}

TEST_F(LoginDialogGlTest, loginIsDisabledWhileAFieldIsEmptyAndAClickOnItSendsNothing) {
  serviceAnswersLogin(401, R"({"success":false})");
  const struct {
    const char* user;
    const char* password;
  } cases[] = {{"", ""}, {"alice", ""}, {"", "pw"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + "/" + c.password);
    // The dialog is still open from the round before; `show` empties the fields again, so each
    // case starts from nothing.
    openDialog();
    typeInto(0, c.user);
    typeInto(1, c.password);
    const auto login = target("Login");
    ASSERT_TRUE(login.found && login.visible);
    EXPECT_FALSE(login.enabled);
    agentClick(login.center);
    frames(3);
    // Counts requests of any kind, so the disabled button must not have reached the service at
    // all.
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_FALSE(dialog->isSigningIn());
    EXPECT_EQ(dialog->getMessage(), "");
  }
  // The last case left "pw" in the password, so a user name is all that is missing for the button
  // to come on.
  typeInto(0, "alice");
  EXPECT_TRUE(framesUntil([this] { return target("Login").enabled; })) << "both fields filled";
}

// The user name has the keyboard as the dialog opens; Enter in either
// field presses Login, which asks nothing while a field is empty.
TEST_F(LoginDialogGlTest, enterInEitherFieldSignsInOnceBothAreFilled) {
  serviceAnswersLogin(401, R"({"success":false})");
  const auto pressEnter = [this] {
    std::string error;
    ASSERT_TRUE(engine->queueSyntheticKeys({"Enter"}, 0.05f, error)) << error;
    playQueued();
  };
  for (const int field : {0, 1}) {
    SCOPED_TRACE(field == 0 ? "in the user name" : "in the password");
    // The server keeps its requests over both rounds, so each round compares with its own starting
    // count.
    const std::size_t before = loginBodies().size();
    openDialog();
    // Typed without a click first: the text only arrives if the user name took the keyboard when
    // the dialog opened.
    agentType("alice");
    pressEnter();
    EXPECT_EQ(loginBodies().size(), before) << "no password yet";
    typeInto(1, "pw1");
    // Typing the password moved the focus there; this click brings it back, so Enter is pressed in
    // the user name.
    if (field == 0) typeInto(0, "");
    pressEnter();
    // `show` emptied the message, so any text here belongs to this round's refusal.
    ASSERT_TRUE(framesUntil([&] { return !dialog->getMessage().empty(); })) << "no sign-in ran";
    ASSERT_EQ(loginBodies().size(), before + 1);
    EXPECT_NE(loginBodies().back().find("alice"), std::string::npos);
  }
}

TEST_F(LoginDialogGlTest, aRefusalShowsTheRedMessageFor187DrawnFramesAndKeepsTheFields) {
  // Late enough that every frame that draws the message is counted here.
  serviceAnswersLogin(401, R"({"success":false})", 1000ms);
  openDialog();
  EXPECT_EQ(countPixels(isRed), 0) << "nothing red before";
  typeInto(0, "alice");
  typeInto(1, "pw1");
  clickTarget("Login");
  ASSERT_TRUE(framesUntil([this] { return dialog->isSigningIn(); })) << "the reply is still on its way";
  const std::string refused = withoutSpaces(kRefused);
  int shown = 0;
  // The reply comes in its own time; the message then lasts a number of frames.
  const auto deadline = std::chrono::steady_clock::now() + scaled(30s);
  // The loop goes through three phases: waiting for the reply while nothing is shown, counting
  // each frame that shows the message, and leaving at the first frame without it. The deadline
  // ends the loop if the message does not come.
  while (std::chrono::steady_clock::now() < deadline) {
    frames(1);
    if (drawnText().find(refused) == std::string::npos) {
      if (shown > 0) break;
      std::this_thread::sleep_for(2ms);
      continue;
    }
    // Pixels are read on the first shown frame only, and reading them draws no frame that could
    // change the count.
    if (++shown == 1) EXPECT_GT(countPixels(isRed), 50) << "the message is red";
  }
  // 3.0 s lowered by 0.016 per drawn frame.
  EXPECT_EQ(shown, 187);
  EXPECT_EQ(countPixels(isRed), 0) << "gone once the timer ran out";
  EXPECT_TRUE(dialog->isShown());
  EXPECT_TRUE(target("Login").enabled) << "the fields kept their text";
  // Pressed again with nothing typed in between, so two equal request bodies prove that both
  // fields kept their text.
  clickTarget("Login");
  ASSERT_TRUE(framesUntil([&] { return loginBodies().size() == 2 && !dialog->isSigningIn(); }));
  const auto bodies = loginBodies();
  EXPECT_EQ(bodies[1], bodies[0]);
  EXPECT_EQ(bodies[0], "username=alice&password=pw1");
  EXPECT_EQ(successes, 0);
  EXPECT_EQ(cancels, 0);
}

TEST_F(LoginDialogGlTest, successCallsBackOnceOnTheNextFrameClosesAndEmptiesTheFields) {
  // Late enough to come after the click's own frames.
  serviceAnswersLogin(200, R"({"success":true,"token":"tok-1","expiry":4102444800,"user":{"id":9}})", 1000ms);
  // The saved session makes `show` tick "Remember me", so that the untick after the sign-in can be
  // seen.
  account.saveToken("old", 4102444800, 0);
  openDialog();
  ASSERT_TRUE(dialog->getRememberMe());
  typeInto(0, "alice");
  typeInto(1, "pw1");
  clickTarget("Login");
  ASSERT_TRUE(framesUntil([this] { return dialog->isSigningIn(); })) << "Login";
  // Replies only, no drawing, until the sign-in is done.
  ASSERT_TRUE(Testing::framesUntil([this] { engine->getHttpClient()->pollEvents(5); },
                                   [&] { return account.isAuthenticated(); }, 30s, 0ms));
  EXPECT_EQ(successes, 0) << "not before the next draw";
  // The completion itself empties the fields and the tick; only the callback and the closing wait
  // for a draw.
  EXPECT_FALSE(dialog->hasTypedText());
  EXPECT_FALSE(dialog->getRememberMe());
  frames(1);
  EXPECT_EQ(successes, 1);
  EXPECT_FALSE(dialog->isShown());
  // Further frames show that the success flag was used up, and that the closing was not counted as
  // a cancel later on.
  frames(5);
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(cancels, 0);
  EXPECT_FALSE(dialogTree().visible);
  EXPECT_FALSE(popupUp());
}

TEST_F(LoginDialogGlTest, whileASignInRunsTheFieldsAreReadOnlyAndLoggingInShows) {
  // Long enough to outlast the typing below on a loaded machine.
  serviceAnswersLogin(401, R"({"success":false})", 8000ms);
  openDialog();
  typeInto(0, "alice");
  typeInto(1, "pw1");
  clickTarget("Login");
  // The text is compared without spaces, as `drawnText` leaves them out.
  ASSERT_TRUE(framesUntil([this] { return dialog->isSigningIn() && drawnText().find("Loggingin...") != std::string::npos; }))
      << drawnText();
  EXPECT_NE(drawnText().find("Loggingin..."), std::string::npos) << drawnText();
  EXPECT_FALSE(target("Login").enabled);
  EXPECT_FALSE(target("Sign in with Google").enabled);
  // A read-only field can still be clicked and become active, so the keys do reach it and must
  // change nothing.
  typeInto(0, "zz");
  typeInto(1, "zz");
  // If the reply had come already, the fields would have been writable and the typing above would
  // prove nothing.
  ASSERT_TRUE(dialog->isSigningIn()) << "the reply is still on its way";
  ASSERT_TRUE(framesUntil([&] { return !dialog->isSigningIn(); }, 60s));
  frames(1);  // the reply may have come after that frame's draw
  EXPECT_EQ(drawnText().find("Loggingin..."), std::string::npos);
  clickTarget("Login");
  ASSERT_TRUE(framesUntil([&] { return loginBodies().size() == 2 && !dialog->isSigningIn(); }));
  // The body of a second login shows what the fields hold without reading them from the screen.
  EXPECT_EQ(loginBodies()[1], "username=alice&password=pw1") << "nothing was typed while signing in";
}

TEST_F(LoginDialogGlTest, everyWayOfClosingWithoutASignInCancelsOnce) {
  const struct {
    const char* name;
    std::function<void()> close;
  } cases[] = {
      {"Cancel", [this] { clickTarget("Cancel"); }},
      {"close button",
       [this] {
         // The title bar's close button sits at its right end.
         const auto bounds = dialogTree().screenBounds;
         const ImGuiStyle& style = ImGui::GetStyle();
         const float font = ImGui::GetCurrentContext()->FontSize;
         // Aims at the middle of a square one font size wide. With a font of 13 and a vertical
         // padding of 3, that is 7.5 left of the right edge and 9.5 below the top.
         agentClick(ImVec2(bounds[2] - font / 2 - 1, bounds[1] + style.FramePadding.y + font / 2));
       }},
      {"Escape", [this] { press("Esc"); }},
      {"hide", [this] { dialog->hide(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cancels = 0;
    openDialog();
    c.close();
    // `hide` reports its cancel at once, while the other ways need frames for the input to be
    // played and drawn; the wait covers both.
    EXPECT_TRUE(framesUntil([this] { return cancels > 0; })) << "closed";
    frames(5);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(dialog->isShown());
    EXPECT_FALSE(dialogTree().visible);
    // The dialog is closed by now, so this must leave the count at 1.
    dialog->hide();
    frames(2);
    EXPECT_EQ(cancels, 1) << "hiding a closed dialog reports nothing";
  }
  EXPECT_EQ(successes, 0);
}

// As its close button does, one Escape cancels the dialog, also while a
// field is being edited; a second one finds nothing more to cancel.
TEST_F(LoginDialogGlTest, oneEscapeWhileAFieldIsEditedCancelsTheDialogOnce) {
  openDialog();
  // Leaves the field active. ImGui's text input takes Escape for itself to undo an edit, which is
  // what could swallow the key here.
  typeInto(0, "ali");
  press("Esc");
  ASSERT_TRUE(framesUntil([&] { return !dialog->isShown(); })) << "the field kept the first Escape";
  EXPECT_EQ(cancels, 1);
  press("Esc");
  frames(3);
  EXPECT_EQ(cancels, 1);
}

TEST_F(GoogleSignInGlTest, googleSignInClearsTheMessageOpensTheAddressAndSignsInAtTheNextUpdate) {
  // A refused password login comes first, so there is a message for the Google button to clear.
  serviceAnswersLogin(401, R"({"success":false})");
  openDialog();
  typeInto(0, "alice");
  typeInto(1, "pw1");
  clickTarget("Login");
  ASSERT_TRUE(framesUntil([&] { return !dialog->isSigningIn(); }));
  ASSERT_EQ(dialog->getMessage(), kRefused);
  EXPECT_EQ(logged("LoginDialog: failed to load google icon"), 0u);
  clickTarget("Sign in with Google");
  ASSERT_TRUE(framesUntil([this] { return !opened.empty(); })) << "Sign in with Google";
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(signInPort(opened[0]), 0) << opened[0];
  EXPECT_EQ(dialog->getMessage(), "");
  EXPECT_EQ(drawnText().find("Loginfailed"), std::string::npos);
  // The browser has been opened but nothing has come back, so the dialog stays in its loading
  // state.
  EXPECT_TRUE(dialog->isSigningIn());
  EXPECT_TRUE(dialog->hasTypedText()) << "the fields stay as they are";

  finishBrowserSignIn();
  // Only the frame step's update applies it.
  EXPECT_FALSE(account.isAuthenticated());
  // Updates the account without drawing a frame, so the sign-in is complete while the success
  // callback is still waiting for the next draw.
  ASSERT_TRUE(waitUntil(
      [&] {
        account.update();
        return account.isAuthenticated();
      },
      30s, 5ms));
  EXPECT_EQ(account.getUsername(), "bob");
  EXPECT_EQ(successes, 0);
  frames(1);
  EXPECT_EQ(successes, 1);
  frames(5);
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(cancels, 0);
  EXPECT_FALSE(dialogTree().visible);
}

TEST_F(LoginDialogGlTest, theLogoIsDrawnOnTheButtonsLeftEnd) {
  openDialog();
  const auto button = target("Sign in with Google");
  ASSERT_TRUE(button.found && button.visible);
  const auto& b = button.bounds;
  const float h = b[3] - b[1];
  const Ogre::Image image = snapshot();
  int marked = 0;
  for (float y = b[1]; y < b[3]; ++y) {
    // The strip is the button's height plus 6 wide. With a height of 20 and a scale of 1 the icon
    // covers 10 to 22 from the left, inside the 26 pixels searched.
    for (float x = b[0]; x < b[0] + h + 6; ++x) {
      const Ogre::ColourValue c = image.getColourAt(static_cast<std::size_t>(x), static_cast<std::size_t>(y), 0);
      if (c.b > 0.7f && c.r < 0.45f) ++marked;  // the mark's blue, unlike the button's
    }
  }
  EXPECT_GT(marked, 3);
  EXPECT_EQ(logged("LoginDialog: failed to load google icon"), 0u);
}

TEST_F(GoogleSignInGlTest, withoutTheLogoTheButtonStillWorksAndTheFailureIsLoggedOnce) {
  auto& groups = Ogre::ResourceGroupManager::getSingleton();
  const Ogre::FileInfoListPtr found = groups.findResourceFileInfo("General", "google.png");
  ASSERT_EQ(found->size(), 1u) << "the project's media hold the logo";
  const std::string folder = found->front().archive->getName();
  // Must happen before the dialog opens, because the icon is looked up the first time the body is
  // drawn and that result is kept.
  groups.removeResourceLocation(folder, "General");
  openDialog();
  frames(10);
  // With the file back in reach, more frames would load it if the dialog tried again; the log
  // count shows that it does not.
  groups.addResourceLocation(folder, "FileSystem", "General");
  frames(5);
  EXPECT_EQ(logged("LoginDialog: failed to load google icon: "), 1u) << "once, never retried";
  clickTarget("Sign in with Google");
  ASSERT_TRUE(framesUntil([this] { return !opened.empty(); })) << "Sign in with Google";
  ASSERT_EQ(opened.size(), 1u);
  finishBrowserSignIn();
  // These frames also step the services, and that `account.update` is what applies the browser's
  // result.
  ASSERT_TRUE(framesUntil([&] { return successes == 1; }));
  EXPECT_EQ(logged("LoginDialog: failed to load google icon: "), 1u);
}

TEST_F(LoginDialogGlTest, theTypedPasswordReachesNeitherTheLogNorTheTree) {
  serviceAnswersLogin(401, R"({"success":false})");
  openDialog();
  typeInto(0, "alice");
  typeInto(1, "hunter2");
  clickTarget("Login");
  ASSERT_TRUE(framesUntil([&] { return !dialog->isSigningIn(); }));
  ASSERT_EQ(loginBodies().size(), 1u);
  // Shows that the password really went through the field and into the request; without it, the
  // searches below could pass on a password that was not typed.
  EXPECT_NE(loginBodies()[0].find("hunter2"), std::string::npos) << "it was typed";
  for (const std::string& line : log.recorder().lines()) EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
  EXPECT_EQ(drawnText().find("hunter2"), std::string::npos);
  std::vector<const ZrvUiComponent*> nodes;
  const auto tree = tracker.buildTree("", 0, false, -1, true, false);
  for (const ZrvUiComponent& root : tree) nodes.push_back(&root);
  // A breadth-first walk whose list grows while it is read, hence the index and not an iterator.
  // The pointers stay valid because they point into `tree`, not into the growing list.
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    EXPECT_EQ(nodes[i]->name.find("hunter2"), std::string::npos) << nodes[i]->name;
    for (const ZrvUiComponent& child : nodes[i]->children) nodes.push_back(&child);
  }
  // Guards against a nearly empty tree, in which finding no password would mean little.
  EXPECT_GT(nodes.size(), 5u);
}

TEST_F(LoginDialogGlTest, shownOverAnotherModalItIsTheTopModalAndKeepsItsFieldFocused) {
  // Another dialog that yields as this one does: it opens its popup again
  // only when no other modal is up.
  bool otherOpen = true;
  bool otherRequested = true;
  engine->hostUi = [&] {
    // Opens on its own request, or again when it is closed and no other modal is up. The second
    // half lets it step aside for the sign-in dialog and return afterwards.
    if (otherOpen && (otherRequested || (!ImGui::IsPopupOpen("Other") && !ImGui::GetTopMostPopupModal()))) {
      ImGui::OpenPopup("Other");
      otherRequested = false;
    }
    if (ImGui::BeginPopupModal("Other", &otherOpen)) {
      ImGui::TextUnformatted("another dialog");
      ImGui::EndPopup();
    }
  };
  frames(3);
  ImGuiWindow* top = ImGui::GetTopMostPopupModal();
  ASSERT_TRUE(top && std::string(top->Name) == "Other");
  openDialog();
  EXPECT_TRUE(popupUp());
  const auto inputs = fields();
  ASSERT_EQ(inputs.size(), 2u);
  agentClick(centreOf(inputs[0]));
  // Two dialogs that kept reopening over each other would swap the top place or drop the active
  // field within these frames, so both are checked on each one.
  for (int i = 0; i < 10; ++i) {
    frames(1);
    EXPECT_TRUE(popupUp()) << "frame " << i;
    EXPECT_EQ(ImGui::GetCurrentContext()->ActiveId, inputs[0].id) << "frame " << i;
  }
  // With the sign-in dialog gone no modal is up, which is the condition on which the other one
  // opens itself again.
  dialog->hide();
  frames(3);
  top = ImGui::GetTopMostPopupModal();
  ASSERT_TRUE(top);
  EXPECT_EQ(std::string(top->Name), "Other") << "the other dialog comes back";
}

TEST_F(LoginDialogGlTest, onTouchThePasswordFieldBindsTheKeyboardAsSecret) {
  struct KeptClip : IClip {
    void getText(std::string& text) const override { text = kept; }
    void setText(const std::string& text) override { kept = text; }
    std::string kept;
  } clip;
  setKeyboardClipboardBackendForTesting(&clip);
  engine->mobile = true;
  openDialog();
  const auto keyboard = engine->getVirtualKeyboard();
  ASSERT_NE(keyboard, nullptr);
  const struct {
    int field;
    const char* name;
    bool secret;
  } cases[] = {{0, "username", false}, {1, "password", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A click without text: the field stays empty, which decides what a permitted copy puts on the
    // clipboard.
    typeInto(c.field, "");
    ASSERT_TRUE(framesUntil([&] { return keyboard->isBound() && keyboard->getActiveAttr() == c.name; })) << c.name;
    EXPECT_EQ(keyboard->getActiveAttr(), c.name);
    // Cleared for each case, so the count below covers this field's copy alone.
    log.recorder().clear();
    clip.kept = "before";
    keyboard->copyToClipboard();
    EXPECT_EQ(logged("Copy ignored: password is secret"), c.secret ? 1u : 0u);
    // The user name's copy replaces "before" with the field's empty text, while the refused copy
    // of the password leaves "before" in place.
    EXPECT_EQ(clip.kept, c.secret ? "before" : "");
  }
  // Drops the pointer to `clip`, which is a local of this test.
  setKeyboardClipboardBackendForTesting(nullptr);
}

TEST_F(LoginDialogGlTest, aSuccessCallbackThatThrowsIsLoggedAndTheFrameGoesOn) {
  dialog->setOnLoginSuccess([] { throw std::runtime_error("boom"); });
  serviceAnswersLogin(200, R"({"success":true,"token":"tok-1","expiry":4102444800})");
  openDialog();
  typeInto(0, "alice");
  typeInto(1, "pw1");
  clickTarget("Login");
  ASSERT_TRUE(framesUntil([&] { return logged("Error in LoginDialog::draw: boom") > 0; }));
  frames(3);
  // Still one line after three more frames, because the dialog clears its success flag before it
  // calls back.
  EXPECT_EQ(logged("Error in LoginDialog::draw: boom"), 1u);
  // The dialog marks itself closed ahead of the callback, so the exception cannot leave it open.
  EXPECT_FALSE(dialog->isShown());
  dialog->setOnLoginSuccess([this] { ++successes; });
  openDialog();
  EXPECT_TRUE(popupUp()) << "the dialog still works";
}

TEST_F(LoginDialogGlTest, aReplyForADialogThatIsGoneChangesNothing) {
  serviceAnswersLogin(200, R"({"success":true,"token":"tok-1","expiry":4102444800})", 1000ms);
  openDialog();
  typeInto(0, "alice");
  typeInto(1, "pw1");
  clickTarget("Login");
  ASSERT_TRUE(framesUntil([this] { return dialog->isSigningIn(); })) << "Login";
  // The engine draws through this pointer, so it is cleared before the dialog is destroyed with
  // its request still under way.
  engine->dialog = nullptr;
  dialog.reset();
  // The account outlives the dialog and finishes the sign-in; the completion then finds the dialog
  // gone and returns. Destroying the dialog does not count as a cancel either.
  ASSERT_TRUE(framesUntil([&] { return account.isAuthenticated(); }));
  frames(3);
  EXPECT_EQ(successes, 0);
  EXPECT_EQ(cancels, 0);
}
