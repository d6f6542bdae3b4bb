/*
 * Runs modal popups, tab buttons, panels and scrollbars through real ImGui frames that are never
 * rendered, then checks ImGui's own state and the values the drawing code returned. A test sets
 * keys and mouse in ImGui's input state, wraps its drawing in a frame and reads the outcome
 * afterwards. Input set before a frame is what that frame sees, and several effects show a frame
 * later, so the order and number of frames matter. Modal cases looped inside one test share a
 * context, so each has to end with its popup closed.
 */
#include "engine/engineui/BaseUI.h"

#include "engine/core/TimedEngineFixture.h"
#include "engine/engineui/TestPanel.h"
#include "engine/engineui/TouchScrollHelper.h"
#include "engine/engineui/ZrvImguiUiTracker.h"
#include "engine/ui2d/ImGuiFrames.h"

#include <OgreImGuiOverlay.h>
#include <OgreRenderTargetListener.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Frames on the program's own ImGui context, with no engine.
class PanelDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prepareImGuiFrames(ImVec2(1280, 720));
    ImGuiIO& io = ImGui::GetIO();
    // As OGRE's input listener maps it; a bare context maps no key.
    if (io.KeyMap[ImGuiKey_Escape] < 0) io.KeyMap[ImGuiKey_Escape] = 27;
    // Read back from the map because an entry that was already set is left as it was and need not
    // be 27.
    escapeKey = io.KeyMap[ImGuiKey_Escape];
  }
  // Stops at EndFrame and does not render; popup stack, windows and item results can still be read
  // after it.
  template <class Body>
  void frame(Body body) {
    ImGui::NewFrame();
    body();
    ImGui::EndFrame();
  }
  // The key stays as set until the next call. A new press is therefore a frame with it down that
  // follows a frame with it up.
  void setEscape(bool down) { ImGui::GetIO().KeysDown[escapeKey] = down; }
  // Opens `dialog` with its text field asked for the keyboard, until it has it.
  template <class Dialog>
  void openWithFieldFocused(Dialog& dialog, bool& open) {
    dialog.open = &open;
    dialog.withField = true;
    dialog.focusField = true;
    // ImGui may grant the focus a frame after it is asked for, so up to four frames are drawn,
    // ending with the first that shows the field active.
    for (int i = 0; i < 4 && !dialog.fieldActive; ++i) frame([&] { dialog.draw(); });
    // A failed ASSERT returns from this helper alone, which is why the caller wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(dialog.fieldActive);
  }
  void setMouse(ImVec2 position, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = position;
    io.MouseDown[0] = down;
  }

  // Being a member, it is constructed before SetUp and destroyed after the test body, so the
  // frames of a test all fall within its lifetime.
  Ogre::ImGuiOverlay overlay;
  int escapeKey = 0;
};

// A modal with an optional text field, asked open on its first frame.
struct EscapeDialog {
  // Null gives a modal without an open flag, which Escape cannot close.
  bool* open = nullptr;
  bool withField = false;
  // Spent by the first draw. Asking again in later frames would bring a closed popup back and hide
  // that it had closed.
  bool openNow = true;
  bool focusField = false;
  bool fieldActive = false;
  char text[32] = "name";

  bool draw() {
    if (openNow) ImGui::OpenPopup("Dialog");
    openNow = false;
    const bool shown = BaseUI::beginPopupModal("Dialog", open, 0);
    if (shown) {
      if (withField) {
        if (focusField) ImGui::SetKeyboardFocusHere();
        focusField = false;
        ImGui::InputText("##name", text, sizeof text);
        // Has to follow the InputText directly, since IsItemActive answers for the last item
        // submitted.
        fieldActive = ImGui::IsItemActive();
      }
      // Called only when the popup was shown, as ImGui requires of EndPopup.
      ImGui::EndPopup();
    }
    return shown;
  }
};

using ModalPopupTest = PanelDrawTest;
using TabButtonTest = PanelDrawTest;

}  // namespace

TEST_F(ModalPopupTest, escapeClosesOnTheNextCallOnlyWithAnOpenFlagAndOnANewPress) {
  struct Case {
    std::string name;
    bool withOpenFlag;
    bool escapeHeldBeforeOpening;
    bool closes;
  };
  const std::vector<Case> cases{
      {"an open flag and a new press", true, false, true},
      {"no open flag", false, false, false},
      {"Escape held since before the popup opened", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool open = true;
    EscapeDialog dialog;
    dialog.open = c.withOpenFlag ? &open : nullptr;
    setEscape(c.escapeHeldBeforeOpening);
    // Lets ImGui see the key before the popup exists. In the third case Escape is already down
    // here, so the later setEscape(true) only continues the hold and makes no new press.
    frame([] {});
    bool shown = false;
    frame([&] { shown = dialog.draw(); });
    ASSERT_TRUE(shown);
    setEscape(true);
    frame([&] { shown = dialog.draw(); });
    EXPECT_TRUE(shown) << "the caller still draws and ends the popup on the Escape frame";
    // Without a flag the dialog never gets `open`, which then stays true; that case is decided by
    // `shown` below.
    EXPECT_EQ(open, !c.closes);
    setEscape(false);
    // EscapeDialog never closes its popup itself. This call enters with the flag already false,
    // and that is what closes it.
    frame([&] { shown = dialog.draw(); });
    EXPECT_EQ(shown, !c.closes);
    // Setting the flag true again must not revive the popup: `openNow` is spent, so nothing asks
    // for it to open.
    open = true;
    frame([&] { shown = dialog.draw(); });
    EXPECT_EQ(shown, !c.closes) << "a closed popup stays closed";
    // The cases share the popup name, so one left up would already be open when the next case
    // starts.
    if (shown) frame([] { ImGui::ClosePopupsOverWindow(nullptr, false); });
  }
}

namespace {

// A dialog as the editor's are made: asked open, its popup opened whenever
// it is not up (a dialog that another modal displaced opens again), its
// closing handled only while the popup is shown, with an open flag that
// starts every frame true.
struct ReopeningDialog {
  bool isOpen = true;
  bool shownLastFrame = false;

  void draw() {
    if (!isOpen) return;
    // This is what makes a missed close visible: if the popup goes away while `isOpen` is still
    // true, the next draw opens it again.
    if (!ImGui::IsPopupOpen("Dialog")) ImGui::OpenPopup("Dialog");
    // Starts true in every draw, so false after beginPopupModal means that closing was asked in
    // this very frame.
    bool keepOpen = true;
    ImGui::SetNextWindowPos(ImVec2(100, 100), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(300, 150), ImGuiCond_Always);
    shownLastFrame = BaseUI::beginPopupModal("Dialog", &keepOpen, 0);
    // `keepOpen` is not looked at on this path, so a close reported together with "not shown"
    // would be lost.
    if (!shownLastFrame) return;
    ImGui::TextUnformatted("Level name");
    if (!keepOpen) {
      isOpen = false;
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }
};

}  // namespace

// ImGui's own modal ends itself in the frame its close button is clicked
// and says it is not shown, so a dialog that closes while shown never saw
// the click and came back. The close button does what Escape does.
TEST_F(ModalPopupTest, theCloseButtonClosesADialogAsEscapeDoes) {
  struct Case {
    const char* way;
    std::function<void(bool)> hold;
  };
  // The close button sits at the title bar's right end.
  const auto closeButton = [] {
    // Looked up at the time of the call, not when the cases are built: the window exists only
    // after the dialog has been drawn.
    const ImGuiWindow* window = ImGui::FindWindowByName("Dialog");
    const ImGuiStyle& style = ImGui::GetStyle();
    const float font = GImGui->FontSize;
    // Centre of a font-sized square inset by the frame padding. For the dialog at (100, 100) and
    // 300 wide, a padding of (4, 3) and a font of 13 give x = 100 + 300 - 4 - 6.5 = 389.5 and y =
    // 100 + 3 + 6.5 = 109.5.
    return ImVec2(window->Pos.x + window->Size.x - style.FramePadding.x - font / 2,
                  window->Pos.y + style.FramePadding.y + font / 2);
  };
  const std::vector<Case> cases{
      {"Escape", [this](bool down) { setEscape(down); }},
      {"the close button", [&](bool down) { setMouse(closeButton(), down); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    ReopeningDialog dialog;
    // Away from the dialog, which covers 100 to 400 across and 100 to 250 down.
    setMouse(ImVec2(900, 600), false);
    for (int i = 0; i < 3; ++i) frame([&] { dialog.draw(); });
    ASSERT_TRUE(dialog.shownLastFrame);
    // Up, down and up, a frame for each. For the mouse, the first frame brings the pointer over
    // the button before the press, and the release is where an ImGui button reports its click.
    c.hold(false);
    frame([&] { dialog.draw(); });
    c.hold(true);
    frame([&] { dialog.draw(); });
    c.hold(false);
    frame([&] { dialog.draw(); });
    EXPECT_FALSE(dialog.isOpen) << "the dialog saw its popup closed";
    // Gives a dialog that missed the close the frames it needs to open its popup again.
    for (int i = 0; i < 3; ++i) frame([&] { dialog.draw(); });
    EXPECT_TRUE(GImGui->OpenPopupStack.empty()) << "the popup came back";
  }
}

// A dialog opens with the keyboard in its field: one Escape closes it,
// whether or not something was typed there, as its close button does. The
// field lets go of the keyboard in that frame without taking the Escape.
TEST_F(ModalPopupTest, oneEscapeClosesThePopupWhateverItsFieldHolds) {
  // ImGui's own text field answers Escape too, by restoring the text it had when it was activated,
  // so an edited field is a case of its own.
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "a letter typed" : "nothing typed");
    bool open = true;
    EscapeDialog dialog;
    ASSERT_NO_FATAL_FAILURE(openWithFieldFocused(dialog, open));
    if (typed) {
      ImGui::GetIO().AddInputCharacter('s');
      frame([&] { dialog.draw(); });
      ASSERT_STREQ(dialog.text, "s") << "the focused field's text was selected and typing replaced it";
      ASSERT_TRUE(dialog.fieldActive);
    }
    setEscape(true);
    bool shown = false;
    // beginPopupModal comes before the field in the draw, so the popup meets the press first and
    // the field's state is read later in the same frame.
    frame([&] { shown = dialog.draw(); });
    EXPECT_TRUE(shown) << "the caller still draws and ends the popup on the Escape frame";
    EXPECT_FALSE(open) << "the first Escape did not close the popup";
    EXPECT_FALSE(dialog.fieldActive) << "the field kept the keyboard";
    setEscape(false);
    frame([&] { shown = dialog.draw(); });
    EXPECT_FALSE(shown);
  }
}

TEST_F(ModalPopupTest, escapeClosesOnlyTheModalOnTopOfAnother) {
  bool lowerOpen = true;
  bool upperOpen = true;
  bool openLower = true;
  bool openUpper = false;
  bool upperShown = false;
  bool lowerShown = false;
  const auto draw = [&] {
    if (openLower) ImGui::OpenPopup("Lower");
    openLower = false;
    lowerShown = BaseUI::beginPopupModal("Lower", &lowerOpen, 0);
    // Leaves `upperShown` at its last value, so the test reads that one only while Lower is up.
    if (!lowerShown) return;
    // Done before Upper begins, while Lower is still the popup that CloseCurrentPopup acts on.
    if (!lowerOpen) ImGui::CloseCurrentPopup();
    if (openUpper) ImGui::OpenPopup("Upper");
    openUpper = false;
    // Begun between Lower's begin and end, which stacks Upper on top of it instead of replacing
    // it.
    upperShown = BaseUI::beginPopupModal("Upper", &upperOpen, 0);
    if (upperShown) {
      if (!upperOpen) ImGui::CloseCurrentPopup();
      ImGui::EndPopup();
    }
    ImGui::EndPopup();
  };
  frame(draw);
  // Asked for only once Lower is up, so the two open in different frames and their order on the
  // stack is certain.
  openUpper = true;
  frame(draw);
  frame(draw);
  ASSERT_TRUE(upperShown);
  setEscape(true);
  frame(draw);
  // The frame with the key up shows Upper gone, and it also makes the next setEscape(true) a new
  // press, this time for Lower.
  setEscape(false);
  frame(draw);
  EXPECT_FALSE(upperOpen);
  EXPECT_FALSE(upperShown);
  EXPECT_TRUE(lowerOpen) << "the modal below keeps its place";
  EXPECT_TRUE(lowerShown);
  setEscape(true);
  frame(draw);
  setEscape(false);
  frame(draw);
  EXPECT_FALSE(lowerOpen);
  EXPECT_FALSE(lowerShown);
}

// A list open in a dialog (a combo's) takes the first Escape: ImGui's
// keyboard navigation closes it and the dialog stays up; a second Escape
// closes the dialog.
TEST_F(ModalPopupTest, escapeWithAListOpenClosesTheListAloneAndASecondOneTheDialog) {
  ImGuiIO& io = ImGui::GetIO();
  const ImGuiConfigFlags flags = io.ConfigFlags;
  // As the programs set it.
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  // Keyboard navigation asks for the keys OGRE's input listener maps.
  int keyMap[ImGuiKey_COUNT];
  // Saved before the gaps are filled, so the end of the test can put back the entries that were
  // unset.
  std::copy(std::begin(io.KeyMap), std::end(io.KeyMap), keyMap);
  for (int key = 0; key < ImGuiKey_COUNT; ++key) {
    // Gives every unmapped key an index of its own that the test never presses: key 0 gets 300,
    // key 5 gets 305. Escape keeps the index from SetUp.
    if (io.KeyMap[key] < 0) io.KeyMap[key] = 300 + key;
  }
  bool isOpen = true;
  bool shown = false;
  bool listOpen = false;
  ImRect combo;
  const auto draw = [&] {
    // Cleared first because the early returns below would otherwise leave the last frame's answers
    // standing.
    shown = false;
    listOpen = false;
    if (!isOpen) return;
    if (!ImGui::IsPopupOpen("Dialog")) ImGui::OpenPopup("Dialog");
    bool keepOpen = true;
    ImGui::SetNextWindowPos(ImVec2(100, 100), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(300, 150), ImGuiCond_Always);
    shown = BaseUI::beginPopupModal("Dialog", &keepOpen, 0);
    if (!shown) return;
    if (ImGui::BeginCombo("##list", "a")) {
      listOpen = true;
      ImGui::Selectable("a", true);
      ImGui::Selectable("b", false);
      ImGui::EndCombo();
    } else {
      // Measured while the list is closed, when the combo itself is the last item. The click
      // further down aims at the centre of this rectangle.
      combo = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    }
    if (!keepOpen) {
      isOpen = false;
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  };
  setMouse(ImVec2(900, 600), false);
  for (int i = 0; i < 3; ++i) frame(draw);
  ASSERT_TRUE(shown);
  // Hover, press and release, a frame for each.
  for (const bool down : {false, true, false}) {
    setMouse(combo.GetCenter(), down);
    frame(draw);
  }
  // The list may appear some frames after the click, so up to five more are allowed.
  for (int i = 0; i < 5 && !listOpen; ++i) frame(draw);
  ASSERT_TRUE(listOpen);
  setEscape(true);
  frame(draw);
  setEscape(false);
  // Frames with the key up let the list's closing show, and would also show a dialog that had
  // wrongly taken the same press.
  for (int i = 0; i < 3; ++i) frame(draw);
  EXPECT_FALSE(listOpen) << "the first Escape closes the list";
  EXPECT_TRUE(isOpen) << "and leaves the dialog";
  EXPECT_TRUE(shown);
  setEscape(true);
  frame(draw);
  setEscape(false);
  frame(draw);
  EXPECT_FALSE(isOpen) << "the second Escape closes the dialog";
  EXPECT_FALSE(shown);
  io.ConfigFlags = flags;
  std::copy(std::begin(keyMap), std::end(keyMap), std::begin(io.KeyMap));
}

// Whatever its owner asks, a modal stays inside the display (the editor's
// window): its title bar and close button can always be reached.
TEST_F(ModalPopupTest, aModalIsSizedAndPlacedInsideTheDisplay) {
  const ImVec2 display(1152, 648);
  ImGui::GetIO().DisplaySize = display;
  struct Case {
    const char* name;
    int flags;
    // `ask` runs before the popup begins and makes the owner's request for size or place;
    // `content` fills the popup once it is shown.
    std::function<void()> ask;
    std::function<void()> content;
  };
  const auto tall = [] { ImGui::Dummy(ImVec2(300, 2000)); };
  const auto small = [] { ImGui::Dummy(ImVec2(100, 50)); };
  const std::vector<Case> cases{
      {"a fixed size taller than the display, centred", 0,
       [&] {
         ImGui::SetNextWindowSize(ImVec2(760, 720));
         // Centred as asked, a height of 720 on a display of 648 would run from 324 - 360 = -36 to
         // 324 + 360 = 684, past both edges.
         ImGui::SetNextWindowPos(ImVec2(display.x / 2, display.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
       },
       small},
      {"content taller than the display, sized to it", ImGuiWindowFlags_AlwaysAutoResize, [] {}, tall},
      {"placed above the top edge", 0,
       [] {
         // As asked, the top 60 pixels of the window, title bar included, would lie above the
         // display.
         ImGui::SetNextWindowPos(ImVec2(100, -60), ImGuiCond_Always);
         ImGui::SetNextWindowSize(ImVec2(300, 200));
       },
       small},
      {"placed past the bottom right once", 0,
       [&] {
         // As asked, the window would end at 1102 + 300 = 1402 across and 628 + 200 = 828 down.
         // ImGuiCond_Appearing makes the request only when the popup appears, so the corrected
         // place has to hold in the later frames without being asked for again.
         ImGui::SetNextWindowPos(ImVec2(display.x - 50, display.y - 20), ImGuiCond_Appearing);
         ImGui::SetNextWindowSize(ImVec2(300, 200), ImGuiCond_Appearing);
       },
       small},
      {"a least width wider than the display", ImGuiWindowFlags_AlwaysAutoResize,
       [] { ImGui::SetNextWindowSizeConstraints(ImVec2(1500, 0), ImVec2(FLT_MAX, FLT_MAX)); }, small},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool openNow = true;
    const auto draw = [&] {
      // Every case names its own popup, so no window starts with the size or place of the case
      // before.
      if (openNow) ImGui::OpenPopup(c.name);
      openNow = false;
      // Repeated in every frame because ImGui's SetNextWindow calls apply to the next window begun
      // and are then forgotten.
      c.ask();
      if (BaseUI::beginPopupModal(c.name, nullptr, c.flags)) {
        c.content();
        ImGui::EndPopup();
      }
    };
    // An auto-resizing window learns the size of its content from the frame before, so the first
    // frames are not yet the settled result.
    for (int i = 0; i < 4; ++i) frame(draw);
    const ImGuiWindow* window = ImGui::FindWindowByName(c.name);
    ASSERT_NE(window, nullptr);
    EXPECT_GE(window->Pos.x, 0.0f);
    EXPECT_GE(window->Pos.y, 0.0f) << "the title bar is on the display";
    EXPECT_LE(window->Pos.x + window->Size.x, display.x);
    EXPECT_LE(window->Pos.y + window->Size.y, display.y);
    frame([] { ImGui::ClosePopupsOverWindow(nullptr, false); });
  }
}

TEST_F(ModalPopupTest, aModalThatFitsStaysWhereItsOwnerPutIt) {
  ImGui::GetIO().DisplaySize = ImVec2(1280, 720);
  bool openNow = true;
  const auto draw = [&] {
    if (openNow) ImGui::OpenPopup("Placed");
    openNow = false;
    // The window would end at (210, 120), well inside 1280 by 720, so keeping modals on the
    // display must change neither its place nor its size.
    ImGui::SetNextWindowPos(ImVec2(10, 20), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(200, 100));
    if (BaseUI::beginPopupModal("Placed", nullptr, 0)) ImGui::EndPopup();
  };
  for (int i = 0; i < 3; ++i) frame(draw);
  const ImGuiWindow* window = ImGui::FindWindowByName("Placed");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Pos.x, 10.0f);
  EXPECT_EQ(window->Pos.y, 20.0f);
  EXPECT_EQ(window->Size.x, 200.0f);
  EXPECT_EQ(window->Size.y, 100.0f);
  frame([] { ImGui::ClosePopupsOverWindow(nullptr, false); });
}

TEST_F(TabButtonTest, aTabButtonReturnsTheClickAndLeavesTheColourStackAsItWas) {
  TestPanel panel("tabs");
  bool clicked = false;
  int coloursBefore = -1;
  int coloursAfter = -1;
  auto drawAt = [&](ImVec2 mouse, bool down) {
    setMouse(mouse, down);
    frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(400, 200));
      ImGui::Begin("Tabs", nullptr, ImGuiWindowFlags_NoDecoration);
      // Both counts are taken right around the call, so only tabButton's own pushes and pops can
      // make them differ.
      coloursBefore = GImGui->ColorStack.Size;
      clicked = panel.tabButton("Scene", true, ImVec2(100, 30));
      coloursAfter = GImGui->ColorStack.Size;
      ImGui::End();
    });
  };
  // Outside the 400 by 200 window, while `over` falls inside the 100 by 30 button near its top
  // left corner.
  const ImVec2 away(600, 600);
  const ImVec2 over(50, 20);
  drawAt(away, false);
  EXPECT_FALSE(clicked);
  EXPECT_EQ(coloursAfter, coloursBefore);
  // The pointer arrives first, then presses, then lets go. The click is returned in the frame of
  // the release and no longer in the one after.
  drawAt(over, false);
  drawAt(over, true);
  EXPECT_FALSE(clicked) << "a press alone is no click";
  drawAt(over, false);
  EXPECT_TRUE(clicked);
  EXPECT_EQ(coloursAfter, coloursBefore);
  drawAt(away, false);
  EXPECT_FALSE(clicked);
}

TEST_F(TabButtonTest, aTabButtonIsRecordedForOutsideAgents) {
  TestPanel panel("tabs");
  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
  tracker.arm();
  frame([&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::Begin("Tabs", nullptr, ImGuiWindowFlags_NoDecoration);
    panel.tabButton("Scene##tab", false, ImVec2(100, 30));
    ImGui::End();
  });
  // The tracker is reached through a process-wide instance, so it is switched off before a failing
  // ASSERT could leave the test early.
  tracker.armed = false;
  ASSERT_EQ(tracker.getRecords().size(), 1u);
  // ImGui does not display what follows the two hash signs, and the recorded label leaves it out
  // as well.
  EXPECT_EQ(tracker.getRecords().front().label, "Scene");
  EXPECT_TRUE(tracker.getRecords().front().hasInfo);
}

// The frame's fill and the label's glyphs, as drawn.
TEST_F(TabButtonTest, theTabIsDrawnInTheColoursOfItsStateAndHover) {
  struct Case {
    std::string name;
    bool selected;
    bool hovered;
    bool held;
    ImVec4 fill;
    ImVec4 text;
  };
  const ImVec4 black(0, 0, 0, 1);
  const ImVec4 light(0.8f, 0.8f, 0.8f, 1);
  const std::vector<Case> cases{
      {"selected", true, false, false, ImVec4(0.6f, 0.6f, 0.6f, 0.9f), black},
      {"not selected", false, false, false, ImVec4(0.3f, 0.3f, 0.3f, 0.8f), light},
      {"selected, hovered", true, true, false, ImVec4(0.5f, 0.5f, 0.5f, 0.9f), black},
      {"not selected, hovered", false, true, false, ImVec4(0.5f, 0.5f, 0.5f, 0.9f), light},
      {"not selected, held", false, true, true, ImVec4(0.4f, 0.4f, 0.4f, 1), light},
  };
  TestPanel panel("tabColours");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImU32 fill = 0;
    ImU32 text = 0;
    auto draw = [&](bool down) {
      setMouse(c.hovered ? ImVec2(50, 20) : ImVec2(600, 600), down);
      frame([&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 200));
        ImGui::Begin("Tabs", nullptr, ImGuiWindowFlags_NoDecoration);
        const ImDrawList& list = *ImGui::GetWindowDrawList();
        // Marks where the button's vertices begin. The first one after this carries the colour of
        // the frame's fill and the last in the buffer that of the label's final glyph, as long as
        // both are read before anything else is drawn.
        const int first = list.VtxBuffer.Size;
        panel.tabButton("Scene", c.selected, ImVec2(100, 30));
        fill = list.VtxBuffer[first].col;
        text = list.VtxBuffer.back().col;
        ImGui::End();
      });
    };
    // The first frame brings the pointer into place with the mouse up. The next two press or
    // merely hover, and the colours kept are those of the last, settled frame.
    draw(false);
    draw(c.held);
    draw(c.held);
    // The expected colour goes through ImGui's own conversion, so both sides round alike: 0.6
    // becomes 153.
    EXPECT_EQ(fill, ImGui::ColorConvertFloat4ToU32(c.fill));
    EXPECT_EQ(text, ImGui::ColorConvertFloat4ToU32(c.text));
    // The cases share window and label, so a button still held would carry its pressed state into
    // the next one.
    draw(false);
  }
}

namespace {

// Draws half a window, a child, pushes and a group, then fails and catches.
class FailingPanel : public TestPanel {
 public:
  FailingPanel() : TestPanel("failing") {}
  void draw(const Ogre::RenderTargetViewportEvent&) override {
    try {
      ImGui::Begin("Failing");
      ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 0, 0, 1));
      ImGui::PushStyleVar(ImGuiStyleVar_Alpha, 0.5f);
      ImGui::BeginChild("inner", ImVec2(100, 100));
      ImGui::PushID("row");
      ImGui::BeginGroup();
      // Skips every matching end and pop, leaving a window, a child, a colour, a style variable,
      // an id and a group open.
      throw std::runtime_error("half-way");
    } catch (const std::exception&) {
      // Runs inside the same frame, before another panel or EndFrame meets the unbalanced stacks.
      recoverImGuiStack();
    }
  }
};

}  // namespace

TEST_F(PanelDrawTest, aPanelThatCatchesAFailedDrawLeavesImGuisStacksBalanced) {
  FailingPanel panel;
  const Ogre::RenderTargetViewportEvent event{nullptr};
  bool nextDrawn = false;
  frame([&] {
    panel.draw(event);
    EXPECT_EQ(GImGui->CurrentWindowStack.Size, 1) << "only ImGui's own fallback window is left";
    EXPECT_EQ(GImGui->ColorStack.Size, 0);
    EXPECT_EQ(GImGui->StyleVarStack.Size, 0);
    EXPECT_EQ(GImGui->GroupStack.Size, 0);
    // Stands for the panel drawn after the failed one: it has to begin normally in the same frame.
    nextDrawn = ImGui::Begin("Next");
    ImGui::End();
  });
  EXPECT_TRUE(nextDrawn);
}

TEST_F(PanelDrawTest, calculateSizeStoresTheSizeOfTheWindowBeingDrawn) {
  TestPanel panel("sized");
  frame([&] {
    ImGui::SetNextWindowSize(ImVec2(300, 200));
    ImGui::Begin("Sized");
    // Needs to run between Begin and End, while the window to measure is the current one.
    panel.calculateSize();
    ImGui::End();
  });
  EXPECT_EQ(panel.drawnSize().x, 300.0f);
  EXPECT_EQ(panel.drawnSize().y, 200.0f);
}

namespace {

// ImGui time moves by 1/64 s a frame, which floats hold exactly.
class ScrollbarFadeTest : public TimedEngineTest {
 protected:
  static constexpr float frameSeconds = 1.0f / 64.0f;

  void SetUp() override {
    // Comes first because the tests rely on the `engine` of the base fixture.
    TimedEngineTest::SetUp();
    prepareImGuiFrames(ImVec2(1280, 720));
    // NewFrame advances ImGui's clock by this amount, so 64 steps make exactly one second.
    ImGui::GetIO().DeltaTime = frameSeconds;
  }
  // One frame; the panel's opacity after it.
  float step(TestPanel& panel, bool active) {
    ImGui::NewFrame();
    panel.updateScrollbarVisibility(active);
    ImGui::EndFrame();
    return BaseUI::getScrollbarAlphaFromPanel(&panel);
  }

  Ogre::ImGuiOverlay overlay;
};

}  // namespace

TEST_F(ScrollbarFadeTest, onTouchTheBarHoldsASecondAfterScrollingThenFadesInAFifthOfASecond) {
  engine->mobile = true;
  TestPanel panel("scrolled");
  EXPECT_EQ(step(panel, false), 0.0f) << "no bar before any scrolling";
  // 20 frames are 0.3125 s, more than the 0.2 s allowed below for the bar to reach full opacity.
  for (int i = 0; i < 20; ++i) step(panel, true);
  ASSERT_EQ(BaseUI::getScrollbarAlphaFromPanel(&panel), 1.0f);

  // No frame has begun since the last active step, so this is exactly the time of that step.
  const double lastActivity = ImGui::GetTime();
  float previous = 1.0f;
  while (ImGui::GetTime() - lastActivity < 1.5) {
    const float alpha = step(panel, false);
    const double since = ImGui::GetTime() - lastActivity;
    SCOPED_TRACE(testing::Message() << since << " s after scrolling");
    if (since <= 1.0) {
      EXPECT_EQ(alpha, 1.0f);
    }
    // Frame 64 falls exactly on 1.0 s and must still be full; frame 77, at 1.203125 s, is the
    // first that must be zero. In between, the opacity is only required not to rise.
    if (since >= 1.2) {
      EXPECT_EQ(alpha, 0.0f);
    }
    EXPECT_LE(alpha, previous);
    previous = alpha;
  }

  const float first = step(panel, true);
  const double resumed = ImGui::GetTime();
  EXPECT_GT(first, 0.0f) << "scrolling again shows the bar at once";
  // The clock limit ends the loop if full opacity never comes. Reaching it within 0.2 s leaves at
  // most 12 more frames, since 12/64 is 0.1875 s.
  float alpha = first;
  while (alpha < 1.0f && ImGui::GetTime() - resumed < 1.0) alpha = step(panel, true);
  EXPECT_EQ(alpha, 1.0f);
  EXPECT_LE(ImGui::GetTime() - resumed, 0.2);
}

TEST_F(ScrollbarFadeTest, onTheDesktopOrWithoutAnEngineTheBarIsAlwaysFullyShown) {
  TestPanel panel("desktop");
  EXPECT_EQ(step(panel, false), 1.0f);
  for (int i = 0; i < 128; ++i) step(panel, false);
  EXPECT_EQ(BaseUI::getScrollbarAlphaFromPanel(&panel), 1.0f) << "two seconds without scrolling";
  // From here on there is no engine to ask, and the bar must behave as on the desktop.
  engine.reset();
  EXPECT_FALSE(panel.isMobileMode());
  EXPECT_EQ(step(panel, false), 1.0f);
  EXPECT_EQ(BaseUI::getScrollbarAlphaFromPanel(nullptr), 1.0f);
}

TEST_F(ScrollbarFadeTest, aRegionThatScrollsOrCoastsKeepsThePanelsBarShown) {
  engine->mobile = true;
  TestPanel panel("scrolledRegion");
  TouchScrollHelper region;
  const auto shown = [&] {
    ImGui::NewFrame();
    const bool visible = BaseUI::updateAndGetScrollbarState(region, &panel);
    ImGui::EndFrame();
    return visible;
  };
  EXPECT_FALSE(shown()) << "an idle region shows no bar";
  region.isScrolling = true;
  EXPECT_TRUE(shown());
  region.isScrolling = false;
  // 64 frames end exactly one second after the last scrolling frame, which still counts as held.
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(shown()) << "held a second after scrolling, frame " << i;
  // At 65/64 = 1.015625 s the answer is already no, although the opacity may take until 1.2 s to
  // reach zero.
  EXPECT_FALSE(shown());
  region.momentumActive = true;
  EXPECT_TRUE(shown()) << "a coast shows it again";
  region.momentumActive = false;
  engine->mobile = false;
  EXPECT_TRUE(shown()) << "always on the desktop";
  EXPECT_EQ(BaseUI::getScrollbarAlphaFromPanel(&panel), 1.0f);
}
