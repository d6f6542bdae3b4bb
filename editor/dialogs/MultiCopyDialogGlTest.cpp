// The copy-count dialog on a whole engine under Xvfb: drawn by a host of
// the test's own (with the on-screen keyboard over it in mobile mode) and
// by the editor's UI root, typed into and pressed through the engine's
// synthetic input, the number read back from what the dialog drew.
#include "editor/dialogs/MultiCopyDialog.h"

#include "editor/chrome/AllUI.h"
#include "editor/chrome/AllUIGlFixture.h"
#include "editor/chrome/BottomBar.h"
#include "editor/dialogs/MobileBottomBar.h"
#include "engine/core/HostEngineFixture.h"
#include "engine/engineui/DrawnTextTestSupport.h"
#include "engine/engineui/VirtualKeyboard.h"
#include "engine/engineui/VirtualKeyboardTestGeometry.h"

#include <OgreRenderTargetListener.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cctype>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Must equal the popup id in the dialog's source, because `popup` finds the window by this exact
// name.
constexpr const char* kTitle = "Smart Copy";

// A host that draws the dialog, then the engine UI's last layer (the
// on-screen keyboard), as the player does.
class CopyCountHostEngine : public FullHdHostEngine {
 public:
  // The base update comes first and the overlay last, so the keyboard is drawn over the dialog and
  // not under it.
  void preViewportUpdate(const Ogre::RenderTargetViewportEvent& event) override {
    FullHdHostEngine::preViewportUpdate(event);
    if (dialog) dialog->draw(event);
    drawOverlay(event);
  }
  // Not owned. It is null until the fixture has built its dialog, and the fixture nulls it again
  // before destroying that dialog.
  MultiCopyDialog* dialog = nullptr;
};

// The count the dialog shows: the digits it drew after its caption.
std::string shownCount(ImGuiWindow* window) {
  // The caption is searched for without blanks, so this relies on `drawnText` giving the glyphs
  // without the spaces between words.
  const std::string text = drawnText(window);
  const std::string caption = "Numberofcopies";
  const std::size_t at = text.find(caption);
  // No caption means no count. The empty string equals none of the expected numbers, so a
  // comparison fails instead of passing by accident.
  if (at == std::string::npos) return "";
  std::size_t end = at + caption.size();
  if (end < text.size() && text[end] == '-') ++end;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  // For "Numberofcopies-3" the caption ends at 14, the sign moves `end` to 15 and the digit to 16,
  // so the result is "-3". Keeping the sign lets a test tell an uncorrected negative number from a
  // positive one.
  return text.substr(at + caption.size(), end - at - caption.size());
}

// Finding and pressing the dialog's controls, for either host.
template <class Base>
class CopyCountDialogDriver : public Base {
 protected:
  using Base::agentClick;
  using Base::engine;
  using Base::frames;
  using Base::framesUntil;
  using Base::tracker;

  // Once drawn in its place: the dialog opens in the frames after what
  // asks for it.
  void press(const std::string& label) {
    ImVec2 centre;
    // ASSERT leaves only this helper, not the test that called it; the tests therefore still check
    // the effect of the press themselves.
    ASSERT_TRUE(this->settledAt(label, centre)) << label;
    agentClick(centre);
  }
  static ImGuiWindow* popup() {
    // ImGui keeps a window's record after it stops being drawn, so finding the name is not enough;
    // `Active` tells whether the popup is really up.
    ImGuiWindow* window = ImGui::FindWindowByName(kTitle);
    return window && window->Active ? window : nullptr;
  }
  // The number field: the one unlabelled input the popup drew last frame.
  ImVec2 field() {
    const ImGuiWindow* window = popup();
    for (const auto& record : tracker.getRecords()) {
      const bool input = (record.statusFlags & ZrvImguiUiTracker::kStatusInputable) != 0;
      // The frame check skips records left from an earlier opening, whose rectangles may no longer
      // match. With no popup up, `window` is null, nothing matches and the failure below is
      // reported.
      if (window && record.windowId == window->ID && input && record.label.empty() &&
          record.lastSeenFrame == ImGui::GetFrameCount()) {
        return ImVec2((record.rectMin.x + record.rectMax.x) / 2, (record.rectMin.y + record.rectMax.y) / 2);
      }
    }
    ADD_FAILURE() << "no number field drawn";
    return ImVec2(-1, -1);
  }
  // Replaces the field's text as an agent types, then a click on the
  // caption leaves it (Enter would press OK).
  void typeCount(const std::string& text) {
    // One fresh frame makes the field's record current before `field` compares frame numbers.
    frames(1);
    agentClick(field());
    // Typed text goes to the active item, so typing before the click has activated the field would
    // be lost.
    ASSERT_TRUE(framesUntil([] { return ImGui::GetActiveID() != 0; })) << "the number took no keyboard";
    typeText(text);
    const ImGuiWindow* window = popup();
    ASSERT_NE(window, nullptr);
    // The point lies 4 pixels inside the content area, below the title bar, where the caption is
    // the first thing drawn. Clicking there takes the keyboard from the field without touching a
    // button, and the dialog then corrects the number.
    agentClick(ImVec2(window->Pos.x + window->WindowPadding.x + 4,
                      window->Pos.y + window->TitleBarHeight() + window->WindowPadding.y + 4));
  }
  // Replaces the text of the field with the keyboard, as an agent types.
  void typeText(const std::string& text) {
    std::string error;
    ASSERT_TRUE(engine->queueSyntheticText(text, true, error)) << error;
    this->playQueued();
  }
  std::string shown() {
    // Draws once more so the text read back reflects input that has already been played.
    frames(1);
    return shownCount(popup());
  }
  void pressKey(const std::string& key) {
    std::string error;
    ASSERT_TRUE(engine->queueSyntheticKeys({key}, 0.05f, error)) << error;
    this->playQueued();
  }
};

class MultiCopyDialogGlTest : public CopyCountDialogDriver<HostEngineTestOf<CopyCountHostEngine>> {
 protected:
  void SetUp() override {
    CopyCountDialogDriver::SetUp();
    // A failed ASSERT in the base `SetUp` returns only from that function. Without this check the
    // lines below would use an engine that may not exist.
    if (HasFatalFailure()) return;
    dialog = std::make_unique<MultiCopyDialog>("multiCopyDialog");
    engine->dialog = dialog.get();
    frames(2);
  }
  void TearDown() override {
    // The order matters: the host lets go of the dialog, then the dialog is destroyed, and only
    // then the engine under it is torn down. `engine` is tested because `TearDown` also runs after
    // a failed `SetUp`.
    if (engine) engine->dialog = nullptr;
    dialog.reset();
    CopyCountDialogDriver::TearDown();
    // The offset belongs to the class and not to one dialog, so a value left by the touch test
    // would reach the tests after it.
    BaseUI::keyboardOffset = 0.0f;
  }
  void openRecording() {
    // Each call is appended, so comparing `counts` with a list of one element checks both the
    // number and that the callback ran just once.
    dialog->open([this](int count) { counts.push_back(count); });
    frames(2);
  }
  // A click on the title bar's close button, drawn without a label.
  void pressCloseButton() {
    ImGuiWindow* window = popup();
    ASSERT_NE(window, nullptr);
    const ImRect bar = window->TitleBarRect();
    const float side = ImGui::GetFontSize();
    // The button is taken as a square with the font size as its side, at the right end of the bar.
    // With a right edge of 1120, a top of 400, font size 13 and vertical padding 3, the click
    // lands at (1113.5, 409.5).
    agentClick(ImVec2(bar.Max.x - side / 2, bar.Min.y + ImGui::GetStyle().FramePadding.y + side / 2));
  }

  std::unique_ptr<MultiCopyDialog> dialog;
  std::vector<int> counts;
};

}  // namespace

TEST_F(MultiCopyDialogGlTest, anUntouchedOkPassesFiveOnceAndCloses) {
  EXPECT_EQ(popup(), nullptr);
  openRecording();
  ASSERT_NE(popup(), nullptr);
  EXPECT_EQ(shown(), "5");
  // Holds because this host's screen gives a dialog scale of 1; another screen size could change
  // the expected width.
  EXPECT_FLOAT_EQ(popup()->Size.x, 320.0f);
  press("OK");
  EXPECT_TRUE(framesUntil([this] { return !counts.empty(); })) << "OK";
  EXPECT_EQ(counts, std::vector<int>{5});
  EXPECT_FALSE(dialog->isShowing());
  // OK only asks ImGui to close the popup, and the window counts as active until a later frame,
  // hence the wait.
  EXPECT_TRUE(framesUntil([] { return popup() == nullptr && ImGui::GetTopMostPopupModal() == nullptr; }))
      << "no modal is left up";
}

TEST_F(MultiCopyDialogGlTest, aTypedCountIsHeldWithinOneToNinetyNineAsShownAndAsPassed) {
  // The cases lie on both sides of the limits: 0 and -3 rise to 1, 100 and 150 fall to 99, while
  // 99 and 42 pass unchanged.
  const struct {
    const char* typed;
    const char* shown;
    int passed;
  } cases[] = {{"0", "1", 1}, {"-3", "1", 1}, {"150", "99", 99}, {"100", "99", 99}, {"99", "99", 99}, {"42", "42", 42}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    counts.clear();
    openRecording();
    typeCount(c.typed);
    // Waits for the corrected number to be drawn before OK is pressed, so the field's own
    // correction is tested apart from the one made when the number is passed on.
    EXPECT_TRUE(framesUntil([&] { return shown() == c.shown; })) << shown();
    press("OK");
    EXPECT_TRUE(framesUntil([this] { return !counts.empty(); })) << "OK";
    EXPECT_EQ(counts, std::vector<int>{c.passed});
  }
}

// The number has the keyboard as the dialog opens: typed at once it
// replaces the 5, and Enter presses OK with it.
TEST_F(MultiCopyDialogGlTest, aCountTypedAtOnceAndEnterPassItAndClose) {
  openRecording();
  // There is no click on the field first, so this depends on the focus requested by `open`. If the
  // 5 were focused but not selected, the text would become 512 or 125 and the dialog would show 99
  // instead of 12.
  typeText("12");
  EXPECT_TRUE(framesUntil([this] { return shown() == "12"; })) << shown();
  pressKey("Enter");
  EXPECT_TRUE(framesUntil([this] { return !counts.empty(); })) << "Enter";
  EXPECT_EQ(counts, std::vector<int>{12});
  EXPECT_FALSE(dialog->isShowing());
  EXPECT_TRUE(framesUntil([] { return popup() == nullptr; }));
}

TEST_F(MultiCopyDialogGlTest, cancelTheCloseButtonAndEscapeNeverCallBack) {
  const struct {
    const char* way;
    std::function<void()> close;
  } cases[] = {{"Cancel", [this] { press("Cancel"); }},
               {"close button", [this] { pressCloseButton(); }},
               {"Escape", [this] { pressKey("Esc"); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    openRecording();
    // A number other than the default shows that the edit reached the dialog, so the later check
    // for 5 proves a reset.
    typeCount("7");
    ASSERT_TRUE(framesUntil([this] { return shown() == "7"; })) << shown();
    c.close();
    EXPECT_TRUE(framesUntil([this] {
      return !dialog->isShowing() && popup() == nullptr && ImGui::GetTopMostPopupModal() == nullptr;
    })) << "closed";
    EXPECT_FALSE(dialog->isShowing());
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(ImGui::GetTopMostPopupModal(), nullptr);
  }
  // Checked once after all three ways, since `counts` is not cleared in the loop: a single call
  // from any of them would remain in it.
  EXPECT_TRUE(counts.empty());
  openRecording();
  EXPECT_EQ(shown(), "5") << "the count is not remembered between openings";
}

TEST_F(MultiCopyDialogGlTest, openingAgainResetsToFiveAndDropsTheEarlierCallbackUncalled) {
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> watch = token;
  int earlier = 0;
  // Moving the token in makes the stored callback its sole owner, so `watch` expires exactly when
  // the dialog destroys that callback.
  dialog->open([&earlier, token = std::move(token)](int) { ++earlier; });
  frames(2);
  typeCount("42");
  ASSERT_TRUE(framesUntil([this] { return shown() == "42"; })) << shown();
  // Opens again while the first popup is still up, without a dismissal in between.
  openRecording();
  EXPECT_TRUE(watch.expired()) << "the earlier callback is destroyed";
  EXPECT_EQ(shown(), "5");
  press("OK");
  EXPECT_TRUE(framesUntil([this] { return !counts.empty(); })) << "OK";
  EXPECT_EQ(counts, std::vector<int>{5});
  EXPECT_EQ(earlier, 0);
}

TEST_F(MultiCopyDialogGlTest, aCallbackThatOpensTheDialogAgainLeavesItOpenWithTheNewCallback) {
  std::vector<int> first;
  dialog->open([&](int count) {
    first.push_back(count);
    // Runs while `drawBody` is on its last step. OK has already cleared `isOpen` and emptied the
    // callback member, so the state set by this nested call is not undone after it returns.
    dialog->open([this](int again) { counts.push_back(again); });
  });
  frames(2);
  typeCount("3");
  press("OK");
  EXPECT_TRUE(framesUntil([&] { return !first.empty(); })) << "OK";
  EXPECT_EQ(first, std::vector<int>{3});
  EXPECT_TRUE(dialog->isShowing());
  frames(2);
  ASSERT_NE(popup(), nullptr) << "shown again";
  EXPECT_EQ(shown(), "5");
  press("OK");
  EXPECT_TRUE(framesUntil([this] { return !counts.empty(); })) << "OK";
  // The first list still holds one entry after the second OK, so the old callback was not kept
  // beside the new one.
  EXPECT_EQ(first, std::vector<int>{3});
  EXPECT_EQ(counts, std::vector<int>{5});
  EXPECT_FALSE(dialog->isShowing());
}

TEST_F(MultiCopyDialogGlTest, withAnEmptyCallbackOkOnlyCloses) {
  // An empty function is a valid argument: the dialog tests it before calling, so OK must close
  // without an error.
  dialog->open(nullptr);
  frames(2);
  ASSERT_NE(popup(), nullptr);
  press("OK");
  EXPECT_TRUE(framesUntil([this] { return !dialog->isShowing(); })) << "OK";
  EXPECT_TRUE(framesUntil([] { return popup() == nullptr; }));
}

TEST_F(MultiCopyDialogGlTest, aFailingCallbackIsLoggedAndTheFrameGoesOn) {
  // The throw comes after the popup has ended, so the ImGui stack is balanced when the guard
  // catches it and `draw` can still pop its style.
  dialog->open([](int) { throw std::runtime_error("no copies"); });
  frames(2);
  press("OK");
  EXPECT_TRUE(framesUntil([this] { return log.recorder().contains("Error in MultiCopyDialog::draw: no copies"); }));
  // An int is not a `std::exception`, so this takes the guard's other branch, which has no message
  // to log.
  dialog->open([](int) { throw 1; });
  frames(2);
  press("OK");
  EXPECT_TRUE(framesUntil([this] { return log.recorder().contains("Unknown error in MultiCopyDialog::draw"); }));
  openRecording();
  press("OK");
  EXPECT_TRUE(framesUntil([this] { return !counts.empty(); })) << "later openings work";
  EXPECT_EQ(counts, std::vector<int>{5}) << "later openings work";
}

TEST_F(MultiCopyDialogGlTest, onTouchTheKeyboardsEntryIsHeldWithinOneToNinetyNine) {
  engine->mobile = true;
  const struct {
    std::vector<std::string> keys;
    // The first key removes the 5, and what follows builds the new number: 1, 5, 0 makes 150 and
    // is held to 99. With nothing typed after it the field is left empty, and the dialog settles
    // on 1.
    const char* shown;
  } cases[] = {{{"<x"}, "1"}, {{"<x", "1", "5", "0"}, "99"}, {{"<x", "0"}, "1"}, {{"<x", "3", "2"}, "32"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    counts.clear();
    openRecording();
    ASSERT_EQ(shown(), "5");
    agentClick(field());
    const auto keyboard = engine->getVirtualKeyboard();
    ASSERT_TRUE(keyboard);
    ASSERT_TRUE(framesUntil([&] { return keyboard->visible; })) << "the field's tap";
    ASSERT_EQ(keyboard->getLayoutKind(), VirtualKeyboard::NumericOnly);
    for (const std::string& key : c.keys) {
      const auto [row, index] = keyboardKeyPosition(*keyboard, key);
      // The key's rectangle is computed for the host's 1920 by 1080 screen, so these numbers must
      // follow the host if its size changes.
      agentClick(keyboardKeyRect(*keyboard, row, index, 0, 1920, 1080).center());
    }
    EXPECT_TRUE(framesUntil([&] { return shown() == c.shown; })) << shown();
    press("OK");
    EXPECT_TRUE(framesUntil([this] { return !counts.empty(); })) << "OK";
    // Deriving the expected argument from the shown text ties the two together: what the user sees
    // is what the callback gets.
    EXPECT_EQ(counts, std::vector<int>{std::stoi(c.shown)});
    // The press closed the keyboard, which then keeps fields from opening
    // it for a while.
    EXPECT_FALSE(keyboard->visible);
    // Without this wait the next case's tap on the field could come while the guard is still
    // counting, and the keyboard would stay hidden.
    ASSERT_TRUE(framesUntil([&] { return keyboard->closeGuardFrames == 0; }));
  }
}

namespace {

// Reuses the same driver on the editor's own UI root. The dialog here belongs to that root, so no
// host has to draw it.
class RootCopyCountGlTest : public CopyCountDialogDriver<AllUIGlTest> {};

}  // namespace

TEST_F(RootCopyCountGlTest, theRootDrawsTheCopyCountDialogButNeverThePlayBar) {
  // The lookup by name must return the very objects the root owns, which also shows that no second
  // element took the name.
  EXPECT_EQ(BaseUI::getElementByName("multiCopyDialog"), ui->multiCopyDialog.get());
  EXPECT_EQ(BaseUI::getElementByName("mobileBottomBar"), ui->mobileBottomBar.get());
  for (const bool mobile : {false, true}) {
    SCOPED_TRACE(mobile ? "mobile" : "desktop");
    engine->mobile = mobile;
    tracker.arm();
    frames(2);
    // The second label is the one the next test presses as the play button, so its absence here is
    // a matter of who draws it and not of a wrong label.
    for (const char* label : {"\xE2\x98\xB0", "\xE2\x96\xB6", "\xE2\x8F\xAA"}) {
      EXPECT_FALSE(tracker.findTarget(label, 0, false, false).found) << label;
    }
  }
  engine->mobile = false;
  // The panels that mobile mode hid are back before a modal opens over them.
  frames(2);
  std::vector<int> counts;
  ui->multiCopyDialog->open([&](int count) { counts.push_back(count); });
  frames(2);
  ASSERT_NE(popup(), nullptr);
  typeCount("12");
  EXPECT_TRUE(framesUntil([this] { return shown() == "12"; })) << shown();
  press("OK");
  EXPECT_TRUE(framesUntil([&] { return !counts.empty(); })) << "OK";
  EXPECT_EQ(counts, std::vector<int>{12});
}

TEST_F(RootCopyCountGlTest, theRootsPlayBarCallsTheRootsDesktopBar) {
  int plays = 0;
  ui->bottomBar->setOnPlay([&] { ++plays; });
  // The root does not draw the play bar itself, so the test gives its buttons a window of their
  // own to be pressed in.
  engine->hostUi = [this] {
    ImGui::SetNextWindowPos(ImVec2(600, 300));
    ImGui::SetNextWindowSize(ImVec2(300, 100));
    // Over the root's panels, which are drawn after it.
    ImGui::SetNextWindowFocus();
    ImGui::Begin("PlayBarHost", nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoDecoration);
    ui->mobileBottomBar->drawPriorityButtons();
    ImGui::End();
  };
  press("\xE2\x96\xB6");
  EXPECT_TRUE(framesUntil([&] { return plays > 0; })) << "the play button";
  // The wait above ends at the first call, and this catches a press that reached the desktop bar
  // twice.
  EXPECT_EQ(plays, 1);
}
