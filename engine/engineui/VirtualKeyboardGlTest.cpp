// The on-screen keyboard as a touch user sees it: drawn by a host engine
// after its own panel in a 1920 x 1080 window under Xvfb, pressed through
// the engine's synthetic input.
#include "engine/engineui/VirtualKeyboard.h"

#include "engine/core/HostEngineFixture.h"
#include "engine/engineui/VirtualKeyboardTestGeometry.h"
#include "testing/GlTestWindow.h"
#include "utils/desktop/IClip.h"

#include <OgreFrameListener.h>
#include <OgreRenderTargetListener.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreViewport.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

constexpr float kWidth = 1920.0f;
constexpr float kHeight = 1080.0f;

// A host program on a touch platform with a full-HD window.
class TouchHostEngine : public FullHdHostEngine {
 public:
  // Touch mode is on from construction, before the fixture uses the engine; the desktop-mode test
  // switches it off again afterwards.
  TouchHostEngine() { mobile = true; }
};

// A clipboard held in memory. Tests fill text to feed Paste and read it to see what Copy wrote, so
// the desktop's clipboard stays out of the results.
class GlTestClip : public IClip {
 public:
  void getText(std::string& out) const override { out = text; }
  void setText(const std::string& value) override { text = value; }
  std::string text;
};

struct Rgb {
  int r;
  int g;
  int b;
};

class VirtualKeyboardGlTest : public HostEngineTestOf<TouchHostEngine> {
 protected:
  // The base goes first because everything below uses its engine. A fatal failure there returns
  // from the base method alone, so it has to be checked here before engine is touched.
  void SetUp() override {
    HostEngineTestOf::SetUp();
    if (HasFatalFailure()) return;
    // The tests probe absolute pixels worked out for this size, so another window size must stop
    // the test here and not show up as wrong colours.
    ASSERT_EQ(engine->getWindowWidth(), 1920u);
    ASSERT_EQ(engine->getWindowHeight(), 1080u);
    engine->enableGrid(false);
    clearToBlack();
    setKeyboardClipboardBackendForTesting(&clip);
    keyboard = std::make_shared<VirtualKeyboard>("VirtualKeyboard");
    // Runs inside the engine's frames, so a change to the keyboard becomes visible after the next
    // frames() call.
    engine->hostUi = [this] {
      drawHostPanel();
      keyboard->draw(viewportEvent);
    };
    // Parks the pointer above the keyboard's top at 837 and outside the host panel. Over a key it
    // would bring up the hovered fill, 0.38 * 255 = 97, where the tests expect 71.
    moveMouse(960, 100);
    frames(3);
  }
  // The order matters: hostUi calls through keyboard, so the pointer is dropped after the base
  // teardown. The clipboard backend is a bare pointer to a member of this fixture, and
  // keyboardOffset is shared by all of BaseUI, so both are reset or they would leak into the next
  // test.
  void TearDown() override {
    HostEngineTestOf::TearDown();
    keyboard.reset();
    setKeyboardClipboardBackendForTesting(nullptr);
    BaseUI::keyboardOffset = 0.0f;
  }

  // The host's own panel, drawn before the keyboard.
  void drawHostPanel() {
    ImGui::SetNextWindowPos(ImVec2(20, 20));
    ImGui::SetNextWindowSize(ImVec2(300, 200));
    ImGui::Begin("Host", nullptr, ImGuiWindowFlags_NoSavedSettings);
    ImGui::TextUnformatted("host");
    ImGui::End();
  }

  void moveMouse(int x, int y) { engine->dispatchSyntheticMouseMove(x, y, 0, 0); }
  // A left click played frame by frame: down in one frame, up the next.
  void clickAt(ImVec2 at) {
    const int x = static_cast<int>(at.x);
    const int y = static_cast<int>(at.y);
    moveMouse(x, y);
    engine->dispatchSyntheticMouseButton(x, y, OgreBites::BUTTON_LEFT, true);
    frames(1);
    engine->dispatchSyntheticMouseButton(x, y, OgreBites::BUTTON_LEFT, false);
    frames(1);
  }
  // Passes a left edge of 0 and the full window width, so the centre holds for a keyboard without
  // bounds. It is not meant for use after setKeyboardBounds.
  ImVec2 keyCenter(const std::string& label) const {
    const auto [row, index] = keyboardKeyPosition(*keyboard, label);
    return keyboardKeyRect(*keyboard, row, index, 0, kWidth, kHeight).center();
  }
  // Binds without a document node, so the callback is the one outlet. It receives the whole text
  // after each change and not the single character: typing q after "a" records "aq".
  void bindField(const std::string& value = "") {
    keyboard->setActiveInput(
        "field", value, [this](const std::string& text) { told.push_back(text); }, false);
  }
  // Binding comes before showing; the other way round would also work, but close() drops the
  // binding, so a reopened keyboard needs this call again.
  void show(const std::string& value = "") {
    bindField(value);
    keyboard->setVisible(true);
    frames(2);
  }

  Rgb pixel(int x, int y) {
    const Ogre::ColourValue colour =
        GlTestWindow::pixelOf(*engine->getWindow(), static_cast<unsigned>(x), static_cast<unsigned>(y));
    return {static_cast<int>(std::lround(colour.r * 255)), static_cast<int>(std::lround(colour.g * 255)),
            static_cast<int>(std::lround(colour.b * 255))};
  }
  // The tolerance of 3 per channel absorbs rounding of the float colours, such as 71.4 stored as
  // 71, and is still far smaller than the distance between the fills compared here.
  void expectPixel(int x, int y, Rgb expected, const char* what) {
    const Rgb seen = pixel(x, y);
    EXPECT_NEAR(seen.r, expected.r, 3) << what << " at " << x << "," << y;
    EXPECT_NEAR(seen.g, expected.g, 3) << what << " at " << x << "," << y;
    EXPECT_NEAR(seen.b, expected.b, 3) << what << " at " << x << "," << y;
  }

  std::shared_ptr<VirtualKeyboard> keyboard;
  GlTestClip clip;
  Ogre::RenderTargetViewportEvent viewportEvent{};
  // The texts passed to the callback, oldest first; a test that reuses the fixture for several
  // cases has to clear it.
  std::vector<std::string> told;
};

constexpr Rgb kBlack{0, 0, 0};
// The normal fill of a character key in 0 to 255: 0.28 * 255 = 71.4 and 0.33 * 255 = 84.15. It
// must follow kCharacterPalette.
constexpr Rgb kKeyFill{71, 71, 84};
constexpr Rgb kKeyboardBackground{30, 30, 35};
constexpr Rgb kPopupFill{89, 140, 191};

}  // namespace

TEST_F(VirtualKeyboardGlTest, theKeyboardSitsAtTheBottomWithItsKeysOverItsBackground) {
  show();
  ImGuiWindow* window = ImGui::FindWindowByName("##VirtualKeyboard");
  ASSERT_NE(window, nullptr);
  // The window height less the keyboard's height: 1080 - 242.76 = 837.24. The tolerance also
  // accepts a floored 837.
  EXPECT_NEAR(window->Pos.y, 837.24f, 0.25f) << "ImGui may floor the top";
  EXPECT_EQ(window->Pos.x, 0.0f);
  // This probe and the next lie about three pixels above and two below the top edge, so a shift of
  // the window by a few pixels fails one of them.
  expectPixel(960, 834, kBlack, "above the top");
  expectPixel(960, 839, kKeyboardBackground, "the window's top padding");
  expectPixel(20, 880, kKeyFill, "the first key");
  expectPixel(193, 880, kKeyboardBackground, "the gap to the next key");
  EXPECT_NEAR(BaseUI::keyboardOffset, 242.76f, 1e-3);
}

TEST_F(VirtualKeyboardGlTest, aClickOnAKeyTypesItAndShowsItsCharacterForEighteenFrames) {
  struct Case {
    bool shifted;
    std::string typed;
  };
  for (const Case& c : {Case{false, "q"}, Case{true, "Q"}}) {
    SCOPED_TRACE(c.typed);
    told.clear();
    show("");
    if (c.shifted) agentClick(keyCenter("Shift"));
    // The Shift click is played over frames, so the state is awaited before q is queued; otherwise
    // q could arrive first and type in lower case.
    ASSERT_TRUE(framesUntil([&] { return keyboard->isShiftActive() == c.shifted; })) << "Shift";
    std::string error;
    const ImVec2 q = keyCenter("q");
    ASSERT_TRUE(engine->queueSyntheticClick(static_cast<int>(q.x), static_cast<int>(q.y), OgreBites::BUTTON_LEFT,
                                            0.05f, error));
    int shownFrames = 0;
    bool probed = false;
    // The loop runs far past the expected 18 frames, so a pop-up that stays too long, or comes
    // back, raises the count and fails the test.
    for (int i = 0; i < 120; ++i) {
      frames(1);
      if (!keyboard->isPopupActive()) continue;
      ++shownFrames;
      // Checked in each frame it shows: the shift is dropped as soon as the character is typed,
      // and the pop-up must still read Q.
      EXPECT_EQ(keyboard->getPopupText(), c.typed);
      if (probed) continue;
      probed = true;
      const ImVec2 at = keyboard->getPopupPosition();
      expectPixel(static_cast<int>(at.x) + 4, static_cast<int>(at.y) + 21, kPopupFill, "the pop-up");
    }
    EXPECT_EQ(shownFrames, 18);
    // One entry proves that press and release together typed the key once.
    EXPECT_EQ(told, std::vector<std::string>{c.typed});
    keyboard->setVisible(false);
    // close() sets a guard of 15 frames; sixteen are played so that the next case starts without
    // it.
    frames(16);
  }
}

TEST_F(VirtualKeyboardGlTest, boundsPlaceTheKeyboardAndItsRowsShareTheirWidth) {
  keyboard->setKeyboardBounds(300, 600);
  show();
  // The bounds span x = 300 to 900, so the probes at 290 and 903 lie just outside and must show
  // the cleared black.
  expectPixel(290, 880, kBlack, "left of the bounds");
  expectPixel(310, 880, kKeyFill, "the first key");
  // 600 less 4.2 padding each side: the keys share 591.6 px.
  expectPixel(893, 880, kKeyFill, "the row's last key, ending at 895.8");
  expectPixel(898, 880, kKeyboardBackground, "the right padding");
  expectPixel(903, 880, kBlack, "right of the bounds");
}

TEST_F(VirtualKeyboardGlTest, aClickOutsideClosesTheKeyboardUnlessAKeyOrAnOpenerAskedForGrace) {
  struct Case {
    const char* what;
    std::function<void()> before;
    // Called after before has run, so the point can depend on the state that step left behind.
    std::function<ImVec2()> click;
    bool staysOpen;
  };
  const auto above = [] { return ImVec2(960, 700); };
  const std::vector<Case> cases = {
      {"above the top", [] {}, above, false},
      {"above, just after a key press", [this] { clickAt(keyCenter("q")); }, above, true},
      {"above, six frames after a key press",
       [this] {
         clickAt(keyCenter("q"));
         // A key press sets a guard of 5 frames. Six more frames outlast it, so the same click
         // that was ignored in the previous case now closes the keyboard.
         frames(6);
       },
       above, false},
      {"above, right after an opener", [this] { keyboard->openGuardFrames = 3; }, above, true},
      {"in the gap between two keys", [] {}, [] { return ImVec2(193, 895); }, true},
      {"in the gap between the toolbar buttons", [] {}, [] { return ImVec2(960, 850); }, true},
      {"beside bounds",
       [this] {
         // The click at x = 200, y = 950 is below the keyboard's top but left of its bounds, so it
         // tests the side check by itself.
         keyboard->setKeyboardBounds(300, 600);
         frames(1);
       },
       [] { return ImVec2(200, 950); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes what the previous case may have left: bounds, an open keyboard and the guard that
    // closing sets.
    keyboard->clearKeyboardBounds();
    keyboard->setVisible(false);
    frames(16);
    show();
    c.before();
    clickAt(c.click());
    EXPECT_EQ(keyboard->visible, c.staysOpen);
    if (!c.staysOpen) {
      EXPECT_EQ(BaseUI::keyboardOffset, 0.0f);
    }
  }
}

TEST_F(VirtualKeyboardGlTest, pasteFoundByLabelRunsOnceOnReleaseAndNotWhenTheFingerSlidesOff) {
  clip.text = "xy";
  show("a");
  const auto paste = tracker.findTarget("Paste", 0, false, true);
  ASSERT_TRUE(paste.found);
  agentClick(paste.center);
  // The clipboard is read through a callback, so the result is awaited over frames. The pasted
  // text goes after the bound one: "a" and "xy" give "axy".
  EXPECT_TRUE(framesUntil([this] { return !told.empty(); })) << "Paste";
  EXPECT_EQ(told, std::vector<std::string>{"axy"});

  std::string error;
  // Presses on Paste and releases at y = 300, above the keyboard. Nothing more may be pasted, and
  // the keyboard stays open because checkFocusState looks at where the button went down.
  ASSERT_TRUE(engine->queueSyntheticDrag(static_cast<int>(paste.center.x), static_cast<int>(paste.center.y), 960,
                                         300, OgreBites::BUTTON_LEFT, 0.2f, error))
      << error;
  playQueued();
  EXPECT_EQ(told, std::vector<std::string>{"axy"}) << "pressed, moved off and released";
  EXPECT_TRUE(keyboard->visible);

  const auto copy = tracker.findTarget("Copy", 0, false, true);
  ASSERT_TRUE(copy.found);
  agentClick(copy.center);
  // Copy takes the bound text, which holds the earlier paste; the clipboard still had "xy" until
  // now.
  EXPECT_TRUE(framesUntil([this] { return clip.text == "axy"; })) << clip.text;
}

TEST_F(VirtualKeyboardGlTest, inDesktopModeNothingIsDrawn) {
  engine->mobile = false;
  // setVisible(true) itself raises visible and the offset, so the expectations below show that
  // drawing in desktop mode takes both back.
  show("a");
  frames(2);
  EXPECT_FALSE(keyboard->visible);
  EXPECT_EQ(BaseUI::keyboardOffset, 0.0f);
  expectPixel(20, 880, kBlack, "where the first key would be");
  expectPixel(960, 1000, kBlack, "where the space bar would be");
  // Clicks where q would be: a keyboard that is not drawn must not type either.
  agentClick(ImVec2(20, 895));
  EXPECT_TRUE(told.empty());
}
