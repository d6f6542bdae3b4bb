/*
 * Draws panels through real ImGui frames, without rendering them, and compares the records the
 * tracker kept with what ImGui itself reports of the same items. The usual path is one disarmed
 * draw so that ImGui can lay the window out, then arming, then the same draw again, after which
 * records are looked up by label or by id. The fixture's large panel refills its expected values
 * on every draw, so they belong to the latest frame and have to be compared before another one is
 * drawn. Expected ids are taken while the panel is the current window, because ImGui seeds ids
 * from it.
 */
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/TrackerTestFixture.h"

#include "engine/engineui/ZrvImguiUiTracker.h"
#include "engine/ui2d/ImGuiFrames.h"
#include "utils/net/Utf8Validator.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <functional>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using Tracker = ZrvImguiUiTracker;
using Record = Tracker::ItemRecord;
namespace Recorded = RecordedWidgets;

// A record's status also carries ImGui's own bits, which change with things like the mouse.
// Masking with these five lets a test compare for equality and still notice a tracker bit that
// should not be set.
constexpr int kTrackerBits = Tracker::kStatusOpenable | Tracker::kStatusOpened | Tracker::kStatusCheckable |
                             Tracker::kStatusChecked | Tracker::kStatusInputable;

// What ImGui reported of a control right after the panel drew it.
struct Seen {
  // The text the record should hold, which can differ from the label passed to ImGui: "Volume" for
  // "Volume##volume".
  std::string label;
  ImVec2 rectMin;
  ImVec2 rectMax;
};

// A plain ImGui context of the test's own, and the process's tracker
// emptied and disarmed before and after each test.
class RecordedWidgetsTest : public Testing::TrackerTestBase {
 protected:
  // EndFrame without Render is enough, since items get their rectangles and records while they are
  // submitted. No renderer is needed, and texture handles are not looked at.
  static void frame(const std::function<void()>& draw) {
    ImGui::NewFrame();
    draw();
    ImGui::EndFrame();
  }
  // Position and size are set anew before each Begin, so rectangles do not depend on earlier
  // frames or on a settings file. The caller must call ImGui::End whatever this returns.
  static bool beginPanel(const char* name, ImVec2 size = ImVec2(600, 680)) {
    ImGui::SetNextWindowPos(ImVec2(20, 20));
    ImGui::SetNextWindowSize(size);
    return ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoSavedSettings);
  }
  const std::vector<Record>& records() const { return tracker.getRecords(); }
  // Needed where labels are empty or repeat. The pointer goes into the tracker's own vector, so
  // use it before arming again or drawing another armed frame.
  const Record* find(ImGuiID id) const {
    for (const Record& record : records()) {
      if (record.id == id) return &record;
    }
    return nullptr;
  }
  // Compares with the label as recorded, after any cut at "##". The first match wins, so a test
  // that uses this needs distinct labels. Null when nothing matches.
  const Record* find(const std::string& label) const {
    for (const Record& record : records()) {
      if (record.label == label) return &record;
    }
    return nullptr;
  }
  // Reads ImGui's last item, so it has to follow its control before anything else is submitted.
  void note(const char* label) { seen.push_back({label, ImGui::GetItemRectMin(), ImGui::GetItemRectMax()}); }

  // One control per wrapper, three items recorded by hand and a region
  // drawn by hand, each noted under the label it should record.
  void drawControls() {
    // Without this the list would grow by a whole panel per frame, and its size could no longer be
    // compared with the number of records.
    seen.clear();
    Recorded::button("Apply");
    note("Apply");
    Recorded::invisibleButton("Hotspot", ImVec2(40, 20));
    note("Hotspot");
    // The handle 1 names no real texture. It only has to be non-null, as the frame is never
    // rendered.
    Recorded::imageButton("Thumb", reinterpret_cast<ImTextureID>(1), ImVec2(16, 16));
    note("Thumb");
    Recorded::checkbox("Ticked", &ticked);
    note("Ticked");
    Recorded::radioButton("Radio", true);
    note("Radio");
    Recorded::selectable("Row");
    note("Row");
    // Opened by default so that the record must carry the opened bit. TreePop may only run when
    // the node is open, or ImGui's id stack would lose an entry too many.
    const bool treeOpen = Recorded::treeNode("Tree", ImGuiTreeNodeFlags_DefaultOpen);
    note("Tree");
    if (treeOpen) ImGui::TreePop();
    Recorded::collapsingHeader("Header");
    note("Header");
    if (ImGui::BeginTabBar("Tabs")) {
      const bool tabOpen = Recorded::tabItem("Tab");
      note("Tab");
      if (tabOpen) ImGui::EndTabItem();
      ImGui::EndTabBar();
    }
    if (Recorded::beginCombo("Combo", "one")) ImGui::EndCombo();
    note("Combo");
    if (Recorded::beginMenu("Menu")) ImGui::EndMenu();
    note("Menu");
    Recorded::menuItem("Item");
    note("Item");
    Recorded::inputText("Name", name, sizeof name);
    note("Name");
    Recorded::inputTextWithHint("Search", "Type to search", search, sizeof search);
    note("Search");
    Recorded::inputTextMultiline("Notes", notes, sizeof notes, ImVec2(200, 60));
    note("Notes");
    Recorded::inputInt("Count", &count);
    note("Count");
    // A plain ImGui slider stands for items that have no wrapper here: the caller records it right
    // afterwards and supplies the status bits itself.
    ImGui::SliderInt("Volume##volume", &volume, 0, 10);
    Recorded::recordLastItem("Volume##volume", Tracker::kStatusInputable);
    note("Volume");
    // ImGui shows no text for this label, while the text recorded for it keeps its "##". That is
    // the difference between recordLastItemText and recordLastItem.
    ImGui::Selectable("##drawn");
    Recorded::recordLastItemText("x##y", 0);
    note("x##y");
    // A caption broken into lines is recorded whole.
    Recorded::textItem("##caption", "Cast\nshadows", "Cast shadows");
    note("Cast shadows");
    // The region starts at the layout cursor, so it lies inside the panel, and is 80 by 30 pixels.
    // It becomes ImGui's last item, which is why note can read its rectangle.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    Recorded::drawnRegion("##card", "Card", at, ImVec2(at.x + 80, at.y + 30));
    note("Card");
  }
  void drawPanel() {
    if (beginPanel("Panel")) {
      drawControls();
      // Read before End, while the panel is still the current window and its clip rectangle is the
      // one its items were drawn with.
      panelId = ImGui::GetCurrentWindowRead()->ID;
      panelClip = ImGui::GetCurrentWindowRead()->ClipRect;
    }
    ImGui::End();
  }

  ImGuiContextScope context;
  std::vector<Seen> seen;
  ImGuiID panelId = 0;
  ImRect panelClip;
  bool ticked = true;
  char name[32] = "";
  char search[32] = "";
  char notes[64] = "";
  int count = 3;
  int volume = 5;
};

}  // namespace

TEST_F(RecordedWidgetsTest, eachControlHasOneRecordWithImGuisRectangleAndItsWindowsIdAndClip) {
  // Two disarmed frames come first because ImGui settles new windows and tab bars over their first
  // frames.
  frame([&] { drawPanel(); });
  frame([&] { drawPanel(); });
  tracker.arm();
  frame([&] { drawPanel(); });
  // Equal counts, together with finding every label below, mean that no control was missed and
  // none was recorded twice.
  ASSERT_EQ(records().size(), seen.size());
  for (const Seen& control : seen) {
    const Record* record = find(control.label);
    ASSERT_TRUE(record) << control.label;
    EXPECT_EQ(record->rectMin.x, control.rectMin.x) << control.label;
    EXPECT_EQ(record->rectMin.y, control.rectMin.y) << control.label;
    EXPECT_EQ(record->rectMax.x, control.rectMax.x) << control.label;
    EXPECT_EQ(record->rectMax.y, control.rectMax.y) << control.label;
    // Two empty rectangles would pass the equality checks above, so the width is tested as well.
    EXPECT_LT(record->rectMin.x, record->rectMax.x) << control.label;
    EXPECT_EQ(record->windowId, panelId) << control.label;
    EXPECT_EQ(record->clipMin.x, panelClip.Min.x) << control.label;
    EXPECT_EQ(record->clipMin.y, panelClip.Min.y) << control.label;
    EXPECT_EQ(record->clipMax.x, panelClip.Max.x) << control.label;
    EXPECT_EQ(record->clipMax.y, panelClip.Max.y) << control.label;
    EXPECT_TRUE(record->hasInfo) << control.label;
    EXPECT_TRUE(record->enabled) << control.label;
    // ImGui raises its frame count in NewFrame, so after the frame has ended it still names the
    // frame just drawn.
    EXPECT_EQ(record->lastSeenFrame, ImGui::GetFrameCount()) << control.label;
  }
}

TEST_F(RecordedWidgetsTest, statusBitsSayWhatKindOfControlItIsAndItsState) {
  struct Case {
    const char* label;
    int bits;
  };
  constexpr int open = Tracker::kStatusOpenable;
  constexpr int check = Tracker::kStatusCheckable;
  // Zero means none of the tracker's bits, as for plain buttons, the row and the tab. "Item" is
  // checkable but not checked because it was drawn unselected; "Header", "Combo" and "Menu" are
  // openable but shut.
  constexpr Case cases[] = {
      {"Name", Tracker::kStatusInputable},
      {"Search", Tracker::kStatusInputable},
      {"Notes", Tracker::kStatusInputable},
      {"Count", Tracker::kStatusInputable},
      {"Volume", Tracker::kStatusInputable},
      {"Ticked", check | Tracker::kStatusChecked},
      {"Radio", check | Tracker::kStatusChecked},
      {"Item", check},
      {"Tree", open | Tracker::kStatusOpened},
      {"Header", open},
      {"Combo", open},
      {"Menu", open},
      {"Apply", 0},
      {"Hotspot", 0},
      {"Thumb", 0},
      {"Row", 0},
      {"Tab", 0},
      {"x##y", 0},
      {"Card", 0},
  };
  ticked = true;
  frame([&] { drawPanel(); });
  tracker.arm();
  frame([&] { drawPanel(); });
  for (const Case& c : cases) {
    const Record* record = find(c.label);
    ASSERT_TRUE(record) << c.label;
    EXPECT_EQ(record->statusFlags & kTrackerBits, c.bits) << c.label;
  }
  // The tracker stays armed, so this frame updates the record already there. The checked bit has
  // to disappear, which it would not if new status bits were merely added to the old ones.
  ticked = false;
  frame([&] { drawPanel(); });
  EXPECT_EQ(find("Ticked")->statusFlags & kTrackerBits, check) << "an unticked box";
}

TEST_F(RecordedWidgetsTest, aButtonsIdIsImGuisIdOfItsLabelAcrossFramesAndArms) {
  ImGuiID expected = 0;
  const auto draw = [&] {
    if (beginPanel("Panel")) {
      Recorded::button("Apply");
      // Asked inside the panel, because the same label hashed under another window gives another
      // id.
      expected = ImGui::GetID("Apply");
    }
    ImGui::End();
  };
  frame(draw);
  tracker.arm();
  frame(draw);
  ASSERT_EQ(records().size(), 1u);
  EXPECT_EQ(records().front().id, expected);
  // A second armed frame must find the existing record by its id instead of adding another one.
  frame(draw);
  ASSERT_EQ(records().size(), 1u);
  EXPECT_EQ(records().front().id, expected);
  // Arming again empties the records, so the next one is built from nothing and must still get the
  // same id.
  tracker.arm();
  frame(draw);
  ASSERT_EQ(records().size(), 1u);
  EXPECT_EQ(records().front().id, expected);
}

TEST_F(RecordedWidgetsTest, aDisabledControlRecordsEnabledFalse) {
  const auto draw = [&] {
    if (beginPanel("Panel")) {
      ImGui::BeginDisabled();
      Recorded::button("Off");
      ImGui::EndDisabled();
      // Disabled through its own argument and outside the BeginDisabled block, so both ways of
      // disabling a control are covered. "On" comes last to show that neither carries over.
      Recorded::menuItem("Greyed", nullptr, false, false);
      Recorded::button("On");
    }
    ImGui::End();
  };
  frame(draw);
  tracker.arm();
  frame(draw);
  ASSERT_EQ(records().size(), 3u);
  EXPECT_FALSE(find("Off")->enabled);
  EXPECT_FALSE(find("Greyed")->enabled);
  EXPECT_TRUE(find("On")->enabled);
}

TEST_F(RecordedWidgetsTest, labelsAreRecordedUpToTheirHiddenIdPart) {
  struct Case {
    const char* label;
    const char* kept;
  };
  // The cut comes at the first "##", so "###" loses all three signs: "General###accGeneral"
  // becomes "General". The last case leaves no text at all, so records are found by id here.
  constexpr Case cases[] = {
      {"Edit Material##AssetLibrary", "Edit Material"}, {"General###accGeneral", "General"}, {"##username", ""}};
  std::vector<ImGuiID> ids;
  char user[16] = "someone";
  const auto draw = [&] {
    // The function runs twice. Without clearing, the list would hold 6 ids for 3 cases, and the
    // loop below would index past the table.
    ids.clear();
    if (beginPanel("Panel")) {
      Recorded::button(cases[0].label);
      Recorded::selectable(cases[1].label);
      Recorded::inputText(cases[2].label, user, sizeof user);
      for (const Case& c : cases) ids.push_back(ImGui::GetID(c.label));
    }
    ImGui::End();
  };
  frame(draw);
  tracker.arm();
  frame(draw);
  ASSERT_EQ(records().size(), 3u);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const Record* record = find(ids[i]);
    ASSERT_TRUE(record) << cases[i].label;
    EXPECT_EQ(record->label, cases[i].kept) << cases[i].label;
  }
}

TEST_F(RecordedWidgetsTest, aFieldWithoutShownTextTakesTheNameOfItsScope) {
  struct Case {
    const char* label;
    const char* kept;
  };
  // The inner scope names while it lives, the outer one again after it;
  // shown text and fields that are no inputs keep their own.
  constexpr Case cases[] = {{"##x", "Position X"}, {"##y", "Position Y"}, {"R##red", "R"}, {"-##x", "-"},
                            {"##visible", ""},     {"##z", "Position X"}, {"##w", ""}};
  char text[16] = "1";
  bool ticked = false;
  std::vector<ImGuiID> ids;
  const auto draw = [&] {
    ids.clear();
    if (beginPanel("Panel")) {
      {
        const Recorded::FieldName outer("Position X");
        Recorded::inputText(cases[0].label, text, sizeof text);
        {
          const Recorded::FieldName inner("Position Y");
          Recorded::inputText(cases[1].label, text, sizeof text);
        }
        Recorded::inputText(cases[2].label, text, sizeof text);
        Recorded::button(cases[3].label);
        Recorded::checkbox(cases[4].label, &ticked);
        // The inner scope has ended by now, so this field must get the outer name again.
        Recorded::inputTextMultiline(cases[5].label, text, sizeof text, ImVec2(100, 40));
      }
      Recorded::inputText(cases[6].label, text, sizeof text);
      for (const Case& c : cases) ids.push_back(ImGui::GetID(c.label));
    }
    ImGui::End();
  };
  frame(draw);
  tracker.arm();
  frame(draw);
  // Both scopes ended with their blocks inside the draw function, so no name may be left for
  // fields drawn later.
  EXPECT_EQ(Recorded::FieldName::current(), nullptr);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const Record* record = find(ids[i]);
    ASSERT_TRUE(record) << cases[i].label;
    EXPECT_EQ(record->label, cases[i].kept) << cases[i].label;
  }
}

TEST_F(RecordedWidgetsTest, nothingIsRecordedBeforeArmingAndArmingTwiceLeavesNone) {
  for (int i = 0; i < 3; ++i) frame([&] { drawPanel(); });
  EXPECT_TRUE(records().empty());
  tracker.arm();
  tracker.arm();
  EXPECT_TRUE(tracker.armed);
  EXPECT_TRUE(records().empty());
  frame([&] { drawPanel(); });
  EXPECT_EQ(records().size(), seen.size());
  // Disarming stops recording but must not empty the list; only arming again does that.
  tracker.armed = false;
  frame([&] { drawPanel(); });
  EXPECT_EQ(records().size(), seen.size()) << "a finished capture keeps its records";
}

TEST_F(RecordedWidgetsTest, aDrawnItemLaterClippedKeepsItsLabelWithTheClippedRectangle) {
  float gap = 0;
  ImVec2 applyMin;
  const auto draw = [&] {
    if (beginPanel("Small", ImVec2(200, 100))) {
      // With no gap "Apply" lies within the 100 pixel high window. A gap of 300 later pushes it
      // below the lower edge, while its id, and so its record, stays the same.
      ImGui::Dummy(ImVec2(1, gap));
      Recorded::button("Apply");
      applyMin = ImGui::GetItemRectMin();
      // This space is taller than the window, so the button after it is clipped in each frame.
      ImGui::Dummy(ImVec2(1, 500));
      Recorded::button("Never drawn");
    }
    ImGui::End();
  };
  frame(draw);
  tracker.arm();
  frame(draw);
  gap = 300;
  frame(draw);
  ASSERT_EQ(records().size(), 2u);
  // Records stand in the order in which their items were first submitted, so "Apply" is first.
  const Record& apply = records()[0];
  EXPECT_TRUE(apply.hasInfo);
  EXPECT_EQ(apply.label, "Apply");
  EXPECT_EQ(apply.rectMin.y, applyMin.y);
  EXPECT_GT(apply.rectMin.y, apply.clipMax.y) << "below its window now";
  const Record& never = records()[1];
  EXPECT_FALSE(never.hasInfo) << "added, but clipped every time";
  EXPECT_EQ(never.label, "");
  EXPECT_GT(never.rectMin.y, never.clipMax.y);
}

TEST_F(RecordedWidgetsTest, aCollapsedWindowRecordsNothing) {
  const auto draw = [&] {
    // The condition Always keeps the window folded in every frame, and the call must come before
    // Begin to apply to this window.
    ImGui::SetNextWindowCollapsed(true, ImGuiCond_Always);
    const bool open = beginPanel("Folded");
    if (open) Recorded::button("Inside");
    drawControls();  // drawn even so: ImGui skips them
    ImGui::End();
  };
  frame(draw);
  tracker.arm();
  frame(draw);
  frame(draw);
  EXPECT_TRUE(records().empty());
}

TEST_F(RecordedWidgetsTest, anItemInAChildWindowRecordsTheChildsIdAndClip) {
  ImGuiID childId = 0;
  ImRect childClip;
  const auto draw = [&] {
    if (beginPanel("Panel")) {
      ImGui::BeginChild("Child", ImVec2(200, 50), true);
      Recorded::button("Inner");
      // Between BeginChild and EndChild the child is the current window; after EndChild these
      // calls would describe the panel.
      childId = ImGui::GetCurrentWindowRead()->ID;
      childClip = ImGui::GetCurrentWindowRead()->ClipRect;
      ImGui::EndChild();
    }
    ImGui::End();
  };
  frame(draw);
  tracker.arm();
  frame(draw);
  // The child window itself must not add a record, only the button in it.
  ASSERT_EQ(records().size(), 1u);
  EXPECT_EQ(records()[0].windowId, childId);
  EXPECT_EQ(records()[0].clipMax.x, childClip.Max.x);
  EXPECT_EQ(records()[0].clipMax.y, childClip.Max.y);
}

TEST_F(RecordedWidgetsTest, aCallThatSubmitsNothingLeavesTheItemBeforeItAsItWas) {
  bool shown = false;
  const auto draw = [&] {
    if (beginPanel("Panel")) {
      Recorded::button("Apply");
      // With `shown` false ImGui returns at once and submits nothing, so its last item is still
      // "Apply". Recording that item blindly would rename the button and mark it as openable.
      Recorded::collapsingHeader("Hidden header", &shown);
    }
    ImGui::End();
  };
  frame(draw);
  tracker.arm();
  frame(draw);
  ASSERT_EQ(records().size(), 1u);
  EXPECT_EQ(records()[0].label, "Apply");
  EXPECT_EQ(records()[0].statusFlags & kTrackerBits, 0);
}

TEST_F(RecordedWidgetsTest, theLastItemIsRecordedOnlyWhenItHasAnId) {
  const auto draw = [&] {
    if (beginPanel("Panel")) {
      // Called straight after Begin, before the panel has submitted a widget of its own.
      Recorded::recordLastItem("Title bar", 0);
      // ImGui submits plain text with id 0, its way of saying that an item has none, so there is
      // no key to record it under.
      ImGui::TextUnformatted("Plain text");
      Recorded::recordLastItem("Text", 0);
    }
    ImGui::End();
  };
  frame(draw);
  tracker.arm();
  frame(draw);
  EXPECT_TRUE(records().empty());
}

// An open combo or menu begins its popup window inside the call: the item
// is still recorded in its own window, and the popup's items in the popup.
TEST_F(RecordedWidgetsTest, anOpenComboOrMenuIsRecordedInItsWindowAndOpened) {
  for (const std::string label : {"Combo", "Menu"}) {
    // A context for each pass, so the popup and mouse state left by the combo cannot affect the
    // menu.
    ImGuiContextScope fresh;
    ImRect shut;
    ImRect item;
    ImGuiID popupId = 0;
    const auto draw = [&] {
      if (beginPanel("Panel")) {
        panelId = ImGui::GetCurrentWindowRead()->ID;
        const bool open =
            label == "Combo" ? Recorded::beginCombo("Combo", "one") : Recorded::beginMenu("Menu");
        // Remembered only while the popup is shut, this rectangle tells the mouse where to click.
        if (!open) shut = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        if (open) {
          popupId = ImGui::GetCurrentWindowRead()->ID;
          Recorded::selectable("Option");
          label == "Combo" ? ImGui::EndCombo() : ImGui::EndMenu();
        }
        // Once the popup has ended, ImGui's last item is the combo or menu again, so this reads
        // its rectangle and not that of "Option".
        item = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
      }
      ImGui::End();
    };
    frame(draw);
    ImGuiIO& io = ImGui::GetIO();
    // The click is spread over three frames, for hovering, pressing and releasing, because ImGui
    // works out what is hovered and clicked from frame to frame. Arming waits until the popup is
    // open, so only the open state is recorded.
    io.MousePos = shut.GetCenter();
    frame(draw);
    io.MouseDown[0] = true;
    frame(draw);
    io.MouseDown[0] = false;
    frame(draw);
    tracker.arm();
    frame(draw);
    // The id is set only inside an open popup. Checking it first makes a click that missed show up
    // as such, not as a missing record.
    ASSERT_NE(popupId, 0u) << label << " did not open";
    const Record* record = find(label);
    ASSERT_TRUE(record) << label;
    EXPECT_EQ(record->windowId, panelId) << label;
    EXPECT_EQ(record->statusFlags & kTrackerBits, Tracker::kStatusOpenable | Tracker::kStatusOpened) << label;
    EXPECT_EQ(record->rectMin.x, item.Min.x) << label;
    EXPECT_EQ(record->rectMax.y, item.Max.y) << label;
    const Record* option = find("Option");
    ASSERT_TRUE(option) << label;
    EXPECT_EQ(option->windowId, popupId) << label;
    reset();
  }
}

TEST_F(RecordedWidgetsTest, noRecordHoldsTheTextOfAField) {
  char password[32] = "hunter2";
  char login[32] = "hunter2";
  char notes[32] = "hunter2";
  std::string text = "hunter2";
  ImRect passwordRect;
  const auto draw = [&] {
    if (beginPanel("Panel")) {
      Recorded::inputText("##password", password, sizeof password, ImGuiInputTextFlags_Password);
      passwordRect = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
      Recorded::inputTextWithHint("Login", "your name", login, sizeof login);
      Recorded::inputTextMultiline("Notes", notes, sizeof notes);
      Recorded::inputText("Text", text);
    }
    ImGui::End();
  };
  frame(draw);
  tracker.arm();
  ImGuiIO& io = ImGui::GetIO();
  // The field is clicked so that it is being edited while recorded, when ImGui also holds the
  // typed text in its own edit state.
  io.MousePos = passwordRect.GetCenter();
  frame(draw);
  io.MouseDown[0] = true;
  frame(draw);
  io.MouseDown[0] = false;
  frame(draw);
  ASSERT_NE(ImGui::GetActiveID(), 0u) << "the password field is being edited";
  // One record for each field: the multi-line one must not add any for its inner parts.
  ASSERT_EQ(records().size(), 4u);
  for (const Record& record : records()) {
    EXPECT_EQ(record.label.find("hunter2"), std::string::npos) << record.label;
    EXPECT_TRUE(record.statusFlags & Tracker::kStatusInputable) << record.label;
  }
  EXPECT_EQ(records()[0].label, "");
}

TEST_F(RecordedWidgetsTest, thirtyThousandIdsKeep20000RecordsAndReportTheRestLeftOut) {
  const auto draw = [&] {
    if (beginPanel("Panel")) {
      for (int i = 0; i < 30000; ++i) {
        // The label is the same each time, so the pushed number is what makes 30,000 different
        // ids.
        ImGui::PushID(i);
        Recorded::invisibleButton("cell", ImVec2(10, 10));
        ImGui::PopID();
      }
    }
    ImGui::End();
  };
  tracker.arm();
  frame(draw);
  // The second frame submits the same ids again. The count left out must still be 30,000 - 20,000
  // = 10,000 and not double.
  frame(draw);
  EXPECT_EQ(records().size(), 20000u);
  EXPECT_EQ(tracker.getDroppedRecords(), 10000u);
  tracker.arm();
  EXPECT_EQ(tracker.getDroppedRecords(), 0u);
}

TEST_F(RecordedWidgetsTest, aOneMegabyteLabelKeepsAtMost256BytesOfValidUtf8) {
  std::string label;
  // The loop adds 349,525 characters of 3 bytes, 1,048,575 bytes in all.
  for (int i = 0; i < (1 << 20) / 3; ++i) label += "\xE2\x82\xAC";  // €
  const auto draw = [&] {
    if (beginPanel("Panel")) Recorded::invisibleButton(label.c_str(), ImVec2(10, 10));
    ImGui::End();
  };
  tracker.arm();
  frame(draw);
  ASSERT_EQ(records().size(), 1u);
  // 85 whole characters take 255 bytes. The 256th byte would be the first of a split character, so
  // it has to be dropped.
  EXPECT_EQ(records()[0].label.size(), 255u);
  EXPECT_TRUE(Utf8Validator::isValid(records()[0].label));
}
