// The mobile play bar in a host window of the test's own on a whole engine
// under Xvfb, its buttons pressed where the UI item recorder saw them and
// its callbacks those of a real desktop bottom bar.
#include "editor/dialogs/MobileBottomBar.h"

#include "editor/chrome/BottomBar.h"
#include "engine/app/ZrvFontManager.h"
#include "engine/core/HostEngineFixture.h"
#include "engine/engineui/DrawnTextTestSupport.h"
#include "engine/gizmo/ZrvGizmo.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The tests look buttons up by label, so these bytes must equal those in the bar's own tables.
const std::string kPlay = "\xE2\x96\xB6";
const std::string kStop = "\xE2\x96\xA0";
const std::string kPause = "\xE2\x9D\x9A\xE2\x9D\x9A";
const std::string kRewind = "\xE2\x8F\xAA";
const std::string kMenu = "\xE2\x98\xB0";
// In the order of the row, so that index i stands for the same button in the tests' expectations.
const std::string kRowLabels[] = {kPlay, kStop, kPause, kRewind};

// A host window with the play row in a strip of `rowWidth` pixels (a
// borderless child has no padding: all of it is the row's), the menu button
// below it and, while open, the menu over that button.
class MobileBottomBarGlTest : public HostEngineTestOf<FullHdHostEngine> {
 protected:
  void SetUp() override {
    HostEngineTestOf::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this check the
    // code below would go on with a fixture that is not ready.
    if (HasFatalFailure()) return;
    desktopBar = std::make_shared<BottomBar>("bottomBar");
    bar = std::make_unique<MobileBottomBar>("mobileBottomBar");
    bar->setBottomBar(desktopBar);
    // Runs inside the engine's frames and reads `rowWidth` and `bar` each time, so a test can
    // change the width or the linked desktop bar and see the result after the next frames.
    engine->hostUi = [this] {
      ImGui::SetNextWindowPos(ImVec2(400, 400));
      ImGui::SetNextWindowSize(ImVec2(600, 200));
      ImGui::Begin("Host", nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoDecoration);
      ImGui::BeginChild("Row", ImVec2(rowWidth, 40));
      rowWindow = ImGui::GetCurrentWindow();
      bar->drawPriorityButtons();
      ImGui::EndChild();
      bar->drawHamburgerButton();
      // Directly after the menu button, because the menu takes its position from the last item
      // drawn.
      if (bar->isMenuOpen()) bar->drawHamburgerMenu();
      ImGui::End();
    };
    frames(2);
  }
  void TearDown() override {
    // Cleared before the bars go, since the host function uses `bar` through the captured fixture
    // and must not run once it is reset.
    engine->hostUi = nullptr;
    bar.reset();
    desktopBar.reset();
    HostEngineTestOf::TearDown();
  }

  ZrvImguiUiTracker::UiTarget target(const std::string& label) { return tracker.findTarget(label, 0, false, false); }
  // A target can be found and yet not visible, for example an entry scrolled out of the menu, so
  // both flags are needed.
  bool drawn(const std::string& label) {
    const auto found = target(label);
    return found.found && found.visible;
  }
  // Once drawn in its place: the menu opens in the frames after the press
  // that asks for it.
  void press(const std::string& label) {
    ImVec2 centre;
    // The ASSERT ends only this helper, not the test that called it; a label that never settles is
    // reported here and no click is made.
    ASSERT_TRUE(settledAt(label, centre)) << label;
    agentClick(centre);
  }
  // Scrolls the menu with the wheel until `label` shows: its window is
  // shorter than its entries, and entries scrolled out are not drawn. Down
  // first, up once the end is reached.
  void revealInMenu(const std::string& label) {
    frames(1);
    bool down = true;
    // Thirty wheel steps at most, so a label that never shows cannot hang the test. The press that
    // follows then fails with the label's name.
    for (int i = 0; i < 30; ++i) {
      const auto found = target(label);
      ImGuiWindow* menu = ImGui::FindWindowByName("BottomBarMenu");
      if (found.visible || !menu) return;
      // Turns round at either end, so an entry above the current position is found too. In a menu
      // too short to scroll, both conditions hold and the direction stays down.
      if (menu->Scroll.y >= menu->ScrollMax.y) down = false;
      if (menu->Scroll.y <= 0.0f) down = true;
      std::string error;
      ASSERT_TRUE(engine->queueSyntheticScroll(static_cast<int>(menu->Pos.x + menu->Size.x / 2),
                                               static_cast<int>(menu->Pos.y + menu->Size.y / 2),
                                               down ? -1.0f : 1.0f, error))
          << error;
      playQueued();
    }
  }
  void pressInMenu(const std::string& label) {
    revealInMenu(label);
    press(label);
  }
  // The text of the tooltip shown now, empty when none is.
  std::string tooltip() {
    // ImGui's internal name for its first tooltip window. The window object outlives the tooltip,
    // so only `Active` tells whether it is shown now.
    ImGuiWindow* window = ImGui::FindWindowByName("##Tooltip_00");
    return window && window->Active ? drawnText(window) : "";
  }
  std::string hoverTooltip(const std::string& label) {
    const ImVec2 at = target(label).center;
    // Moves the mouse without pressing; the frames that follow let ImGui notice the hover and draw
    // the tooltip.
    engine->dispatchSyntheticMouseMove(static_cast<int>(at.x), static_cast<int>(at.y), 0, 0);
    frames(2);
    return tooltip();
  }

  std::shared_ptr<BottomBar> desktopBar;
  std::unique_ptr<MobileBottomBar> bar;
  // Wide enough for all four buttons: (300 - 70) / 35 gives room for six.
  float rowWidth = 300.0f;
  ImGuiWindow* rowWindow = nullptr;
};

}  // namespace

TEST_F(MobileBottomBarGlTest, theRowShowsAsManyButtonsAsFitItsWidth) {
  const struct {
    float width;
    // Each pair of widths lies on both sides of a step: 139 still shows one button and 140 two,
    // 209 three and 210 four. At 400 there would be room for nine, but the table ends at four.
    int buttons;
  } cases[] = {{104, 0}, {105, 1}, {139, 1}, {140, 2}, {174, 2}, {175, 3}, {209, 3}, {210, 4}, {400, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    rowWidth = c.width;
    tracker.arm();
    frames(2);
    // Makes sure that the bar really measures the width under test, with no padding or border
    // taken off; otherwise the limits would shift.
    ASSERT_FLOAT_EQ(rowWindow->ContentRegionRect.GetWidth(), c.width);
    // Checks which buttons show as well as how many: with two, Play and Stop are drawn while Pause
    // and Rewind are not.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(drawn(kRowLabels[i]), i < c.buttons) << kRowLabels[i];
  }
}

TEST_F(MobileBottomBarGlTest, withoutADesktopBarTheRowIsEmptyButTheMenuStillOpens) {
  bar->setBottomBar(nullptr);
  tracker.arm();
  frames(2);
  for (const std::string& label : kRowLabels) EXPECT_FALSE(drawn(label)) << label;
  press(kMenu);
  EXPECT_TRUE(framesUntil([this] { return bar->isMenuOpen(); })) << "the menu button";
  // With no desktop bar there is no callback to call, yet the entry must still close the menu.
  pressInMenu("Add Level");
  EXPECT_TRUE(framesUntil([this] { return !bar->isMenuOpen(); })) << "Add Level";
}

TEST_F(MobileBottomBarGlTest, thePlayStatusDecidesWhichButtonsAreEnabled) {
  const struct {
    PlayStatus status;
    bool play, stop, pause, rewind;
  } cases[] = {{Stopped, true, false, false, true},
               {Playing, false, true, true, true},
               {Paused, true, true, false, true},
               {Starting, true, true, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    engine->setPlayStatus(c.status);
    tracker.arm();
    frames(2);
    ASSERT_EQ(engine->getPlayStatus(), c.status);
    // Must follow the order of kRowLabels, as both are read with the same index.
    const bool expected[] = {c.play, c.stop, c.pause, c.rewind};
    for (int i = 0; i < 4; ++i) {
      const auto found = target(kRowLabels[i]);
      ASSERT_TRUE(found.found && found.visible) << kRowLabels[i];
      EXPECT_EQ(found.enabled, expected[i]) << kRowLabels[i];
    }
  }
}

TEST_F(MobileBottomBarGlTest, aClickCallsTheDesktopBarsCallbackAsItIsThenAndADisabledButtonNothing) {
  int plays = 0;
  int stops = 0;
  int pauses = 0;
  int rewinds = 0;
  desktopBar->setOnPlay([&] { ++plays; });
  desktopBar->setOnStop([&] { ++stops; });
  desktopBar->setOnPause([&] { ++pauses; });
  desktopBar->setOnRewind([&] { ++rewinds; });
  const struct {
    PlayStatus status;
    const std::string& label;
    // The numbers are running totals, since the counters are not reset between cases. Stop pressed
    // while stopped keeps 1, 0, 0, 0 from the case before; pressed while playing it raises the
    // second number to 1.
    int plays, stops, pauses, rewinds;
  } cases[] = {{Stopped, kPlay, 1, 0, 0, 0},  {Stopped, kStop, 1, 0, 0, 0},  {Playing, kPlay, 1, 0, 0, 0},
               {Playing, kStop, 1, 1, 0, 0},  {Playing, kPause, 1, 1, 1, 0}, {Paused, kPause, 1, 1, 1, 0},
               {Paused, kRewind, 1, 1, 1, 1}, {Starting, kStop, 1, 2, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.status)) + " " + c.label);
    engine->setPlayStatus(c.status);
    press(c.label);
    EXPECT_TRUE(framesUntil([&] {
      // The sum only tells that enough calls have arrived; the four checks below tell whether they
      // went to the right callbacks.
      return plays + stops + pauses + rewinds == c.plays + c.stops + c.pauses + c.rewinds;
    })) << "the calls";
    EXPECT_EQ(plays, c.plays);
    EXPECT_EQ(stops, c.stops);
    EXPECT_EQ(pauses, c.pauses);
    EXPECT_EQ(rewinds, c.rewinds);
  }

  engine->setPlayStatus(Stopped);
  int laterPlays = 0;
  // Set on the desktop bar after the mobile bar was linked to it: the click must reach this
  // callback, and the count of the old one must stay at 1.
  desktopBar->setOnPlay([&] { ++laterPlays; });
  press(kPlay);
  EXPECT_TRUE(framesUntil([&] { return laterPlays > 0; })) << "the callback set after the bar was linked";
  EXPECT_EQ(laterPlays, 1) << "the callback set after the bar was linked";
  EXPECT_EQ(plays, 1);
  desktopBar->setOnPlay(nullptr);
  press(kPlay);
  EXPECT_EQ(laterPlays, 1) << "an empty callback is skipped";
}

TEST_F(MobileBottomBarGlTest, enabledButtonsAndTheMenuButtonSayWhatTheyDoWhenHovered) {
  engine->setPlayStatus(Stopped);
  frames(1);
  EXPECT_EQ(hoverTooltip(kPlay), "Play");
  EXPECT_EQ(hoverTooltip(kRewind), "Rewind");
  EXPECT_EQ(hoverTooltip(kStop), "") << "a disabled button shows none";
  // The label in the code is "More Options"; drawnText collects what was drawn, and the space does
  // not appear in it.
  EXPECT_EQ(hoverTooltip(kMenu), "MoreOptions");
  // Pause and Stop are disabled while stopped and so show no tooltip; playing enables both.
  engine->setPlayStatus(Playing);
  EXPECT_EQ(hoverTooltip(kPause), "Pause");
  EXPECT_EQ(hoverTooltip(kStop), "Stop");
}

TEST_F(MobileBottomBarGlTest, theMenuButtonOpensAndClosesTheMenuAboveIt) {
  EXPECT_FALSE(drawn("Fullscreen"));
  press(kMenu);
  ASSERT_TRUE(framesUntil([this] { return bar->isMenuOpen(); })) << "the menu button";
  frames(1);
  ImGuiWindow* menu = ImGui::FindWindowByName("BottomBarMenu");
  ASSERT_NE(menu, nullptr);
  const auto button = target(kMenu);
  // bounds[0] and bounds[1] are the button's left and top edges, from which the menu is offset by
  // 200 each.
  EXPECT_FLOAT_EQ(menu->Pos.x, button.bounds[0] - 200);
  EXPECT_FLOAT_EQ(menu->Pos.y, button.bounds[1] - 200);
  EXPECT_FLOAT_EQ(menu->Size.x, 250);
  EXPECT_FLOAT_EQ(menu->Size.y, 200);
  for (const char* label : {"Controls", "Fullscreen", "Mute/Unmute", "Gizmo", "Move", "Rotate", "Scale", "Smart Copy",
                            "Vertex", "Level", "Add Level"}) {
    // Not all entries fit into the menu's height of 200, so each one is scrolled into view before
    // it is checked.
    revealInMenu(label);
    EXPECT_TRUE(drawn(label)) << label << " is shown, every group open";
  }
  EXPECT_FALSE(drawn("Copy")) << "plain copy has no entry";

  press(kMenu);
  EXPECT_TRUE(framesUntil([this] { return !bar->isMenuOpen(); })) << "pressed twice";
  tracker.arm();
  frames(2);
  EXPECT_FALSE(drawn("Fullscreen"));
}

TEST_F(MobileBottomBarGlTest, everyMenuEntryCallsItsCallbackOnceAndClosesTheMenuAlsoWhenTheCallbackIsEmpty) {
  int fullscreens = 0;
  int mutes = 0;
  int addLevels = 0;
  const struct {
    const char* label;
    int* count;
    // A pointer to the setter lets one loop first install a counting callback and then an empty
    // one for each entry.
    void (BottomBar::*set)(std::function<void()>);
  } cases[] = {{"Fullscreen", &fullscreens, &BottomBar::setOnFullscreen},
               {"Mute/Unmute", &mutes, &BottomBar::setOnMute},
               {"Add Level", &addLevels, &BottomBar::setOnAddLevel}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    (desktopBar.get()->*c.set)([count = c.count] { ++*count; });
    press(kMenu);
    pressInMenu(c.label);
    // Waits for both effects, because the menu is closed only after the callback has returned.
    EXPECT_TRUE(framesUntil([&] { return *c.count > 0 && !bar->isMenuOpen(); })) << "the entry";
    EXPECT_EQ(*c.count, 1);
    EXPECT_FALSE(bar->isMenuOpen());

    (desktopBar.get()->*c.set)(nullptr);
    // The entry has just closed the menu, so this press opens it again for the round with the
    // empty callback.
    press(kMenu);
    ASSERT_TRUE(framesUntil([this] { return bar->isMenuOpen(); })) << "the menu button";
    pressInMenu(c.label);
    EXPECT_TRUE(framesUntil([this] { return !bar->isMenuOpen(); })) << "an empty callback only closes the menu";
    EXPECT_EQ(*c.count, 1);
  }
  // One call per entry adds up to 3; a call that went to another entry's callback would raise the
  // total.
  EXPECT_EQ(fullscreens + mutes + addLevels, 3) << "no entry called another's callback";
}

TEST_F(MobileBottomBarGlTest, theGizmoEntriesSetTheEnginesGizmoMode) {
  const auto gizmo = engine->getGizmo();
  ASSERT_TRUE(gizmo);
  const struct {
    const char* label;
    GizmoType type;
  } cases[] = {{"Rotate", GizmoType::Rotate},
               {"Scale", GizmoType::Scale},
               {"Smart Copy", GizmoType::SmartCopy},
               {"Vertex", GizmoType::Vertex},
               {"Move", GizmoType::Move}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    press(kMenu);
    pressInMenu(c.label);
    EXPECT_TRUE(framesUntil([&] { return gizmo->getGizmoType() == c.type && !bar->isMenuOpen(); })) << "the entry";
    EXPECT_EQ(gizmo->getGizmoType(), c.type);
    EXPECT_FALSE(bar->isMenuOpen());
  }
}

TEST_F(MobileBottomBarGlTest, aFailingCallbackIsLoggedAndTheHostsFrameGoesOn) {
  desktopBar->setOnPlay([] { throw std::runtime_error("no play"); });
  // Not derived from std::exception, so it has no message to log. Together the two callbacks cover
  // both log texts: "Error in ..." with the message and "Unknown error in ...".
  desktopBar->setOnMute([] { throw 42; });
  press(kPlay);
  EXPECT_TRUE(framesUntil([this] {
    return log.recorder().contains("Error in MobileBottomBar::drawPriorityButtons: no play");
  }));
  press(kMenu);
  pressInMenu("Mute/Unmute");
  EXPECT_TRUE(framesUntil([this] {
    return log.recorder().contains("Unknown error in MobileBottomBar::drawHamburgerMenu");
  }));

  int mutes = 0;
  desktopBar->setOnMute([&] { ++mutes; });
  tracker.arm();
  frames(2);
  // The throw skips the line that closes the menu, so the next entry is pressed without the menu
  // button, which would close it.
  ASSERT_TRUE(bar->isMenuOpen()) << "a failed entry leaves the menu as it was";
  pressInMenu("Mute/Unmute");
  EXPECT_TRUE(framesUntil([&] { return mutes > 0; })) << "Mute/Unmute";
  EXPECT_EQ(mutes, 1);
  // Play's callback still throws when called, but drawing the row does not call it, so the button
  // must be there again.
  EXPECT_TRUE(drawn(kPlay)) << "the host's window still draws";
}

TEST_F(MobileBottomBarGlTest, theEditorsFontDrawsEverySymbolOfTheBar) {
  // The code points behind the labels' UTF-8 bytes: E2 96 B6 is 0x25B6, for example. Pause draws
  // 0x275A twice, so five symbols cover four buttons and the menu button.
  const ImWchar symbols[] = {0x25B6, 0x25A0, 0x275A, 0x23EA, 0x2630};
  for (float size : ZrvFontManager::getStandardSizes()) {
    ImFont* font = ZrvFontManager::getInstance().getFont("Roboto", size);
    ASSERT_NE(font, nullptr);
    ASSERT_FLOAT_EQ(font->FontSize, size) << "the editor's own font, not ImGui's";
    // The plain lookup would return the fallback glyph for a missing symbol and hide the gap; this
    // one returns null.
    for (ImWchar symbol : symbols) EXPECT_NE(font->FindGlyphNoFallback(symbol), nullptr) << std::hex << symbol;
  }
  frames(1);
  EXPECT_EQ(drawnText(rowWindow, true), kPlay + kStop + kPause + kRewind) << "no fallback glyph in the row";
}
