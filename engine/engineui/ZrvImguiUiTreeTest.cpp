/*
 * Draws small ImGui scenes without an engine and checks what the tracker then reports as trees and
 * as click targets. The recorded widgets feed the tracker while frames are drawn; between frames
 * the tests query it with buildTree and findTarget, and outline turns a tree into one line of text
 * to compare. The tracker is a single shared instance, so the fixture arms it before each test and
 * disarms it afterwards. Windows get fixed positions and sizes, which lets tests tell equal labels
 * apart by their coordinates.
 */
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/ZrvImguiUiTracker.h"
#include "engine/ui2d/ImGuiFrames.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

namespace Widgets = RecordedWidgets;
using Target = ZrvImguiUiTracker::UiTarget;

// "Name(children)" for each node, a leading "~" for a node not visible.
std::string outline(const std::vector<ZrvUiComponent>& nodes) {
  std::string text;
  for (const ZrvUiComponent& node : nodes) {
    if (!text.empty()) text += ' ';
    if (!node.visible) text += '~';
    text += node.name;
    // Parentheses appear only around children that were listed, so a panel cut off by the depth
    // limit reads the same as an empty one.
    if (!node.children.empty()) text += "(" + outline(node.children) + ")";
  }
  return text;
}

// Counts this level and then everything below it: two panels, one of them with 4,998 buttons, give
// 5,000.
std::size_t countNodes(const std::vector<ZrvUiComponent>& nodes) {
  std::size_t count = nodes.size();
  for (const ZrvUiComponent& node : nodes) count += countNodes(node.children);
  return count;
}

// Searches names at every level for a substring, with case respected. Types and ids are not looked
// at.
bool mentions(const std::vector<ZrvUiComponent>& nodes, const std::string& text) {
  for (const ZrvUiComponent& node : nodes) {
    if (node.name.find(text) != std::string::npos || mentions(node.children, text)) return true;
  }
  return false;
}

// Position and size are set again each frame, and no saved settings are used, so the coordinates
// in the tests hold. End is called whatever Begin returned, as ImGui requires for windows.
void window(const char* name, ImVec2 pos, ImVec2 size, const std::function<void()>& body) {
  ImGui::SetNextWindowPos(pos);
  ImGui::SetNextWindowSize(size);
  ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoSavedSettings);
  body();
  ImGui::End();
}

// A child window that ImGui names "<parent>/<name>_<id in hex>".
void namedChild(const char* name, ImGuiID id, const std::function<void()>& body) {
  // The internal call is used because it takes the id directly, which makes the full window name
  // predictable: 0x0000BEEF under Tools becomes "Tools/##grid_0000BEEF", padded to eight digits.
  ImGui::BeginChildEx(name, id, ImVec2(150, 80), false, 0);
  body();
  ImGui::EndChild();
}

// An armed recorder on a plain ImGui context of the test's own.
class UiTreeTest : public ::testing::Test {
 protected:
  void SetUp() override { tracker.arm(); }
  void TearDown() override {
    tracker.arm();
    // The tracker outlives the test, so recording is switched off before the fixture's ImGui
    // context is destroyed.
    tracker.armed = false;
  }

  // Runs whole frames and leaves none open, so queries afterwards see the last finished one.
  // Several frames are drawn because some ImGui state, such as popups and newly sized windows,
  // settles only after the first.
  void frames(const std::function<void()>& draw, int count = 3) {
    for (int i = 0; i < count; ++i) {
      ImGui::NewFrame();
      draw();
      ImGui::EndFrame();
    }
  }

  // The reference points into the tracker's own records, so use it before drawing more frames. A
  // missing label throws, which GoogleTest reports as a failure of the test.
  const ZrvImguiUiTracker::ItemRecord& recordOf(const std::string& label) {
    for (const auto& record : tracker.getRecords()) {
      if (record.label == label) return record;
    }
    throw std::runtime_error("no record " + label);
  }

  // Members are built before SetUp and destroyed after TearDown, so a context exists throughout
  // both.
  ImGuiContextScope context;
  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
};

// Panels at three levels, one without widgets, one whose widgets all sit in
// a child window.
void nestedPanels() {
  // Plain text is not a recorded widget, so this panel appears in trees without children and drops
  // out when only interactive panels are wanted.
  window("Empty", ImVec2(0, 0), ImVec2(100, 100), [] { ImGui::Text("nothing to press"); });
  window("Tools", ImVec2(100, 0), ImVec2(400, 400), [] {
    Widgets::button("Run");
    ImGui::BeginChild("Palette", ImVec2(300, 300));
    Widgets::button("Red");
    ImGui::BeginChild("Inner", ImVec2(200, 100));
    Widgets::button("Deep");
    ImGui::EndChild();
    ImGui::EndChild();
  });
  window("Holder", ImVec2(500, 0), ImVec2(300, 300), [] {
    // Everything after "##" is hidden from display, so this child has no name to show and is
    // listed as "(child)".
    ImGui::BeginChild("##grid", ImVec2(200, 200));
    Widgets::button("Cell");
    ImGui::EndChild();
  });
}

// One scene with the tree options to query it by and the expected outline. The draw function is
// given the frame number so that a scene can differ between its first frame and later ones.
struct TreeCase {
  const char* rule;
  std::function<void(int frame)> draw;
  int depth;
  bool includeHidden;
  bool interactiveOnly;
  const char* expected;
};

}  // namespace

TEST_F(UiTreeTest, treesFollowDepthVisibilityModalsAndNames) {
  const auto scene = [](int) { nestedPanels(); };
  const TreeCase cases[] = {
      {"depth 0 gives panels without children", scene, 0, false, false, "Empty Tools Holder"},
      {"depth 0 keeps, interactive only, panels with widgets of their own", scene, 0, false, true, "Tools"},
      {"depth 1 gives child panels without their children", scene, 1, false, false,
       "Empty Tools(Run Palette) Holder((child))"},
      {"depth 1 keeps a panel whose widgets sit in a child window", scene, 1, false, true,
       "Tools(Run Palette) Holder((child))"},
      {"a negative depth gives all levels", scene, -1, false, false,
       "Empty Tools(Run Palette(Red Inner(Deep))) Holder((child)(Cell))"},
      {"a window not drawn last frame is left out", [](int frame) {
         window("Main", ImVec2(0, 0), ImVec2(100, 100), [] { Widgets::button("Go"); });
         // Drawn in frame 0 of three, so the window still exists in ImGui but was not part of the
         // last frame.
         if (frame == 0) window("Gone", ImVec2(200, 0), ImVec2(100, 100), [] { Widgets::button("Away"); });
       },
       -1, false, false, "Main(Go)"},
      {"a window not drawn last frame is listed hidden on request", [](int frame) {
         window("Main", ImVec2(0, 0), ImVec2(100, 100), [] { Widgets::button("Go"); });
         if (frame == 0) window("Gone", ImVec2(200, 0), ImVec2(100, 100), [] { Widgets::button("Away"); });
       },
       -1, true, false, "~Gone(~Away) Main(Go)"},
      {"while a modal is open the main panels are absent", [](int frame) {
         window("Main", ImVec2(0, 0), ImVec2(300, 300), [frame] {
           Widgets::button("Go");
           // Opened once in the first frame, inside the same window that begins the popup, because
           // ImGui derives a popup's id from the window it is called in. It then stays open
           // through the remaining frames.
           if (frame == 0) ImGui::OpenPopup("Confirm");
           ImGui::SetNextWindowPos(ImVec2(400, 400));
           if (ImGui::BeginPopupModal("Confirm", nullptr, ImGuiWindowFlags_NoSavedSettings)) {
             Widgets::button("Yes");
             ImGui::EndPopup();
           }
         });
       },
       -1, false, false, "Confirm(Yes)"},
      {"child windows lose their path and id, a top-level window keeps its slash", [](int) {
         window("Tools", ImVec2(0, 0), ImVec2(400, 400), [] {
           namedChild("Palette", 0x1A2B3C4D, [] { Widgets::button("Red"); });
           namedChild("##grid", 0x0000BEEF, [] { Widgets::button("Cell"); });
         });
         window("Import/Export", ImVec2(400, 0), ImVec2(100, 100), [] { Widgets::button("Go"); });
         // The name ends like a child's id suffix, yet this is a top-level window, so nothing may
         // be cut from it.
         window("Build_DEADBEEF", ImVec2(500, 0), ImVec2(100, 100), [] { Widgets::button("Make"); });
       },
       -1, false, false, "Tools(Palette(Red) (child)(Cell)) Import/Export(Go) Build_DEADBEEF(Make)"},
      {"tooltips and ImGui's debug window are never listed", [](int) {
         window("Main", ImVec2(0, 0), ImVec2(100, 100), [] { Widgets::button("Go"); });
         // Text outside any Begin lands in ImGui's implicit debug window, which makes that window
         // active. Hidden nodes are requested as well, so the windows are absent by rule and not
         // merely for being hidden.
         ImGui::Text("into the debug window");
         ImGui::SetTooltip("a tip");
       },
       -1, true, false, "Main(Go)"},
  };
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(c.rule);
    // A context for each case keeps the windows of earlier cases out of the tree, and the tracker
    // is armed again for it.
    ImGuiContextScope scene;
    tracker.arm();
    int frame = 0;
    // The counter passes 0, 1 and 2 to the scene.
    frames([&] { c.draw(frame++); });
    EXPECT_EQ(outline(tracker.buildTree("", 0, false, c.depth, c.includeHidden, c.interactiveOnly)), c.expected);
    // Nodes left out by depth, visibility or the interactive filter do not count as omitted; the
    // count concerns the size limit alone.
    EXPECT_EQ(tracker.lastTreeOmitted(), 0u);
  }
}

TEST_F(UiTreeTest, aNameOfBothAPanelAndAButtonRootsThePanelAndTargetsTheButton) {
  frames([] {
    window("Export", ImVec2(0, 0), ImVec2(200, 200), [] { Widgets::button("Start"); });
    window("Main", ImVec2(300, 0), ImVec2(200, 200), [] { Widgets::button("Export"); });
  });
  // The lower-case name matches both the panel and the button, and for a tree the panel wins.
  const auto rooted = tracker.buildTree("export", 0, true, -1, false, false);
  ASSERT_EQ(rooted.size(), 1u);
  EXPECT_TRUE(rooted[0].isPanel);
  EXPECT_EQ(outline(rooted), "Export(Start)");
  // For a target the order is reversed: the button wins although windows are allowed to match. Its
  // left edge at 300 or more proves it is the one inside Main, since the Export panel starts at 0.
  const Target target = tracker.findTarget("Export", 0, false, true);
  EXPECT_TRUE(target.found);
  EXPECT_FALSE(target.isWindow);
  EXPECT_GE(target.bounds[0], 300.0f);

  // With no panel of that name, the widget itself becomes the root.
  const auto widget = tracker.buildTree("start", 0, true, -1, false, false);
  ASSERT_EQ(widget.size(), 1u);
  EXPECT_FALSE(widget[0].isPanel);
  EXPECT_EQ(widget[0].type, "button");
  // An unknown root gives an empty result and not the whole tree.
  EXPECT_TRUE(tracker.buildTree("missing", 0, true, -1, false, false).empty());
}

TEST_F(UiTreeTest, labelsMatchIgnoringCaseAndWindowsOnlyWhenAsked) {
  frames([] { window("Main", ImVec2(0, 0), ImVec2(200, 200), [] { Widgets::button("OK"); }); });
  const Target ok = tracker.findTarget("ok", 0, false, false);
  EXPECT_TRUE(ok.found);
  EXPECT_EQ(ok.label, "OK");
  EXPECT_TRUE(ok.visible);
  EXPECT_TRUE(ok.enabled);
  // The last argument decides whether windows can match; without it a panel's name finds nothing.
  EXPECT_FALSE(tracker.findTarget("main", 0, false, false).found);
  const Target panel = tracker.findTarget("main", 0, false, true);
  EXPECT_TRUE(panel.found);
  EXPECT_TRUE(panel.isWindow);
  EXPECT_EQ(panel.label, "Main");
  EXPECT_FALSE(tracker.findTarget("", 0, false, true).found) << "an empty name names nothing";
}

TEST_F(UiTreeTest, tooltipsAndTheDebugWindowAreNeverTargets) {
  frames([] {
    window("Main", ImVec2(0, 0), ImVec2(100, 100), [] { Widgets::button("Go"); });
    ImGui::Text("into the debug window");
    ImGui::SetTooltip("a tip");
  });
  EXPECT_FALSE(tracker.findTarget("Debug", 0, false, true).found);
  ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
  // Without this check the lookup below could fail merely because no tooltip window had been made.
  ASSERT_NE(tooltip, nullptr);
  // Asking by id, which the third argument selects, must not get round the rule that applies to
  // names.
  EXPECT_FALSE(tracker.findTarget("", tooltip->ID, true, true).found);
}

TEST_F(UiTreeTest, aButtonScrolledOutOfItsPanelIsFoundButNotVisible) {
  // The button is drawn in view first, so the tracker has a record of it, and is then scrolled
  // away. A button that was never in view would not be found at all.
  float scroll = 0;
  frames([&] {
    ImGui::SetNextWindowScroll(ImVec2(0, scroll));
    window("List", ImVec2(0, 0), ImVec2(200, 100), [] {
      Widgets::button("Far");
      ImGui::Dummy(ImVec2(10, 1000));
    });
  });
  ASSERT_TRUE(tracker.findTarget("Far", 0, false, false).visible);
  // The spacer is 1000 high in a window of 100, so a scroll of 500 is within range and ImGui does
  // not clamp it.
  scroll = 500;
  frames([&] {
    ImGui::SetNextWindowScroll(ImVec2(0, scroll));
    window("List", ImVec2(0, 0), ImVec2(200, 100), [] {
      Widgets::button("Far");
      ImGui::Dummy(ImVec2(10, 1000));
    });
  });
  const Target far = tracker.findTarget("Far", 0, false, false);
  EXPECT_TRUE(far.found);
  EXPECT_FALSE(far.visible);
  EXPECT_LT(far.bounds[3], 0.0f) << "scrolled above the panel";
  EXPECT_EQ(far.center.x, (far.bounds[0] + far.bounds[2]) / 2) << "nothing seen: aimed at the midpoint";
  EXPECT_EQ(far.center.y, (far.bounds[1] + far.bounds[3]) / 2);
  const auto tree = tracker.buildTree("List", 0, true, -1, false, false);
  ASSERT_EQ(tree.size(), 1u);
  EXPECT_TRUE(tree[0].hasScroll);
  EXPECT_EQ(tree[0].scroll[1], 500.0f);
  // Hidden nodes were not requested, yet the button is listed with its mark: a widget scrolled out
  // of a visible panel stays in the tree, unlike a window that is no longer drawn.
  EXPECT_EQ(outline(tree), "List(~Far)");
}

TEST_F(UiTreeTest, aButtonNeverDrawnIsNotFoundButCountedAndTheMoveHandleIsNot) {
  frames([] {
    window("Short", ImVec2(0, 0), ImVec2(200, 100), [] {
      Widgets::button("Top");
      ImGui::Dummy(ImVec2(10, 1000));
      // It lies more than 1000 below the top of a window 100 high. ImGui skips the drawing of a
      // clipped button, so its label never reaches the tracker and it can only be counted.
      Widgets::button("Below");
    });
  });
  EXPECT_FALSE(tracker.findTarget("Below", 0, false, true).found);
  ImGuiWindow* panel = ImGui::FindWindowByName("Short");
  ASSERT_NE(panel, nullptr);
  // The title bar's move handle as ImGui adds it, outside the content's clip.
  tracker.addItem(panel->MoveId, panel->ID, ImVec2(0, 0), ImVec2(200, 19), ImVec2(0, 20), ImVec2(200, 100), true,
                  ImGui::GetFrameCount());
  const auto tree = tracker.buildTree("", 0, false, -1, false, false);
  ASSERT_EQ(tree.size(), 1u);
  // The one counted is the lower button. The move handle spans 0 to 19 while the clip starts at
  // 20, so it is clipped as well, but it is the window's own handle and not a control.
  EXPECT_EQ(tree[0].clippedInteractiveCount, 1);
  EXPECT_EQ(outline(tree), "Short(Top)");
}

TEST_F(UiTreeTest, aHalfScrolledButtonIsAimedAtItsVisiblePart) {
  frames([] {
    window("Half", ImVec2(100, 100), ImVec2(200, 100), [] {
      // The window ends at y 200 and the button spans 170 to 270. Its midpoint, 220, is outside,
      // whereas the middle of the part still showing is near 185.
      ImGui::SetCursorScreenPos(ImVec2(110, 170));
      Widgets::button("Split", ImVec2(100, 100));
    });
  });
  // The record supplies the clip rectangle, which a target does not have to expose for this check.
  const auto& record = recordOf("Split");
  const Target split = tracker.findTarget("split", 0, false, false);
  ASSERT_TRUE(split.found);
  EXPECT_TRUE(split.visible);
  EXPECT_GT((split.bounds[1] + split.bounds[3]) / 2, record.clipMax.y) << "the whole rectangle's midpoint is clipped";
  EXPECT_GT(split.center.y, record.clipMin.y);
  EXPECT_LT(split.center.y, record.clipMax.y);
  EXPECT_GT(split.center.x, record.clipMin.x);
  EXPECT_LT(split.center.x, record.clipMax.x);
  EXPECT_EQ(split.bounds[3] - split.bounds[1], 100.0f) << "the bounds stay whole";
}

TEST_F(UiTreeTest, theYesOfAClosedPopupIsGoneAndANewYesWins) {
  int frame = 0;
  bool close = false;
  const auto popup = [&] {
    window("Main", ImVec2(0, 0), ImVec2(300, 300), [&] {
      // The frame counter lives outside the lambda and runs on through the second batch of frames,
      // so the popup is not opened again after it was closed.
      if (frame++ == 0) ImGui::OpenPopup("Ask");
      ImGui::SetNextWindowPos(ImVec2(50, 50));
      if (ImGui::BeginPopup("Ask")) {
        Widgets::button("Yes");
        if (close) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
      }
    });
  };
  frames(popup);
  ASSERT_TRUE(tracker.findTarget("Yes", 0, false, false).visible);
  // The popup closes during the first frame of this batch, so in the last one its button is no
  // longer drawn.
  close = true;
  frames(popup);
  const Target gone = tracker.findTarget("Yes", 0, false, false);
  // The record survives the popup, so the label is still found but reported as not visible, while
  // the tree leaves it out.
  EXPECT_TRUE(gone.found);
  EXPECT_FALSE(gone.visible);
  EXPECT_FALSE(mentions(tracker.buildTree("", 0, false, -1, false, false), "Yes"));

  // The tracker is not armed again, so the popup's old record may compete with the new button. The
  // visible one must win, and a left edge of at least 600 identifies it.
  frames([] { window("Other", ImVec2(600, 0), ImVec2(200, 200), [] { Widgets::button("Yes"); }); });
  const Target fresh = tracker.findTarget("Yes", 0, false, false);
  EXPECT_TRUE(fresh.visible);
  EXPECT_GE(fresh.bounds[0], 600.0f);
}

TEST_F(UiTreeTest, widgetsCarryTheirKindAndWhetherTheyAreEnabledOrChecked) {
  bool snap = true;
  std::string name = "n";
  frames([&] {
    window("Form", ImVec2(0, 0), ImVec2(400, 400), [&] {
      Widgets::checkbox("Snap", &snap);
      Widgets::inputText("Name", name);
      Widgets::treeNode("Folder");
      ImGui::BeginDisabled();
      Widgets::button("Locked");
      ImGui::EndDisabled();
    });
  });
  const auto tree = tracker.buildTree("Form", 0, true, -1, false, false);
  ASSERT_EQ(tree.size(), 1u);
  // The loop below indexes four children, so their number is asserted first. They come in the
  // order in which they were drawn.
  ASSERT_EQ(tree[0].children.size(), 4u);
  const struct {
    const char* name;
    const char* type;
    bool enabled;
    bool checked;
  } expected[] = {{"Snap", "checkbox", true, true},
                  {"Name", "input", true, false},
                  {"Folder", "openable", true, false},
                  {"Locked", "button", false, false}};
  for (std::size_t i = 0; i < 4; ++i) {
    const ZrvUiComponent& node = tree[0].children[i];
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(node.name, expected[i].name);
    EXPECT_EQ(node.type, expected[i].type);
    EXPECT_EQ(node.enabled, expected[i].enabled);
    EXPECT_EQ(node.checked, expected[i].checked);
    const Target target = tracker.findTarget(expected[i].name, 0, false, false);
    EXPECT_EQ(target.enabled, expected[i].enabled);
    EXPECT_EQ(target.checked, expected[i].checked);
    // One side is made a std::string so that the characters are compared and not two pointers.
    EXPECT_EQ(target.isInput, std::string(expected[i].type) == "input");
  }
}

TEST_F(UiTreeTest, aTreeKeepsItsShallowestNodesAndCountsTheRest) {
  // The large display leaves room for every button, so the size limit is the only reason for nodes
  // to be missing.
  ImGuiContextScope large(ImVec2(4000, 4000));
  std::vector<std::string> labels;
  for (int i = 0; i < 6000; ++i) labels.push_back("B" + std::to_string(i));
  frames(
      [&] {
        window("Crowd", ImVec2(0, 0), ImVec2(4000, 4000), [&] {
          for (int i = 0; i < 6000; ++i) {
            // Each multiple of 100 starts a new row, which gives 60 rows of 100 buttons.
            if (i % 100 != 0) ImGui::SameLine();
            Widgets::button(labels[static_cast<std::size_t>(i)].c_str(), ImVec2(20, 20));
          }
        });
        window("Last", ImVec2(0, 3900), ImVec2(100, 100), [] { Widgets::button("Tail"); });
      },
      2);
  const auto tree = tracker.buildTree("", 0, false, -1, false, false);
  // Two panels and 6,001 buttons: the panels and the first 4,998 buttons stay.
  EXPECT_EQ(countNodes(tree), ZrvImguiUiTracker::kMaxTreeNodes);
  // 6,003 nodes less the limit of 5,000 leaves 1,003.
  EXPECT_EQ(tracker.lastTreeOmitted(), 1003u);
  ASSERT_EQ(tree.size(), 2u) << "every panel is kept";
  EXPECT_EQ(tree[0].children.size(), 4998u);
  EXPECT_EQ(tree[0].children.back().name, "B4997");
  // Nodes are kept level by level, panels first. The remaining places go to buttons in drawing
  // order, so Crowd uses them all and Tail is among those left out.
  EXPECT_TRUE(tree[1].children.empty());

  // The count belongs to the latest tree: this one has just a panel and its button, so it goes
  // back to 0.
  tracker.buildTree("Last", 0, true, -1, false, false);
  EXPECT_EQ(tracker.lastTreeOmitted(), 0u);
}

TEST_F(UiTreeTest, aPasswordFieldsTextIsNowhereInTreesOrTargets) {
  char password[32] = "hunter2";
  frames([&] {
    window("Login", ImVec2(0, 0), ImVec2(300, 200), [&] {
      // The label is hidden behind "##", so the field has an empty name. That tempts a tracker to
      // fall back on other text, which here would be the secret.
      Widgets::inputText("##password", password, sizeof password, ImGuiInputTextFlags_Password);
    });
  });
  const auto tree = tracker.buildTree("", 0, false, -1, true, false);
  // One panel and one field; the count also makes the indexing below valid.
  ASSERT_EQ(countNodes(tree), 2u);
  EXPECT_FALSE(mentions(tree, "hunter2"));
  EXPECT_FALSE(tracker.findTarget("hunter2", 0, false, true).found);
  // An empty name finds nothing, so the field is looked up by the id its tree node carries.
  const Target field = tracker.findTarget("", tree[0].children[0].id, true, true);
  ASSERT_TRUE(field.found);
  EXPECT_TRUE(field.isInput);
  EXPECT_EQ(field.label, "");
  for (const auto& record : tracker.getRecords()) EXPECT_EQ(record.label.find("hunter2"), std::string::npos);
}

TEST_F(UiTreeTest, withoutAContextThereIsNothing) {
  ImGuiContext* current = ImGui::GetCurrentContext();
  // The checks that follow are EXPECTs, which do not leave the function, so the context is put
  // back even when one fails. The fixture's teardown relies on that.
  ImGui::SetCurrentContext(nullptr);
  EXPECT_TRUE(tracker.buildTree("", 0, false, -1, true, false).empty());
  EXPECT_FALSE(tracker.findTarget("x", 0, false, true).found);
  ImGui::SetCurrentContext(current);
}

TEST_F(UiTreeTest, windowsAreTargetedByTheNamesTheTreeShows) {
  frames([] {
    window("Tools", ImVec2(0, 0), ImVec2(400, 400), [] {
      namedChild("Palette", 0x1A2B3C4D, [] { ImGui::Text("colours"); });
      namedChild("##grid", 0x0000BEEF, [] { ImGui::Text("cells"); });
    });
    window("Import/Export", ImVec2(400, 0), ImVec2(100, 100), [] {});
  });
  // These two assertions pin the full names ImGui builds. If its naming changes, the test stops
  // here and not at the shortened names.
  ASSERT_NE(ImGui::FindWindowByName("Tools/Palette_1A2B3C4D"), nullptr);
  ASSERT_NE(ImGui::FindWindowByName("Tools/##grid_0000BEEF"), nullptr);
  const Target palette = tracker.findTarget("palette", 0, false, true);
  EXPECT_TRUE(palette.isWindow);
  EXPECT_EQ(palette.label, "Palette");
  EXPECT_EQ(tracker.findTarget("Import/Export", 0, false, true).label, "Import/Export");
  // In a top-level title the slash is ordinary text and not a path, so the part after it is no
  // name of its own.
  EXPECT_FALSE(tracker.findTarget("Export", 0, false, true).found);
  EXPECT_TRUE(tracker.findTarget("(child)", 0, false, true).isWindow);
}
