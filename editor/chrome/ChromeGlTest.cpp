// The editor's chrome on a whole engine at 1280 x 720 under Xvfb, clicked
// through the UI item recorder as outside agents and users click it.
#include "editor/chrome/AllUI.h"
#include "editor/chrome/AllUIGlFixture.h"
#include "editor/assetlibrary/AssetLibraryPanel.h"
#include "editor/dialogs/ErrorDialog.h"

#include "editor/chrome/BottomBar.h"
#include "editor/chrome/ChromeTestSupport.h"
#include "editor/chrome/SourceEditor.h"
#include "editor/chrome/Tabs.h"
#include "editor/chrome/Workflow.h"

#include "editor/chrome/Menu.h"
#include "editor/chrome/ToastNotification.h"
#include "editor/chrome/TopBar.h"
#include "editor/shell/EditorSettings.h"
#include "engine/app/Common.h"
#include "engine/core/HostEngineFixture.h"
#include "engine/engineui/AuthenticationFlowManager.h"
#include "engine/engineui/LoginDialog.h"
#include "engine/engineui/OpenResourceDialog.h"
#include "engine/engineui/UiImageGroup.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "engine/sound/ZrvSoundManager.h"
#include "testing/LogRecorder.h"
#include "testing/TempDir.h"
#include "testing/StubHttpServer.h"
#include "utils/account/AccountTestFixture.h"

#include <OgreImage.h>
#include <OgreInput.h>
#include <OgreResourceGroupManager.h>
#include <OgreTextureManager.h>
#include <OgreOverlayManager.h>
#include <OgreRenderWindow.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Drives the editor's chrome in a running engine: tests draw frames, find widgets by label in the
// UI item recorder, click their centres, then read the result from the UI objects, the drawn text,
// the log or the window's pixels. A click or a changed setting shows only once later frames have
// run, so checks follow frames(n) or framesUntil. The derived fixtures add a stubbed login service
// and helpers for the bottom bar. All of them share the inherited engine, ui, tracker and log, so
// a test that switches the engine to mobile, running or another play status switches it back at
// its end.
class ChromeGlTest : public AllUIGlTest {
 protected:
  // The result holds found and visible separately, and an absent label gives found == false, so
  // tests can also ask for something not to be there.
  ZrvImguiUiTracker::UiTarget target(const std::string& label) { return tracker.findTarget(label, 0, false, false); }
  // Once drawn in its place: a menu or a dialog opens in the frames after
  // the click that asks for it.
  void clickLabel(const std::string& label) {
    // A failed ASSERT leaves only this helper and the calling test runs on, so callers still check
    // the effect of the click themselves.
    ImVec2 centre;
    ASSERT_TRUE(settledAt(label, centre)) << label;
    agentClick(centre);
  }
  // Records drawn in the last frame under `label`, in the order first seen.
  std::vector<ZrvImguiUiTracker::ItemRecord> drawnRecords(const std::string& label) {
    // Rows that share a label each give a record, so two levels named "B" return two entries.
    std::vector<ZrvImguiUiTracker::ItemRecord> found;
    for (const auto& record : tracker.getRecords()) {
      // ImGui raises the frame count only in NewFrame, so between frames it still names the last
      // one drawn. Records last seen earlier are skipped, which is why an empty result means the
      // widget is no longer drawn.
      if (record.label == label && record.lastSeenFrame == ImGui::GetFrameCount()) found.push_back(record);
    }
    return found;
  }
  static ImVec2 centreOf(const ZrvImguiUiTracker::ItemRecord& record) {
    return ImVec2((record.rectMin.x + record.rectMax.x) / 2, (record.rectMin.y + record.rectMax.y) / 2);
  }
  static ImGuiWindow* window(const char* name) { return ImGui::FindWindowByName(name); }
  // The window's pixels now.
  Ogre::Image snapshot() {
    Ogre::RenderWindow& renderWindow = *engine->getWindow();
    // The image has the window's exact size, so pixels copy one to one and image coordinates are
    // window coordinates, with y counted from the top.
    Ogre::Image image(Ogre::PF_BYTE_RGBA, renderWindow.getWidth(), renderWindow.getHeight());
    renderWindow.copyContentsToMemory(Ogre::Box(0, 0, renderWindow.getWidth(), renderWindow.getHeight()),
                                      image.getPixelBox());
    return image;
  }
};

}  // namespace

TEST_F(ChromeGlTest, everyChildIsRegisteredUnderItsKey) {
  // Pointers are compared, so each name must lead to the very object that ui owns, not merely to
  // some element of that name.
  EXPECT_EQ(BaseUI::getElementByName("allUI"), ui.get());
  EXPECT_EQ(BaseUI::getElementByName("menu"), ui->menu.get());
  EXPECT_EQ(BaseUI::getElementByName("topBar"), ui->topBar.get());
  EXPECT_EQ(BaseUI::getElementByName("loginDialog"), ui->loginDialog.get());
  EXPECT_EQ(BaseUI::getElementByName("openResourceDialog"), ui->openResourceDialog.get());
  EXPECT_EQ(BaseUI::getElementByName("toastNotification"), ui->toastNotification.get());
  EXPECT_EQ(BaseUI::getElementByName("bottomBar"), ui->bottomBar.get());
  EXPECT_EQ(BaseUI::getElementByName("tabs"), ui->tabs.get());
  EXPECT_EQ(BaseUI::getElementByName("sourceEditor"), ui->sourceEditor.get());
  EXPECT_EQ(BaseUI::getElementByName("workflow"), ui->workflow.get());
  // The tabs found the bottom bar in their init: the Scene tab draws it.
  EXPECT_TRUE(target("Play").found);
  // The top bar found the menu in its init: it draws it.
  EXPECT_TRUE(target("File").found);
}

TEST_F(ChromeGlTest, theAssetLibraryFillsTheWorkflowsTabAndReportsThroughTheErrorDialogAndAToast) {
  ASSERT_NE(ui->assetLibraryPanel, nullptr);
  EXPECT_EQ(BaseUI::getElementByName("assetLibraryPanel"), ui->assetLibraryPanel.get());
  EXPECT_EQ(ui->assetLibraryPanel->attributesEditor, ui->attributesEditor.get());
  // The label is absent before the click, so finding it afterwards shows that the click brought
  // the tab to the front.
  EXPECT_FALSE(target("Materials").found);
  clickLabel("Asset Library");
  EXPECT_TRUE(framesUntil([this] { return target("Materials").visible; })) << "the asset library's tab is in front";

  // The callbacks are called directly, so this checks only how the panel is wired to the dialog
  // and the toast; nothing is exported.
  ui->assetLibraryPanel->errorCallback("Export failed");
  frames(2);
  EXPECT_TRUE(ui->errorDialog->isShowing());
  EXPECT_EQ(ui->errorDialog->getMessage(), "Export failed");
  ui->assetLibraryPanel->noticeCallback("Exported!");
  EXPECT_EQ(ui->toastNotification->getMessage(), "Exported!");
  // No frame runs between the notice and this check, so none of the 3 seconds has been used up
  // yet.
  EXPECT_FLOAT_EQ(ui->toastNotification->getTimeLeft(), 3.0f);
}

TEST_F(ChromeGlTest, theBarIs55PixelsHighAndTheMenu20AtRatioOneAndTwiceThatAtTwo) {
  EXPECT_FLOAT_EQ(ui->topBar->getSize().y, 55.0f);
  EXPECT_FLOAT_EQ(ui->topBar->getSize().x, 1280.0f);
  EXPECT_FLOAT_EQ(ui->menu->getSize().y, 20.0f);
  setRatio(2.0f);
  // The new sizes are read after frames at the new ratio: 55 * 2 = 110 for the bar and 20 * 2 = 40
  // for the menu.
  frames(2);
  EXPECT_FLOAT_EQ(ui->topBar->getSize().y, 110.0f);
  EXPECT_FLOAT_EQ(ui->menu->getSize().y, 40.0f);
}

TEST_F(ChromeGlTest, anEmptyTitleReadsUntitledAndAGivenOneItself) {
  ui->topBar->setProjectTitle("");
  frames(1);
  // rfind with position 0 can match only at the very start, so a result of 0 means the text begins
  // with the title.
  EXPECT_EQ(drawnText(window("TopBar")).rfind("Untitled-Zorvane3D", 0), 0u) << drawnText(window("TopBar"));
  ui->topBar->setProjectTitle("Demo");
  frames(1);
  EXPECT_EQ(drawnText(window("TopBar")).rfind("Demo-Zorvane3D", 0), 0u) << drawnText(window("TopBar"));
  // The title is light grey on the bar.
  const Ogre::Image image = snapshot();
  int grey = 0;
  for (std::size_t y = 5; y < 25; ++y) {
    for (std::size_t x = 5; x < 60; ++x) {
      const Ogre::ColourValue c = image.getColourAt(x, y, 0);
      // Counts pixels whose channels lie between 0.7 and 0.9 and differ by less than 0.03, which
      // leaves out pure white and tinted pixels. The scan covers 55 x 20 = 1100 pixels, of which
      // the thin strokes of the title need to supply only eleven.
      grey += c.r > 0.7f && c.r < 0.9f && std::abs(c.r - c.g) < 0.03f && std::abs(c.g - c.b) < 0.03f;
    }
  }
  EXPECT_GT(grey, 10);
}

TEST_F(ChromeGlTest, signedInWithAnEmptyNameTheBarShowsGuestAndSignOut) {
  int logins = 0;
  int logouts = 0;
  ui->topBar->setOnLogin([&] { ++logins; });
  ui->topBar->setOnLogout([&] { ++logouts; });
  frames(1);
  // drawnText yields the label without its space and runs it on to the name before it, so "Guest"
  // followed by "Sign In" reads "GuestSignIn".
  EXPECT_NE(drawnText(window("TopBar")).find("GuestSignIn"), std::string::npos);
  clickLabel("Sign In");
  EXPECT_TRUE(framesUntil([&] { return logins > 0; })) << "Sign In";
  // The wait ends at the first call, and the exact count then catches an action fired twice for
  // one click.
  EXPECT_EQ(logins, 1);
  // The session has a token but an empty name: the bar must keep "Guest" for the name and still
  // offer to sign out.
  signInThroughBrowser(AuthenticationManager::getInstance(), "tok", "");
  frames(1);
  EXPECT_NE(drawnText(window("TopBar")).find("GuestSignOut"), std::string::npos) << drawnText(window("TopBar"));
  const auto signOut = target("Sign Out");
  ASSERT_TRUE(signOut.found && signOut.visible);
  // Right-aligned: the spacer leaves 12 px, of which the item spacing after
  // it takes 8, inside the bar's 8 px padding.
  EXPECT_NEAR(signOut.bounds[2], 1280.0f - 8.0f - 4.0f, 1.0f);
  agentClick(signOut.center);
  EXPECT_TRUE(framesUntil([&] { return logouts > 0; })) << "Sign Out";
  EXPECT_EQ(logouts, 1);
  // Signing out must not reach the login callback as well, so its count stays at the one from
  // before.
  EXPECT_EQ(logins, 1);
}

TEST_F(ChromeGlTest, fileThenExitFiresTheExitCallbackOnce) {
  int exits = 0;
  ui->menu->setOnExit([&] { ++exits; });
  clickLabel("File");
  clickLabel("Exit");
  EXPECT_TRUE(framesUntil([&] { return exits > 0; })) << "Exit";
  EXPECT_EQ(exits, 1);
}

TEST_F(ChromeGlTest, levelRowsHaveIdsOfTheirOwnAndShowTheirWholeNames) {
  std::vector<std::string> chosen;
  // The names are awkward on purpose: two equal labels would share one ImGui id, and ImGui hides
  // whatever follows "##" in a label. Rows that used the bare name as their label would fail on
  // both.
  ui->menu->setOnGetLevelNames([] { return std::vector<std::string>{"A", "B", "B", "C##x"}; });
  ui->menu->setOnGetCurrentLevel([] { return std::string("A"); });
  ui->menu->setOnSetLevel([&](const std::string& name) { chosen.push_back(name); });
  clickLabel("Project");
  clickLabel("Level");
  // Waiting for the last name in the list means the rows before it are drawn in the same frame, so
  // the three lookups below see one complete list.
  ASSERT_TRUE(framesUntil([this] { return drawnRecords("C##x").size() == 1; })) << "the level rows";
  const auto a = drawnRecords("A");
  const auto b = drawnRecords("B");
  const auto c = drawnRecords("C##x");
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 2u);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_NE(b[0].id, b[1].id);
  // Only the current level, "A", carries the check mark.
  EXPECT_TRUE(a[0].statusFlags & ZrvImguiUiTracker::kStatusChecked);
  EXPECT_FALSE(b[0].statusFlags & ZrvImguiUiTracker::kStatusChecked);
  ImGuiWindow* levels = nullptr;
  // A record knows its window only by id, so the window holding the rows is found by comparing ids
  // over ImGui's own list.
  for (ImGuiWindow* candidate : GImGui->Windows) {
    if (candidate->ID == c[0].windowId) levels = candidate;
  }
  EXPECT_NE(drawnText(levels).find("C##x"), std::string::npos) << drawnText(levels);
  // Clicking the second of the equal rows shows that it responds on its own; the callback receives
  // the plain name, exactly once.
  agentClick(centreOf(b[1]));
  EXPECT_TRUE(framesUntil([&] { return !chosen.empty(); })) << "the second B";
  EXPECT_EQ(chosen, std::vector<std::string>{"B"});
}

TEST_F(ChromeGlTest, aMenuThatFailsWithItsMenusOpenIsLoggedAndTheFrameEnds) {
  // The callback reads this flag by reference, so the menus can open normally first and the same
  // callback can throw on a later drawing, while they are still open.
  bool fail = false;
  ui->menu->setOnGetLevelNames([&] {
    if (fail) throw std::runtime_error("levels broke");
    return std::vector<std::string>{"A"};
  });
  ui->menu->setOnGetCurrentLevel([] { return std::string("A"); });
  clickLabel("Project");
  clickLabel("Level");
  ASSERT_TRUE(framesUntil([this] { return drawnRecords("A").size() == 1; })) << "the level row";
  fail = true;
  // Emptied here so that the message found below must come from the failing frames.
  log.recorder().clear();
  // ImGui's checks abort at the frame's end on an unbalanced stack.
  frames(3);
  // The top bar draws the menu inside its own window, so the error is logged under the bar's name.
  EXPECT_TRUE(log.recorder().contains("Error in TopBar::draw: levels broke"));
  fail = false;
  frames(1);
  EXPECT_TRUE(target("File").visible) << "the bar draws on";
}

TEST_F(ChromeGlTest, duringPlayTheInsetIsTheTopBarsAndTheTabStripsHeightsAndOnlyThatPair) {
  // Distinct values show which fields are written: left 7 and top 9 must survive, while right goes
  // from 11 to 0 and playTop from 0 to 55 + 32 = 87.
  engine->setViewInsets({7.0f, 9.0f, 11.0f, 0.0f});
  engine->setRunning(true);
  frames(1);
  // Taken as a copy while the engine is running, so ending play on the next line cannot change
  // what is checked.
  const Zorvane3DEngine::ViewInsets insets = engine->getViewInsets();
  engine->setRunning(false);
  EXPECT_FLOAT_EQ(insets.playTop, ui->topBar->getSize().y + ui->tabs->getSize().y);
  EXPECT_FLOAT_EQ(insets.playTop, 55.0f + 32.0f);
  EXPECT_FLOAT_EQ(insets.right, 0.0f);
  EXPECT_FLOAT_EQ(insets.left, 7.0f);
  EXPECT_FLOAT_EQ(insets.top, 9.0f);
}

TEST_F(ChromeGlTest, aToastShowsWhiteTextOnBlackNearTheTopCentre) {
  ui->toastNotification->show("Saved!", 3.0f);
  frames(2);
  const Ogre::Image image = snapshot();
  int white = 0;
  int dark = 0;
  // The area is 160 x 70 = 11200 pixels, centred across the window on x = 640. White pixels stand
  // for the text and dark ones for its background, so both must be present.
  for (std::size_t y = 40; y < 110; ++y) {
    for (std::size_t x = 560; x < 720; ++x) {
      const Ogre::ColourValue c = image.getColourAt(x, y, 0);
      white += c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
      dark += c.r < 0.25f && c.g < 0.25f && c.b < 0.25f;
    }
  }
  EXPECT_GT(white, 30);
  EXPECT_GT(dark, 500);
}

TEST_F(ChromeGlTest, mobileBarLeavesTheCornerToTheHamburgerAtEitherRatio) {
  engine->mobile = true;
  // At ratio 2 the bar starts at x = 52 and is 50 high, and the hamburger is 60 wide.
  for (const float ratio : {1.0f, 2.0f}) {
    setRatio(ratio);
    frames(2);
    ImGuiWindow* bar = window("TopBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->Pos.x, 26.0f * ratio);
    EXPECT_FLOAT_EQ(bar->Size.y, 25.0f * ratio);
    const auto hamburger = target("hamburger");
    ASSERT_TRUE(hamburger.found && hamburger.visible);
    EXPECT_FLOAT_EQ(hamburger.bounds[2] - hamburger.bounds[0], 30.0f * ratio);
  }
  setRatio(1.0f);
  clickLabel("hamburger");
  // The panel slides down after it opens, so the wait asks for a visible row as well as for the
  // open flag.
  EXPECT_TRUE(framesUntil([this] { return ui->menu->isMobileMenuOpen() && target("File >").visible; }))
      << "the mobile menu";
  EXPECT_TRUE(ui->menu->isMobileMenuOpen());
  EXPECT_TRUE(target("File >").visible);
  engine->mobile = false;
}

namespace {

// The sign-in dialog as the flow's host shows it, on a stand-in service.
class ChromeSignInGlTest : public ChromeGlTest {
 protected:
  void serviceAnswersLogin() {
    // Sets a canned success for the login path; call it before the dialog submits, as the server
    // answers with what was set.
    server.reply("POST", "/api/login_api.php",
                 StubReply::text(200, R"({"success":true,"token":"tok-1","expiry":4102444800,"user":{"id":9}})"));
  }
  ZrvUiComponent dialogTree() {
    const auto tree = tracker.buildTree("Login to Zorvane3D", 0, true, -1, false, false);
    // Without the dialog on screen the tree is empty and front() would be undefined, so an empty
    // component is returned; typeInto then fails on its count of inputs.
    return tree.empty() ? ZrvUiComponent{} : tree.front();
  }
  // `field` is the index among the dialog's inputs in tree order, 0 for the name and 1 for the
  // password; it is not range-checked.
  void typeInto(int field, const std::string& text) {
    std::vector<ZrvUiComponent> inputs;
    for (const ZrvUiComponent& child : dialogTree().children) {
      if (child.type == "input") inputs.push_back(child);
    }
    ASSERT_EQ(inputs.size(), 2u);
    const auto& bounds = inputs[static_cast<std::size_t>(field)].screenBounds;
    agentClick(ImVec2((bounds[0] + bounds[2]) / 2, (bounds[1] + bounds[3]) / 2));
    const ImGuiID clicked = inputs[static_cast<std::size_t>(field)].id;
    // The click gives focus only in a later frame, and text typed before the input is active would
    // not reach it.
    ASSERT_TRUE(framesUntil([clicked] { return ImGui::GetActiveID() == clicked; })) << "field " << field;
    agentType(text);
  }

  // Must be declared before `service`, whose initialiser reads the server's address; members are
  // built in this order and destroyed in reverse.
  StubHttpServer server;
  ServiceAt service{server.baseUrl()};
};

}  // namespace

TEST_F(ChromeSignInGlTest, cancellingRunsNeitherCompletionAndTellsTheFlow) {
  AuthenticationFlowManager& flow = AuthenticationFlowManager::getInstance();
  int actions = 0;
  int second = 0;
  // The flow holds one action and the dialog call below brings a second completion, so cancelling
  // has to drop both.
  flow.checkLoginAfterRefusal([&] { ++actions; });
  ASSERT_TRUE(flow.isLoginInProgress());
  ui->showLoginDialog([&] { ++second; });
  frames(3);
  ASSERT_TRUE(ui->loginDialog->isShown());
  clickLabel("Cancel");
  EXPECT_TRUE(framesUntil([this] { return !ui->loginDialog->isShown(); })) << "Cancel closes the dialog";
  EXPECT_FALSE(flow.isLoginInProgress());
  EXPECT_EQ(actions, 0);
  EXPECT_EQ(second, 0);
}

TEST_F(ChromeSignInGlTest, aSecondRequestReplacesTheFirstCompletion) {
  serviceAnswersLogin();
  int first = 0;
  int second = 0;
  // No frame runs between the two requests, so the second takes over before the dialog has been
  // drawn for the first.
  ui->showLoginDialog([&] { ++first; });
  ui->showLoginDialog([&] { ++second; });
  frames(3);
  typeInto(0, "alice");
  typeInto(1, "pw1");
  clickLabel("Login");
  // The result of the wait is not looked at here, since a login that never completes shows up in
  // the count of `second` below.
  framesUntil([&] { return second != 0; });
  EXPECT_EQ(second, 1);
  EXPECT_EQ(first, 0);
}

// The bottom bar on the Scene tab.
class BottomBarGlTest : public ChromeGlTest {
 protected:
  // Null until the bar is first drawn. ImGui keeps the window afterwards, so a non-null result
  // does not prove that it was drawn in the last frame.
  ImGuiWindow* bar() { return ImGui::FindWindowByName("BottomBar"); }
  // Counts lines, not occurrences: a line holding the fragment twice counts once.
  std::size_t logged(const std::string& fragment) {
    const auto lines = log.recorder().lines();
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(fragment) != std::string::npos;
    }));
  }
  // The bar's icon button `label` drawn last frame.
  ZrvImguiUiTracker::UiTarget button(const std::string& label) {
    const auto found = target(label);
    // A non-fatal check, because ASSERT cannot be used in a function that returns a value; the
    // label is reported and the caller goes on with the target that was not found.
    EXPECT_TRUE(found.found) << label;
    return found;
  }
};

TEST_F(BottomBarGlTest, thePlayStatusEnablesThePlayControls) {
  struct Case {
    PlayStatus status;
    bool play, stop, pause;
  };
  // Play is disabled only while playing, Stop only while stopped, and Pause is enabled only while
  // playing. Rewind is enabled in every state, so it has no column.
  const Case cases[] = {
      {Stopped, true, false, false},
      {Playing, false, true, true},
      {Paused, true, true, false},
      {Starting, true, true, false},
  };
  for (const Case& c : cases) {
    engine->setPlayStatus(c.status);
    frames(2);
    EXPECT_EQ(button("Play").enabled, c.play) << c.status;
    EXPECT_EQ(button("Stop").enabled, c.stop) << c.status;
    EXPECT_EQ(button("Pause").enabled, c.pause) << c.status;
    EXPECT_TRUE(button("Rewind").enabled) << c.status;
  }
  engine->setPlayStatus(Stopped);
}

TEST_F(BottomBarGlTest, onTheDesktopTheBarIs40HighTimesTheRatioAndSpansTheWindowWhilePlaying) {
  ASSERT_NE(bar(), nullptr);
  EXPECT_FLOAT_EQ(ui->bottomBar->getSize().y, 40.0f);
  // In edit mode the bar starts right of the palette and the workflow panel.
  EXPECT_FLOAT_EQ(bar()->Pos.x, 150.0f + 384.0f);
  EXPECT_FLOAT_EQ(bar()->Pos.y, 720.0f - 40.0f);
  EXPECT_FLOAT_EQ(ui->bottomBar->getSize().x, 1280.0f - 150.0f - 384.0f);
  setRatio(2.0f);
  engine->setRunning(true);
  frames(2);
  // No frame is drawn after this, so the sizes and the position checked below are still those of
  // the last frame in play.
  engine->setRunning(false);
  EXPECT_FLOAT_EQ(ui->bottomBar->getSize().y, 80.0f);
  EXPECT_FLOAT_EQ(ui->bottomBar->getSize().x, 1280.0f);
  EXPECT_FLOAT_EQ(bar()->Pos.y, 720.0f - 80.0f);
}

TEST_F(BottomBarGlTest, theMobileBarIs60HighWithFiveLargerControlsAndNoLevelPickerOrGizmoLabel) {
  engine->mobile = true;
  frames(2);
  EXPECT_FLOAT_EQ(ui->bottomBar->getSize().y, 60.0f);
  EXPECT_FLOAT_EQ(bar()->Pos.y, 720.0f - 60.0f);
  EXPECT_FLOAT_EQ(ui->bottomBar->getSize().x, 1280.0f);
  const float padding = ImGui::GetStyle().FramePadding.x;
  for (const char* label : {"Play", "Stop", "Pause", "Rewind", "Mute", "Move", "Vertex"}) {
    const auto found = button(label);
    // A button is as wide as its icon plus the frame padding on both sides: 30 for these and 40
    // for the eye.
    EXPECT_FLOAT_EQ(found.bounds[2] - found.bounds[0], 30.0f + 2 * padding) << label;
  }
  const auto eye = button("ViewEyeIcon");
  EXPECT_FLOAT_EQ(eye.bounds[2] - eye.bounds[0], 40.0f + 2 * padding);
  EXPECT_FALSE(target("Fullscreen").found && target("Fullscreen").visible);
  EXPECT_FALSE(target("Add").found && target("Add").visible);
  EXPECT_EQ(drawnText(bar()).find("Gizmo"), std::string::npos);
  engine->mobile = false;
  frames(2);
  // Back on the desktop both controls reappear, which also shows that the absence checks above
  // looked for labels that exist.
  EXPECT_TRUE(target("Fullscreen").visible);
  EXPECT_TRUE(target("Add").visible);
}

TEST_F(BottomBarGlTest, theViewWindowShowsOnlyShow2DWhilePlayingAndAClickIntoTheViewClosesIt) {
  clickLabel("ViewEyeIcon");
  ASSERT_TRUE(framesUntil([this] { return ui->bottomBar->isViewOptionsOpen() && target("Screen Shaders").visible; }))
      << "the view options";
  for (const char* label : {"Show 2D", "Show Lights", "Show Grid", "Screen Shaders"}) {
    EXPECT_TRUE(target(label).visible) << label;
  }
  ImGuiWindow* popup = ImGui::FindWindowByName("ViewOptionsPopup");
  ASSERT_NE(popup, nullptr);
  // The window keeps at least 10 pixels from either side of the screen.
  EXPECT_GE(popup->Pos.x, 10.0f);
  EXPECT_LE(popup->Pos.x + popup->Size.x, 1280.0f - 10.0f);

  // The old value is kept and compared, so the check holds whichever way the grid was set at the
  // start.
  const bool grid = engine->showGridInEditMode;
  clickLabel("Show Grid");
  EXPECT_TRUE(framesUntil([&] { return engine->showGridInEditMode != grid; })) << "Show Grid";

  engine->setRunning(true);
  frames(2);
  EXPECT_TRUE(target("Show 2D").visible);
  EXPECT_TRUE(drawnRecords("Show Lights").empty());
  EXPECT_TRUE(drawnRecords("Show Grid").empty());
  engine->setRunning(false);

  // A point in the view, away from the bar at the bottom.
  agentClick(ImVec2(640, 400));
  EXPECT_TRUE(framesUntil([this] { return !ui->bottomBar->isViewOptionsOpen(); })) << "a click into the view";
}

TEST_F(BottomBarGlTest, mutedTheSoundButtonReadsUnmute) {
  auto sound = engine->getSoundManager();
  ASSERT_NE(sound, nullptr);
  int mutes = 0;
  // The counter takes the place of the editor's action, so the click is counted but the sound is
  // left to be muted by hand below.
  ui->bottomBar->setOnMute([&] { ++mutes; });
  clickLabel("Mute");
  EXPECT_TRUE(framesUntil([&] { return mutes > 0; })) << "Mute";
  EXPECT_EQ(mutes, 1) << "the button fires the editor's action";
  // toggleMute flips the state, so it is called only when the sound is not muted yet.
  if (!sound->isMuted()) sound->toggleMute();
  frames(2);
  EXPECT_TRUE(target("Unmute").visible);
  // Labels are compared whole, so the "Unmute" button is not taken for "Mute".
  EXPECT_TRUE(drawnRecords("Mute").empty());
  sound->toggleMute();
  frames(2);
  EXPECT_TRUE(target("Mute").visible);
}

TEST_F(BottomBarGlTest, theGizmoButtonsSetTheGizmoType) {
  auto gizmo = engine->getGizmo();
  ASSERT_NE(gizmo, nullptr);
  // Two different types in a row: whatever the gizmo started with, at least one of the clicks has
  // to change it.
  clickLabel("Copy");
  EXPECT_TRUE(framesUntil([&] { return gizmo->getGizmoType() == GizmoType::Copy; })) << "Copy";
  clickLabel("Move");
  EXPECT_TRUE(framesUntil([&] { return gizmo->getGizmoType() == GizmoType::Move; })) << "Move";
}

TEST_F(BottomBarGlTest, allFourteenIconsLoadFromTheProjectsMedia) {
  for (int i = 0; i < BottomBar::IconCount; ++i) {
    // Icon values index iconFiles directly, so a failure names the file that did not load.
    EXPECT_NE(ui->bottomBar->getIcon(static_cast<BottomBar::Icon>(i)), nullptr) << BottomBar::iconFiles[i];
  }
  EXPECT_EQ(logged("BottomBar: failed to load icon"), 0u);
}

TEST_F(BottomBarGlTest, aMissingIconIsLoggedOnceAndTheBarStillDraws) {
  auto& groups = Ogre::ResourceGroupManager::getSingleton();
  const std::string folder = UiImageGroup::mediaFolder("editor");
  const Ogre::FileInfoListPtr found = groups.findResourceFileInfo(BottomBar::kIconGroup, "rewind.png");
  // The icon must come from this one folder; a second copy elsewhere in the group would still be
  // found once the folder is removed.
  ASSERT_EQ(found->size(), 1u);
  ASSERT_EQ(found->front().archive->getName(), folder);
  // A copy of the icons without the rewind icon stands in for the folder.
  TempDir media;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().filename() != "rewind.png") {
      std::filesystem::copy_file(entry.path(), media / entry.path().filename());
    }
  }
  // The engine's plain pointer is cleared first, so it never points at a destroyed UI.
  engine->ui = nullptr;
  ui.reset();
  // A texture already loaded under this name would be handed out again without a look at the
  // folder, so it is dropped before the locations are swapped.
  Ogre::TextureManager::getSingleton().unload("rewind.png", BottomBar::kIconGroup);
  Ogre::TextureManager::getSingleton().remove("rewind.png", BottomBar::kIconGroup);
  groups.removeResourceLocation(folder, BottomBar::kIconGroup);
  groups.addResourceLocation(media.path().string(), "FileSystem", BottomBar::kIconGroup);
  // The rebuilt UI has to load its icons anew, now from the copied folder.
  ui = std::make_unique<AllUI>("allUI");
  engine->ui = ui.get();
  frames(3);
  // The resource groups are shared through a singleton, so the real folder is put back as soon as
  // the frames have been drawn.
  groups.removeResourceLocation(media.path().string(), BottomBar::kIconGroup);
  groups.addResourceLocation(folder, "FileSystem", BottomBar::kIconGroup);
  EXPECT_EQ(logged("BottomBar: failed to load icon rewind.png"), 1u);
  // Together with the line above, this shows that no other icon failed and that three frames did
  // not repeat the message.
  EXPECT_EQ(logged("BottomBar: failed to load icon"), 1u);
  EXPECT_EQ(ui->bottomBar->getIcon(BottomBar::RewindIcon), nullptr);
  EXPECT_TRUE(target("Rewind").visible) << "a blank button in its place";
  EXPECT_TRUE(target("Play").visible);
}

TEST_F(ChromeGlTest, enterTwiceInTheFindFieldSelectsTheSecondMatchAndLeavesTheTextAsItWas) {
  const std::string text = "<A>Level</A>\n<B>Level</B>\n<C>Level</C>\n";
  ASSERT_TRUE(ui->tabs->selectTab("Source"));
  ui->sourceEditor->setText(text);
  ui->sourceEditor->openFind();
  ui->sourceEditor->setFindText("Level", "");
  // Focus arrives in a later frame, and an Enter sent before that would not go to the find field.
  ASSERT_TRUE(framesUntil([this] { return ui->sourceEditor->isFindFieldActive(); })) << "Find/Replace focuses the field";
  // The frame between press and release lets the UI see the key held down.
  const auto pressEnter = [this] {
    engine->dispatchSyntheticKey(OgreBites::SDLK_RETURN, 0, true);
    frames(1);
    engine->dispatchSyntheticKey(OgreBites::SDLK_RETURN, 0, false);
  };
  const auto selected = [this](std::size_t at) {
    const auto match = ui->sourceEditor->getSelectedMatch();
    // A match is a start and an end offset, and "Level" is 5 long. The first is 3 to 8; each line
    // takes 13 characters, so the second is 16 to 21. The field must stay active, since selecting
    // a match could take the keyboard away from it.
    return match && match->first == at && match->second == at + 5 && ui->sourceEditor->isFindFieldActive();
  };
  const std::size_t first = text.find("Level");
  const std::size_t second = text.find("Level", first + 1);
  pressEnter();
  ASSERT_TRUE(framesUntil([&] { return selected(first); })) << "the first match, the field keeping the keyboard";
  EXPECT_EQ(ui->sourceEditor->getFindStatus(), "1 of 3");
  pressEnter();
  ASSERT_TRUE(framesUntil([&] { return selected(second); })) << "the second match";
  EXPECT_EQ(ui->sourceEditor->getFindStatus(), "2 of 3");
  // With a match selected, an Enter that reached the editor would replace the word with a line
  // break.
  EXPECT_EQ(ui->sourceEditor->getText(), text) << "no Enter reached the text";
  EXPECT_NE(ImGui::GetActiveID(), 0u);
}
