// The mobile panel under Xvfb: in the editor's UI root on a touch platform,
// in portrait, square and landscape windows, tapped and dragged with
// synthetic input as a user's finger does; and on its own, without the top
// bars, with tabs that fail.
#include "editor/dialogs/MobilePanel.h"

#include "editor/attributes/AttributesEditor.h"
#include "editor/blocks/Block.h"
#include "editor/blocks/BlocksPalette.h"
#include "editor/chrome/AllUI.h"
#include "editor/chrome/AllUIGlFixture.h"
#include "editor/chrome/Tabs.h"
#include "editor/chrome/TopBar.h"
#include "editor/chrome/Workflow.h"
#include "engine/app/Common.h"
#include "engine/core/HostEngineFixture.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/VirtualKeyboard.h"
#include "engine/input/ZrvInputStep.h"
#include "testing/StubHttpServer.h"
#include "utils/account/AccountTestFixture.h"
#include "testing/GlTestWindow.h"

#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <pugixml.hpp>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Window pixels from the top left corner, as ImGui reports them. The helpers return -1 in all four
// fields when there is nothing to measure, so a comparison with an expected position fails instead
// of matching a panel at 0.
struct PanelRect {
  float x, y, width, height;
};

// Null until the panel has been drawn once. ImGui keeps a window it has seen before even when it
// is no longer drawn, so a test for "not drawn" has to look at Active, not at the pointer.
ImGuiWindow* mobileWindow() { return ImGui::FindWindowByName("MobilePanel"); }

// Reads the position and size ImGui holds, without asking whether the window was drawn. While the
// panel is hidden this still gives its last place.
PanelRect drawnRect() {
  const ImGuiWindow* window = mobileWindow();
  if (!window) return {-1, -1, -1, -1};
  return {window->Pos.x, window->Pos.y, window->Size.x, window->Size.y};
}

// A finger's tap as steps of its own: down, held, up. Each step starts at
// a frame of its own, so ImGui sees the press however long frames take (a
// timed click can go down and up between two of ImGui's frames on a loaded
// machine).
std::vector<ZrvInputStep> tapSteps(ImVec2 at) {
  // The pointer moves to the spot before the press, in a step of its own, so ImGui already sees it
  // there when the button goes down. Fractions of a pixel are cut off.
  ZrvInputStep move{0, static_cast<int>(at.x), static_cast<int>(at.y)};
  ZrvInputStep down{1};
  ZrvInputStep hold{6};
  hold.seconds = 0.05f;
  ZrvInputStep up{2};
  return {move, down, hold, up};
}

// Whether a child region whose name starts with `prefix` was drawn in the
// last frame.
bool childDrawn(const std::string& prefix) {
  // Searches all windows by the start of the name, because ImGui names a child region after its
  // parent and adds an id in hex to the end. Active is checked as well, since the region of a tab
  // shown earlier stays in the list.
  for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    if (std::string(window->Name).rfind(prefix, 0) == 0 && window->Active) return true;
  }
  return false;
}

// The UI root's host drawing the engine UI's last layer after it, as the
// player does, so the on-screen keyboard shows where the panel puts it.
template <int Width, int Height>
class KeyboardHostEngine : public SizedAllUIHostEngine<Width, Height> {
 public:
  void preViewportUpdate(const Ogre::RenderTargetViewportEvent& event) override {
    // The base draws the UI root first and the overlay follows, so the keyboard lies on top and
    // uses the place the panel gave it in the same frame.
    SizedAllUIHostEngine<Width, Height>::preViewportUpdate(event);
    this->drawOverlay(event);
  }
};

// The editor's UI root on a touch platform in a window of the given size.
// The asset service is a loopback stand-in (the Assets tab lists the
// catalogues), and the panel's remembered fractions are a new editor's.
template <int Width, int Height>
class MobileLayoutGlTest : public AllUIGlTestOf<KeyboardHostEngine<Width, Height>> {
 protected:
  using Base = AllUIGlTestOf<KeyboardHostEngine<Width, Height>>;
  using Base::engine;
  using Base::frames;
  using Base::framesUntil;
  using Base::playQueued;
  using Base::tracker;
  using Base::ui;

  // The remembered fractions are static and outlive a test, so they are reset before the base
  // builds the UI, whose panel takes its first size from them. A fatal failure in the base leaves
  // only the base's SetUp; without the check here the code would go on with an engine that may not
  // exist.
  void SetUp() override {
    MobilePanel::resetUserRatios();
    Base::SetUp();
    if (::testing::Test::HasFatalFailure()) return;
    engine->mobile = true;
    frames(3);
  }
  // The keyboard, its offset and the fractions would otherwise carry over into the next test of
  // the process. What needs the engine comes before Base::TearDown(), and the null check covers a
  // SetUp that failed early.
  void TearDown() override {
    if (engine) {
      if (const auto keyboard = engine->getVirtualKeyboard()) keyboard->setVisible(false);
      engine->mobile = false;
    }
    BaseUI::keyboardOffset = 0.0f;
    MobilePanel::resetUserRatios();
    Base::TearDown();
  }

  MobilePanel& panel() { return *ui->mobilePanel; }
  BlocksPalette& palette() { return *ui->blocksPalette; }
  VirtualKeyboard& keyboard() { return *engine->getVirtualKeyboard(); }
  // The expected top edge, worked out from the bars' live sizes, so the tests hold whatever
  // heights the bars have.
  float topOffset() const { return ui->topBar->getSize().y + ui->tabs->getSize().y - 2.0f; }

  ZrvImguiUiTracker::UiTarget target(const std::string& label) { return tracker.findTarget(label, 0, false, false); }
  bool shown(const std::string& label) {
    const auto found = target(label);
    return found.found && found.visible;
  }
  // An ASSERT in a helper leaves the helper, not the test: a refused sequence marks the test
  // failed, and the caller's next lines still run.
  void tapAt(ImVec2 at) {
    std::string error;
    ASSERT_TRUE(engine->queueSyntheticSequence(tapSteps(at), error)) << error;
    playQueued();
  }
  // Aims at the place where the label was last drawn. After a change that moves the tab row, run
  // frames until the panel has settled before tapping.
  void tap(const std::string& label) {
    const auto found = target(label);
    ASSERT_TRUE(found.found && found.visible) << label;
    tapAt(found.center);
  }
  // The collapse toggle: the top right button of the panel's window.
  void tapToggle() {
    // The button's centre lies 20 pixels in from the right and 25 below the top. Expanded in the
    // 720 x 1280 window, with the panel's top at 644, that is (700, 669). The same point is still
    // inside a collapsed strip, 40 pixels high in portrait or 40 wide in landscape, so one helper
    // both collapses and expands.
    const PanelRect at = drawnRect();
    tapAt(ImVec2(at.x + at.width - 20.0f, at.y + 25.0f));
  }
  // Press and rest, jump while held, rest there, let go: the edge is taken
  // where the finger came down and moves by the whole distance in one
  // frame (a slow drag is compared with the panel frame by frame, so its
  // last pixel could be within the 1-pixel slack).
  void drag(ImVec2 from, ImVec2 to) {
    ZrvInputStep start{0, static_cast<int>(from.x), static_cast<int>(from.y)};
    ZrvInputStep down{1};
    ZrvInputStep move{0, static_cast<int>(to.x), static_cast<int>(to.y)};
    ZrvInputStep rest{6};
    rest.seconds = 0.1f;
    ZrvInputStep up{2};
    std::string error;
    ASSERT_TRUE(engine->queueSyntheticSequence({start, down, rest, move, rest, up}, error)) << error;
    playQueued();
  }
  // A finger on the panel's top edge, moved up by `pixels`.
  void dragTopEdgeUp(float pixels) {
    // Takes the edge 2 pixels inside the window and halfway along it, away from the corners. With
    // the top at 644 in a 720 wide window the finger lands at (360, 646); moved up by 40 it ends
    // at 606, and the edge follows by the same 40 to 604.
    const PanelRect at = drawnRect();
    const ImVec2 from(at.x + at.width / 2, at.y + 2);
    drag(from, ImVec2(from.x, from.y - pixels));
  }
  // The landscape counterpart: 2 pixels inside the right edge, halfway down. A negative distance
  // makes the panel narrower.
  void dragRightEdgeRight(float pixels) {
    const PanelRect at = drawnRect();
    const ImVec2 from(at.x + at.width - 2, at.y + at.height / 2);
    drag(from, ImVec2(from.x + pixels, from.y));
  }
  void openPalette() {
    palette().setMobileExpanded(true);
    frames(2);
  }
  // Shown as a field's tap shows it; its own closing on a tap above it is
  // held off, so what the panel does to it is what the test sees.
  void showKeyboard() {
    keyboard().setVisible(true);
    keyboard().openGuardFrames = 600;
    frames(2);
  }
  // Unlike drawnRect(), this checks Active, so a hidden keyboard gives -1 and not the place where
  // it was last shown.
  static PanelRect keyboardRect() {
    const ImGuiWindow* window = ImGui::FindWindowByName("##VirtualKeyboard");
    if (!window || !window->Active) return {-1, -1, -1, -1};
    return {window->Pos.x, window->Pos.y, window->Size.x, window->Size.y};
  }
  Ogre::ColourValue pixel(float x, float y) {
    return GlTestWindow::pixelOf(*engine->getWindow(), static_cast<unsigned>(x), static_cast<unsigned>(y));
  }
  // Which way the toggle's white arrow points, from two probes each side
  // of its centre along the panel's direction of change.
  std::string arrow() {
    // A triangle is widest at its base, so the white corners tell where the base is. Both upper
    // corners white with the lower left dark means "down"; the lower left without the upper left
    // means "up"; the upper right alone means "left" and the upper left alone "right". In the
    // square window the expanded panel starts at y 380, so the centre is (780, 405) and the first
    // two probes fall on rows 401 and 408. An unclear picture gives "", which matches no expected
    // direction.
    const PanelRect at = drawnRect();
    const float cx = at.x + at.width - 20.0f;
    const float cy = at.y + 25.0f;
    auto white = [this](float x, float y) { return pixel(x, y).r > 0.9f; };
    if (white(cx - 4.5f, cy - 4.0f) && !white(cx - 4.5f, cy + 3.0f)) return white(cx + 3.0f, cy - 4.0f) ? "down" : "";
    if (white(cx - 4.5f, cy + 3.0f) && !white(cx - 4.5f, cy - 4.0f)) return "up";
    if (white(cx + 3.0f, cy - 4.5f) && !white(cx - 4.0f, cy - 4.5f)) return "left";
    if (white(cx - 4.0f, cy - 4.5f) && !white(cx + 3.0f, cy - 4.5f)) return "right";
    return "";
  }
  // Puts the program into the store and loads the tree from the store's own document, so the
  // workflow and the source file share the same nodes. The two frames let the blocks be drawn,
  // which the tests need before they ask for a block's screen position.
  void load(const std::string& xml) {
    ASSERT_TRUE(store->updateSourceFile(xml));
    pugi::xml_node top = store->getMainSourceFile()->document_element();
    ui->workflow->loadXml(top);
    frames(2);
  }

  // Declared before the service, whose initializer asks it for its address: members are built in
  // this order and destroyed in reverse, so the server outlives the redirection to it.
  StubHttpServer server;
  ServiceAt service{server.baseUrl()};
  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
};

// The window size is a template argument, so each shape needs a fixture class of its own.
class PortraitLayoutGlTest : public MobileLayoutGlTest<720, 1280> {};
class SquareLayoutGlTest : public MobileLayoutGlTest<800, 800> {};
class LandscapeLayoutGlTest : public MobileLayoutGlTest<1280, 720> {};

}  // namespace

// 1280 x 0.45 = 576, and 60 pixels stay free below the panel, so the top is at 1280 - 60 - 576 =
// 644. An open palette moves the left edge to 125 and leaves a width of 595; height and top do not
// change.
TEST_F(PortraitLayoutGlTest, expandedWithoutKeyboardItIs576HighAt644OutToTheRightEdge) {
  ASSERT_EQ(BaseUI::getElementByName("mobilePanel"), ui->mobilePanel.get());
  EXPECT_FLOAT_EQ(panel().getCurrentHeight(), 1280.0f * 0.45f) << "sized from the window at init";
  struct Case {
    bool paletteOpen;
    float left;
  };
  // The closed case has to come first, since openPalette() leaves the palette open for the rest of
  // the test.
  for (const Case& c : {Case{false, 0.0f}, Case{true, 125.0f}}) {
    if (c.paletteOpen) openPalette();
    ASSERT_FLOAT_EQ(palette().getWidth(), c.left);
    const PanelRect at = drawnRect();
    EXPECT_FLOAT_EQ(at.x, c.left) << "right of the palette";
    EXPECT_FLOAT_EQ(at.y, 644.0f);
    EXPECT_FLOAT_EQ(at.width, 720.0f - c.left);
    EXPECT_FLOAT_EQ(at.height, 576.0f);
    const Zorvane3DEngine::ViewInsets insets = engine->getViewInsets();
    EXPECT_FLOAT_EQ(insets.left, c.left) << "the palette, not the panel below it";
    EXPECT_FLOAT_EQ(insets.top, topOffset());
  }
}

// The keyboard takes the place of the 60-pixel strip, and its height comes off the panel's 576.
// With 100 the panel is 476 high and ends at 1180. With 300 only 276 would remain, less than a
// quarter of 1280, so it gets 320 and rises to 660 to keep its bottom on the keyboard at 980.
TEST_F(PortraitLayoutGlTest, onTheKeyboardItRestsOnItAndNeverFallsBelowAQuarterOfTheWindow) {
  struct Case {
    float keyboard, height, top;
  };
  for (const Case& c : {Case{300, 320, 660}, Case{100, 476, 704}, Case{0, 576, 644}}) {
    // Set directly, without showing a keyboard, so the height is an exact number and not the one
    // the keyboard works out for itself.
    BaseUI::keyboardOffset = c.keyboard;
    frames(2);
    const PanelRect at = drawnRect();
    EXPECT_FLOAT_EQ(at.height, c.height) << c.keyboard;
    EXPECT_FLOAT_EQ(at.y, c.top) << c.keyboard;
    EXPECT_FLOAT_EQ(at.y + at.height, c.keyboard > 0 ? 1280.0f - c.keyboard : 1220.0f) << c.keyboard;
  }
}

// A change of one pixel counts as rounding and leaves the fraction at 0.45. From two pixels on, in
// either direction, the new height over 1280 is stored: 576 + 2 gives 578 / 1280, and 576 - 3
// gives 573 / 1280.
TEST_F(PortraitLayoutGlTest, aDragOfTheTopEdgeByMoreThanOnePixelIsRemembered) {
  struct Case {
    float up, ratio, height;
  };
  for (const Case& c : {Case{1, 0.45f, 576}, Case{2, 578.0f / 1280.0f, 578}, Case{-3, 573.0f / 1280.0f, 573},
                        Case{40, 616.0f / 1280.0f, 616}}) {
    // The fraction of the case before would still hold. The frames after the reset bring the
    // window back to 576, the height from which each case's numbers are counted.
    MobilePanel::resetUserRatios();
    frames(2);
    dragTopEdgeUp(c.up);
    frames(2);
    // The height is the stored fraction times 1280 again, so the wait allows for float rounding.
    EXPECT_TRUE(framesUntil([&] { return std::fabs(drawnRect().height - c.height) < 0.01f; })) << c.up;
    EXPECT_FLOAT_EQ(MobilePanel::getUserHeightRatio(), c.ratio) << c.up;
    const PanelRect at = drawnRect();
    EXPECT_FLOAT_EQ(at.height, c.height) << c.up;
    EXPECT_FLOAT_EQ(at.y + at.height, 1220.0f) << "the bottom stays above the bar's strip";
  }
}

// In both states the drawn height is not the user's own: it is the strip's 40, or 576 less the
// keyboard. Storing either would leave the panel too small once it is expanded or the keyboard
// goes.
TEST_F(PortraitLayoutGlTest, dragsWhileCollapsedOrOnTheKeyboardAreNotRemembered) {
  tapToggle();
  ASSERT_TRUE(framesUntil([this] { return panel().isCollapsed() && drawnRect().height == 40.0f; })) << "collapsed";
  EXPECT_FLOAT_EQ(drawnRect().height, 40.0f);
  EXPECT_FLOAT_EQ(drawnRect().y, 1280.0f - 40.0f - 60.0f);
  // Thirty pixels is far beyond the one-pixel slack, so the distance cannot be the reason the drag
  // is ignored.
  dragTopEdgeUp(30);
  frames(2);
  EXPECT_FLOAT_EQ(drawnRect().height, 40.0f);
  tapToggle();
  ASSERT_TRUE(framesUntil([this] { return !panel().isCollapsed() && drawnRect().height == 576.0f; })) << "expanded";
  // Expanding again shows that the drag on the strip did not change the stored height unseen.
  EXPECT_FLOAT_EQ(drawnRect().height, 576.0f);

  BaseUI::keyboardOffset = 100.0f;
  frames(2);
  dragTopEdgeUp(30);
  frames(2);
  // The panel has to come off the keyboard before the check, since a wrongly stored fraction shows
  // in the full height.
  BaseUI::keyboardOffset = 0.0f;
  frames(2);
  EXPECT_FLOAT_EQ(MobilePanel::getUserHeightRatio(), 0.45f);
  EXPECT_FLOAT_EQ(drawnRect().height, 576.0f);
}

// From 644, a pull of 900 would put the top at -256. The panel stops at the bars' lower edge, and
// the fraction stored is that of the height it stopped at, not of the distance dragged. The tab
// row and the toggle sit at the panel's top, so with a higher top the bars would cover them and
// the user could not collapse it again.
TEST_F(PortraitLayoutGlTest, draggedUpAnyFarTheTopStopsBelowTheTopBarsWithItsTabsInView) {
  dragTopEdgeUp(900);
  EXPECT_TRUE(framesUntil([this] { return std::fabs(drawnRect().y - topOffset()) < 0.01f; })) << "the drag up";
  const PanelRect at = drawnRect();
  EXPECT_FLOAT_EQ(at.y, topOffset());
  EXPECT_FLOAT_EQ(at.y + at.height, 1220.0f);
  EXPECT_FLOAT_EQ(MobilePanel::getUserHeightRatio(), (1220.0f - topOffset()) / 1280.0f);
  for (const char* label : {"Workflow", "Assets", "Properties", "AI"}) EXPECT_TRUE(shown(label)) << label;
  tapToggle();
  EXPECT_TRUE(framesUntil([this] { return panel().isCollapsed(); })) << "the toggle is within reach";
}

// With Assets tapped twice, the first tap records "open" and hides the palette; the second records
// "closed", so Workflow leaves it closed. Properties followed by AI goes the same way. One tap
// away and back reopens it.
TEST_F(PortraitLayoutGlTest, eachTabTapHidesOrRestoresThePaletteAsItComes) {
  struct Case {
    std::vector<std::string> taps;
    bool reopened;
  };
  // Each hide records whether the palette was open, so a second one in a
  // row leaves nothing for Workflow to bring back.
  for (const Case& c : {Case{{"Assets"}, true}, Case{{"Assets", "Assets"}, false}, Case{{"Properties", "AI"}, false},
                        Case{{"AI"}, true}, Case{{"Workflow"}, true}}) {
    openPalette();
    ASSERT_TRUE(palette().isMobileExpanded());
    for (const std::string& label : c.taps) {
      tap(label);
      EXPECT_TRUE(framesUntil([&] {
        // Comparing the two answers lets one wait serve both kinds of tap: those that leave the
        // Workflow tab and those that stay on it.
        return (panel().getCurrentTab() == MobilePanel::MobileTab::Workflow) == (label == "Workflow");
      })) << label;
    }
    if (c.taps.back() != "Workflow") {
      EXPECT_TRUE(framesUntil([this] { return !palette().isMobileExpanded() && drawnRect().x == 0.0f; }))
          << c.taps.back();
      EXPECT_FALSE(palette().isMobileExpanded()) << c.taps.back();
      EXPECT_FLOAT_EQ(drawnRect().x, 0.0f) << "off the Workflow tab the palette takes no room";
      // What the hide recorded shows only on the way back, so the cases that end elsewhere return
      // to Workflow before the last check.
      tap("Workflow");
      EXPECT_TRUE(framesUntil([this] { return panel().getCurrentTab() == MobilePanel::MobileTab::Workflow; }));
    }
    EXPECT_EQ(palette().isMobileExpanded(), c.reopened) << c.taps.size() << " taps ending on " << c.taps.back();
    palette().setMobileExpanded(false);
  }
}

// The second tap on AI covers a tap on the tab that is already in front, which must not close the
// keyboard either.
TEST_F(PortraitLayoutGlTest, theKeyboardStaysForAssetsPropertiesAndAIAndGoesForWorkflowAndCollapsing) {
  showKeyboard();
  ASSERT_TRUE(keyboard().visible);
  for (const char* label : {"Assets", "Properties", "AI", "AI"}) {
    tap(label);
    EXPECT_TRUE(framesUntil([this] { return panel().getCurrentTab() != MobilePanel::MobileTab::Workflow; })) << label;
    EXPECT_TRUE(keyboard().visible) << label;
  }
  tap("Workflow");
  EXPECT_TRUE(framesUntil([this] { return !keyboard().visible; })) << "Workflow";
  // The offset has to go back with the keyboard, or the panel would stay raised above an empty
  // space.
  EXPECT_FLOAT_EQ(BaseUI::keyboardOffset, 0.0f);

  // Collapsing hides the keyboard for good: unlike the palette, it has no remembered state that
  // expanding would restore.
  showKeyboard();
  tapToggle();
  EXPECT_TRUE(framesUntil([this] { return panel().isCollapsed(); })) << "collapsed";
  EXPECT_FALSE(keyboard().visible);
  tapToggle();
  EXPECT_TRUE(framesUntil([this] { return !panel().isCollapsed(); })) << "expanded";
  EXPECT_FALSE(keyboard().visible) << "expanding never shows it";
}

TEST_F(PortraitLayoutGlTest, theKeyboardSpansFromThePaletteToTheRightEdge) {
  showKeyboard();
  EXPECT_FLOAT_EQ(keyboardRect().x, 0.0f);
  EXPECT_FLOAT_EQ(keyboardRect().width, 720.0f);
  openPalette();
  frames(1);
  EXPECT_FLOAT_EQ(keyboardRect().x, 125.0f);
  EXPECT_FLOAT_EQ(keyboardRect().width, 595.0f);
  // ImGui keeps whole pixels of the keyboard's height.
  EXPECT_NEAR(drawnRect().y + drawnRect().height, 1280.0f - BaseUI::keyboardOffset, 1.0f) << "the panel rests on it";
}

// The panel's own drawing writes the insets and places the keyboard. Frames with a running game
// must therefore leave both as they were, even though the palette's width has changed in the
// meantime.
TEST_F(PortraitLayoutGlTest, whileAGameRunsNothingIsDrawnAndTheInsetsAndTheKeyboardStay) {
  showKeyboard();
  ASSERT_TRUE(shown("Assets"));
  const Zorvane3DEngine::ViewInsets before = engine->getViewInsets();
  engine->setRunning(true);
  // A palette opened meanwhile would move the panel and the keyboard.
  palette().setMobileExpanded(true);
  frames(3);
  EXPECT_FALSE(mobileWindow()->Active);
  EXPECT_FALSE(shown("Assets"));
  EXPECT_FLOAT_EQ(engine->getViewInsets().left, before.left);
  EXPECT_FLOAT_EQ(engine->getViewInsets().top, before.top);
  EXPECT_FLOAT_EQ(keyboardRect().x, 0.0f);
  engine->setRunning(false);
  frames(2);
  EXPECT_TRUE(mobileWindow()->Active);
  // The palette opened during the game takes effect now, which shows that the unchanged values
  // above came from the skipped drawing and not from a palette that stayed closed.
  EXPECT_FLOAT_EQ(engine->getViewInsets().left, 125.0f);
  EXPECT_FLOAT_EQ(keyboardRect().x, 125.0f);
}

TEST_F(PortraitLayoutGlTest, theTabsHostTheTreeTheAssetsAndTheSelectedBlocksProperties) {
  load(R"(<Quillmoor3D><Set name="v0"/><Set name="v1"/></Quillmoor3D>)");
  const Block::Ptr first = ui->workflow->getRootBlock()->getChilds().at(0);
  EXPECT_TRUE(first->wasDrawnThisFrame()) << "the Workflow tab draws the tree";
  EXPECT_TRUE(childDrawn("MobilePanel/WorkflowContent"));
  // The block lies below the panel's top edge, so the tree is drawn in the panel and not in a
  // window of its own.
  EXPECT_GT(first->getScreenPos().y, drawnRect().y);
  EXPECT_TRUE(ui->workflow->isWorkflowTabActive()) << "the Workflow asks the panel";

  tap("Assets");
  EXPECT_TRUE(framesUntil([&] {
    return !ui->workflow->isWorkflowTabActive() && !first->wasDrawnThisFrame() && shown("Models");
  })) << "the Assets tab";
  EXPECT_FALSE(ui->workflow->isWorkflowTabActive());
  EXPECT_FALSE(first->wasDrawnThisFrame());
  EXPECT_TRUE(shown("Models")) << "the asset library's type tabs";

  // Selecting a block in the touch layout brings its properties forward,
  // also from a collapsed panel; a selection that asks for no switch does
  // not.
  tapToggle();
  ASSERT_TRUE(framesUntil([this] { return panel().isCollapsed(); })) << "collapsed";
  ui->attributesEditor->setBlock(first, true);
  frames(2);
  EXPECT_EQ(panel().getCurrentTab(), MobilePanel::MobileTab::Properties);
  EXPECT_FALSE(panel().isCollapsed());
  EXPECT_TRUE(childDrawn("MobilePanel/AttributesContent"));

  tap("AI");
  EXPECT_TRUE(framesUntil([this] { return panel().getCurrentTab() == MobilePanel::MobileTab::AI; })) << "AI";
  EXPECT_TRUE(shown("AI")) << "no chat panel yet: an empty tab under a working button";
  // A different block from the one selected before, so the selection does change and the tab stays
  // because of the false argument.
  ui->attributesEditor->setBlock(ui->workflow->getRootBlock()->getChilds().at(1), false);
  frames(2);
  EXPECT_EQ(panel().getCurrentTab(), MobilePanel::MobileTab::AI);

  // The go-to-block path: the Workflow's own switch reaches the panel.
  tapToggle();
  // The panel is collapsed with AI in front at this point, so the switch has to change the tab and
  // expand it.
  ui->workflow->switchToWorkflowTab();
  frames(2);
  EXPECT_EQ(panel().getCurrentTab(), MobilePanel::MobileTab::Workflow);
  EXPECT_FALSE(panel().isCollapsed());
  EXPECT_TRUE(first->wasDrawnThisFrame());
}

// At equal width and height either rule could apply. Portrait gives the full width of 800 and a
// height of 800 x 0.45 = 360, with the top at 380; the landscape rule would make the panel 800 x
// 0.5 = 400 wide.
TEST_F(SquareLayoutGlTest, aSquareWindowIsPortraitAndTheArrowShowsTheNextChange) {
  PanelRect at = drawnRect();
  EXPECT_FLOAT_EQ(at.x, 0.0f);
  EXPECT_FLOAT_EQ(at.width, 800.0f);
  EXPECT_FLOAT_EQ(at.height, 360.0f);
  EXPECT_FLOAT_EQ(at.y, 800.0f - 360.0f - 60.0f);
  EXPECT_EQ(arrow(), "down");
  tapToggle();
  EXPECT_TRUE(framesUntil([this] { return drawnRect().height == 40.0f; })) << "collapsed";
  at = drawnRect();
  EXPECT_FLOAT_EQ(at.height, 40.0f);
  EXPECT_FLOAT_EQ(at.y, 800.0f - 40.0f - 60.0f);
  EXPECT_FALSE(shown("Assets")) << "a collapsed strip has no tab row";
  EXPECT_EQ(arrow(), "up");
}

// The width is a fraction of the window, 1280 x 0.5 = 640, so an open palette moves the panel
// without narrowing it. Both cover the view's left side here, and the inset is their sum: 765 with
// the palette open. In portrait the palette alone counts.
TEST_F(LandscapeLayoutGlTest, itStartsBelowTheTopBarsBesideThePaletteAndInsetsBoth) {
  struct Case {
    bool paletteOpen;
    float left;
  };
  for (const Case& c : {Case{false, 0.0f}, Case{true, 125.0f}}) {
    if (c.paletteOpen) openPalette();
    const PanelRect at = drawnRect();
    EXPECT_FLOAT_EQ(at.x, c.left);
    EXPECT_FLOAT_EQ(at.y, topOffset()) << "the top bar's and the tabs' heights less 2";
    EXPECT_FLOAT_EQ(at.width, 640.0f);
    EXPECT_FLOAT_EQ(at.height, 720.0f - topOffset() - 60.0f);
    const Zorvane3DEngine::ViewInsets insets = engine->getViewInsets();
    EXPECT_FLOAT_EQ(insets.left, 640.0f + c.left) << "the panel and the palette";
    EXPECT_FLOAT_EQ(insets.top, topOffset());
  }
  EXPECT_EQ(arrow(), "left");
  tapToggle();
  EXPECT_TRUE(framesUntil([this] { return drawnRect().width == 40.0f; })) << "collapsed";
  EXPECT_FLOAT_EQ(drawnRect().width, 40.0f);
  // The palette is still open from the second case, so the collapsed strip adds to its 125 and the
  // inset is 165.
  EXPECT_FLOAT_EQ(engine->getViewInsets().left, 40.0f + 125.0f);
  EXPECT_EQ(arrow(), "right");
}

// Beside the open palette there is room for 1280 - 125 = 1155 pixels, so the cap of 1280 x 0.8 =
// 1024 decides. A collapsed panel limits the keyboard to its own 40.
TEST_F(LandscapeLayoutGlTest, theKeyboardIsAtMostFourFifthsOfTheWindowAndAStripWhenCollapsed) {
  openPalette();
  showKeyboard();
  EXPECT_FLOAT_EQ(keyboardRect().x, 125.0f);
  EXPECT_FLOAT_EQ(keyboardRect().width, 1024.0f) << "1280 x 0.8, narrower than the room right of the palette";
  EXPECT_NEAR(drawnRect().height, 720.0f - topOffset() - 60.0f - BaseUI::keyboardOffset, 1.0f);
  // The keyboard is checked with no frame in between: setCollapsed() hides it itself and does not
  // leave it to the next draw.
  panel().setCollapsed(true);
  EXPECT_FALSE(keyboard().visible);
  showKeyboard();
  EXPECT_FLOAT_EQ(keyboardRect().width, 40.0f);
}

// The same slack as for the top edge, counted from 640: one pixel is ignored, two give 642 / 1280.
// The left inset follows the new width, so the engine's view keeps to the part the panel leaves
// free.
TEST_F(LandscapeLayoutGlTest, aDragOfTheRightEdgeByMoreThanOnePixelIsRemembered) {
  struct Case {
    float right, ratio, width;
  };
  for (const Case& c : {Case{1, 0.5f, 640}, Case{2, 642.0f / 1280.0f, 642}, Case{-100, 540.0f / 1280.0f, 540}}) {
    MobilePanel::resetUserRatios();
    frames(2);
    dragRightEdgeRight(c.right);
    frames(2);
    EXPECT_TRUE(framesUntil([&] { return std::fabs(drawnRect().width - c.width) < 0.01f; })) << c.right;
    EXPECT_FLOAT_EQ(MobilePanel::getUserWidthRatio(), c.ratio) << c.right;
    EXPECT_FLOAT_EQ(drawnRect().width, c.width) << c.right;
    EXPECT_FLOAT_EQ(engine->getViewInsets().left, c.width) << c.right;
  }
}

TEST_F(LandscapeLayoutGlTest, onlyTheTouchLayoutDrawsThePanelInPlaceOfThePropertiesUnderTheAddButton) {
  load(R"(<Quillmoor3D><Set name="v0"/></Quillmoor3D>)");
  // A selected block gives the desktop properties window something to show, so its absence below
  // is due to the touch layout. The false argument keeps the panel on the Workflow tab.
  ui->attributesEditor->setBlock(ui->workflow->getRootBlock()->getChilds().at(0), false);
  frames(2);
  EXPECT_TRUE(mobileWindow()->Active);
  EXPECT_FALSE(ui->attributesEditor->isVisible()) << "the desktop properties window is not drawn";
  // The palette's round add button lies over the panel's lower left.
  const ImGuiWindow* fab = ImGui::FindWindowByName("##BlocksPaletteFab");
  ASSERT_TRUE(fab && fab->Active);
  const ImVec2 centre(fab->Pos.x + fab->Size.x / 2, fab->Pos.y + fab->Size.y / 2);
  // The button has to overlap the panel's height, or its colour would say nothing about which of
  // the two is drawn on top.
  ASSERT_GT(centre.y, drawnRect().y);
  // Twelve pixels right of and below the centre is about 17 pixels away from it along the
  // diagonal, so a button with a smaller radius would no longer be hit.
  const Ogre::ColourValue seen = pixel(centre.x + 12, centre.y + 12);
  EXPECT_NEAR(seen.b, 0.8f, 0.05f) << "the button's blue, not the panel";
  EXPECT_NEAR(seen.r, 0.2f, 0.05f);

  // The same UI root changes over while it runs: the panel stops being drawn and the properties
  // window takes over, with the block still selected.
  engine->mobile = false;
  frames(3);
  EXPECT_FALSE(mobileWindow()->Active);
  EXPECT_TRUE(ui->attributesEditor->isVisible());
}

namespace {

// The panel alone in a full-HD window, drawn by the host with whatever tab
// contents the test gives it: no top bar, no tabs, no palette.
class BarePanelGlTest : public HostEngineTestOf<FullHdHostEngine> {
 protected:
  // Common::window has to be set before init(), which sizes the panel from the window. The drawing
  // function comes last, so no frame can call a panel that does not exist yet.
  void SetUp() override {
    MobilePanel::resetUserRatios();
    HostEngineTestOf::SetUp();
    if (HasFatalFailure()) return;
    engine->mobile = true;
    Common::window = engine->getWindow();
    panel = std::make_unique<MobilePanel>("mobilePanel");
    panel->init();
    engine->hostUi = [this] {
      // The event carries no viewport source, so the panel has to get its sizes from elsewhere.
      panel->draw(Ogre::RenderTargetViewportEvent(nullptr));
      // A window of the host's own after the panel: the frame goes on.
      ImGui::Begin("After", nullptr, ImGuiWindowFlags_NoSavedSettings);
      ImGui::TextUnformatted("after");
      ImGui::End();
    };
  }
  // The drawing function holds `this` and uses the panel, so it is removed before the panel is
  // destroyed. The global window pointer is cleared before the base takes down the engine that
  // owns the window.
  void TearDown() override {
    if (engine) {
      engine->hostUi = nullptr;
      engine->mobile = false;
    }
    panel.reset();
    Common::window = nullptr;
    MobilePanel::resetUserRatios();
    HostEngineTestOf::TearDown();
  }
  static bool windowActive(const char* name) {
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    return window && window->Active;
  }

  std::unique_ptr<MobilePanel> panel;
};

}  // namespace

// Without bars to measure, the top falls back to 105, which leaves 1080 - 105 - 60 = 915 for the
// height; half of 1920 gives the width. The insets start from four different values, so the test
// can tell the two the panel writes from the two it must carry over.
TEST_F(BarePanelGlTest, withoutTheTopBarsItStartsAt105AndKeepsTheOtherInsets) {
  engine->setViewInsets({1.0f, 2.0f, 3.0f, 4.0f});
  frames(2);
  const PanelRect at = drawnRect();
  EXPECT_FLOAT_EQ(at.x, 0.0f);
  EXPECT_FLOAT_EQ(at.y, 105.0f);
  EXPECT_FLOAT_EQ(at.width, 960.0f);
  EXPECT_FLOAT_EQ(at.height, 1080.0f - 105.0f - 60.0f);
  const Zorvane3DEngine::ViewInsets insets = engine->getViewInsets();
  EXPECT_FLOAT_EQ(insets.left, 960.0f);
  EXPECT_FLOAT_EQ(insets.top, 105.0f);
  EXPECT_FLOAT_EQ(insets.right, 3.0f) << "not the panel's";
  EXPECT_FLOAT_EQ(insets.playTop, 4.0f) << "not the panel's";
}

// One case throws a standard exception whose text belongs in the log line; the other throws an
// int, which a handler for std::exception does not catch.
TEST_F(BarePanelGlTest, aFailingTabIsLoggedAndThePanelAndTheFrameGoOn) {
  struct Case {
    std::function<void()> fail;
    std::string line;
  };
  const std::vector<Case> cases{
      {[] { throw std::runtime_error("no tree"); }, "Error in MobilePanel::draw content: no tree"},
      {[] {
         // Left half-drawn: a child region and a pushed style.
         ImGui::BeginChild("half");
         ImGui::PushStyleVar(ImGuiStyleVar_Alpha, 0.5f);
         throw 7;
       },
       "Unknown error in MobilePanel::draw content"},
  };
  for (const Case& c : cases) {
    panel->setTabContent(MobilePanel::MobileTab::Workflow, c.fail);
    // The content fails again in each of these frames, so anything left open would pile up from
    // one frame to the next.
    frames(3);
    EXPECT_TRUE(log.recorder().contains(c.line)) << c.line;
    EXPECT_TRUE(windowActive("MobilePanel"));
    // An unclosed child region would break the window stack for whatever is drawn next, and a
    // style left pushed would keep the rest of the UI at half opacity. The host's later window and
    // the alpha of 1 show that both were undone.
    EXPECT_TRUE(windowActive("After"));
    EXPECT_FLOAT_EQ(ImGui::GetStyle().Alpha, 1.0f);
  }
  // A tab that has failed is not switched off: new content runs at once, exactly one time per
  // frame.
  int drawn = 0;
  panel->setTabContent(MobilePanel::MobileTab::Workflow, [&drawn] { ++drawn; });
  frames(2);
  EXPECT_EQ(drawn, 2);
}

// A tap and a switch by code differ here: a tap opens a tab that has no content, while the two
// switch methods do nothing for one.
TEST_F(BarePanelGlTest, switchesNeedContentForTheirTabAndTheEmptyTabsStillWork) {
  panel->setTabContent(MobilePanel::MobileTab::Assets, [] {});
  frames(2);
  const auto tab = [this](const char* label) {
    const auto found = tracker.findTarget(label, 0, false, false);
    ASSERT_TRUE(found.found && found.visible) << label;
    std::string error;
    ASSERT_TRUE(engine->queueSyntheticSequence(tapSteps(found.center), error)) << error;
    playQueued();
  };
  tab("AI");
  EXPECT_TRUE(framesUntil([this] { return panel->getCurrentTab() == MobilePanel::MobileTab::AI; })) << "AI";
  // Collapsed with AI in front, so a switch that wrongly went through would show in the tab and in
  // the collapsed state.
  panel->setCollapsed(true);
  panel->switchToPropertiesTab();
  panel->switchToWorkflowTab();
  EXPECT_EQ(panel->getCurrentTab(), MobilePanel::MobileTab::AI) << "no properties and no tree to show";
  EXPECT_TRUE(panel->isCollapsed());

  // Content is looked up at the time of the call, so the switch works right after it is set,
  // without a frame in between.
  panel->setTabContent(MobilePanel::MobileTab::Properties, [] {});
  panel->switchToPropertiesTab();
  EXPECT_EQ(panel->getCurrentTab(), MobilePanel::MobileTab::Properties);
  EXPECT_FALSE(panel->isCollapsed());
  EXPECT_FALSE(panel->isWorkflowTabActive());
}
