// The main menu's tree, its desktop drawing and its mobile form, in ImGui
// frames of the test's own.
#include "editor/chrome/Menu.h"

#include "editor/blocks/BlocksHelper.h"
#include "editor/chrome/ChromeTestSupport.h"
#include "engine/engineui/ZrvImguiUiTracker.h"
#include "utils/desktop/ZrvAutoUpdater.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using Item = Menu::MenuItem;

// Counts separators and submenu headers as rows too, at every depth.
int countRows(const std::vector<Item>& items) {
  int count = 0;
  for (const Item& item : items) count += 1 + countRows(item.children);
  return count;
}

// Every leaf with its path ("View/Gizmo/Move").
void collectLeaves(const std::vector<Item>& items, const std::string& path,
                   std::vector<std::pair<std::string, const Item*>>& leaves) {
  for (const Item& item : items) {
    if (item.isSeparator) continue;
    const std::string name = path.empty() ? item.label : path + "/" + item.label;
    if (item.children.empty()) {
      // Points into the caller's vector, so the leaf is good only as long as that vector is
      // neither changed nor destroyed.
      leaves.emplace_back(name, &item);
    } else {
      collectLeaves(item.children, name, leaves);
    }
  }
}

// A row without a query is enabled, the same reading as in Menu::drawLeaf.
bool enabledRow(const Item& item) { return !item.isDisabled || !item.isDisabled(); }
bool checkedRow(const Item& item) { return item.isChecked && item.isChecked(); }

class MenuTreeTest : public ChromeFrameTest {
 protected:
  void TearDown() override {
    // The option is static and outlives the fixture, so a test that flips it would otherwise reach
    // into the next one.
    BlocksHelper::setSmartCopyAutoScale(false);
    ChromeFrameTest::TearDown();
  }
  // Builds the tree into the member, since the returned pointers refer to it. Another call, or
  // assigning tree again, leaves earlier pointers and references dangling.
  std::vector<std::pair<std::string, const Item*>> leaves() {
    tree = menu.getMenuMetadata();
    std::vector<std::pair<std::string, const Item*>> found;
    collectLeaves(tree, "", found);
    return found;
  }
  // Row `number` (from 1) of the File menu of a fresh build.
  const Item& fileRow(int number) { return tree[0].children[static_cast<std::size_t>(number - 1)]; }

  Menu menu{"menu"};
  std::vector<Item> tree;
};

}  // namespace

TEST_F(MenuTreeTest, withNoCallbacksSixMenusHold78RowsWithTheDefaultChecksAndDisabledRows) {
  tree = menu.getMenuMetadata();
  std::vector<std::string> titles;
  for (const Item& top : tree) titles.push_back(top.label);
  EXPECT_EQ(titles, (std::vector<std::string>{"File", "Edit", "Project", "View", "Settings", "Help"}));
  // countRows includes the six top menus themselves, which the 78 leaves out.
  EXPECT_EQ(countRows(tree) - 6, 78);

  std::set<std::string> checked;
  std::set<std::string> disabled;
  for (const auto& [path, item] : leaves()) {
    if (checkedRow(*item)) checked.insert(path);
    if (!enabledRow(*item)) disabled.insert(path);
  }
  // The four sides of the window are shown until the user hides them.
  EXPECT_EQ(checked, (std::set<std::string>{"View/Gizmo/Move", "Settings/Antialiasing/None", "Settings/Auto-save",
                                            "View/AI Panel", "View/Bottom Bar", "View/Top Bar", "View/Left Bar",
                                            "View/Right Bar"}));
  // Rows whose action is unset, and the two plugin rows no action serves.
  EXPECT_EQ(disabled, (std::set<std::string>{"File/Recover Last Auto Save", "File/Save Project As Plugin...",
                                             "File/Rename Project", "File/Save Plugin", "File/Save Plugin As...",
                                             "File/Save Plugin As Project...", "File/Rename Plugin", "File/New Plugin",
                                             "File/Open Plugin", "Edit/Cut", "Edit/Delete", "Edit/Select All",
                                             "Edit/Find/Replace", "Edit/Find Next"}));
}

TEST_F(MenuTreeTest, withNoCallbacksNoRowActsOnTheEditor) {
  std::vector<std::string> notices;
  // The notifier holds a reference to a local, so it is taken back below before the test ends.
  ZrvAutoUpdater::setNotifier([&](const std::string&, const std::string& text) { notices.push_back(text); });
  for (const auto& [path, item] : leaves()) {
    // The settings rows flip the editor's settings and the block editor's
    // option, and the update check reports to the user: they do not depend
    // on the editor's callbacks.
    if (item->action) EXPECT_NO_THROW(item->action()) << path;
  }
  ZrvAutoUpdater::setNotifier(nullptr);
  // For both settings the second argument is the opposite of the value expected, so a setting that
  // was never written would fail the check.
  EXPECT_FALSE(EditorSettings::getInstance().getBool("showAiPanel", true));
  EXPECT_TRUE(EditorSettings::getInstance().getBool("selectSubObjectsByDefault", false));
  EXPECT_TRUE(BlocksHelper::getSmartCopyAutoScale());
  EXPECT_EQ(notices.size(), 1u) << "the update check runs without a callback";
}

// Rows 4 to 7 belong to a project and 11 to 14 to a plugin, and just one of the groups can be
// enabled. Within it the first two rows need no cloud resource and the last two do.
TEST_F(MenuTreeTest, fileRowsFollowThePluginAndTheCloudResource) {
  struct Case {
    bool plugin;
    bool cloud;
    std::vector<int> enabled;  // of rows 4-7 and 11-14
  };
  const std::vector<Case> cases = {
      {false, true, {4, 5, 6, 7}},
      {true, true, {11, 12, 13, 14}},
      {true, false, {11, 12}},
      {false, false, {4, 5}},
  };
  for (const Case& c : cases) {
    menu.setOnGetIsPluginOpen([&] { return c.plugin; });
    menu.setOnGetHasCloudResource([&] { return c.cloud; });
    // Built again for each case, after the callbacks are set, so that values a row takes at build
    // time are those of the case.
    tree = menu.getMenuMetadata();
    std::vector<int> enabled;
    for (int row : {4, 5, 6, 7, 11, 12, 13, 14}) {
      if (enabledRow(fileRow(row))) enabled.push_back(row);
    }
    EXPECT_EQ(enabled, c.enabled) << "plugin " << c.plugin << ", cloud " << c.cloud;
  }
}

// The project row and its plugin twin share one callback: 4 and 11 save, 7 and 14 rename. The
// actions are called directly, although no plugin is open; disabling is a matter of drawing and
// does not stop an action.
TEST_F(MenuTreeTest, pluginRowsFireTheProjectCallbacks) {
  int saves = 0;
  int renames = 0;
  menu.setOnSaveProject([&] { ++saves; });
  menu.setOnRenameProject([&] { ++renames; });
  tree = menu.getMenuMetadata();
  fileRow(4).action();
  fileRow(11).action();
  fileRow(7).action();
  fileRow(14).action();
  EXPECT_EQ(saves, 2);
  EXPECT_EQ(renames, 2);
}

// A type or sample count that no row stands for leaves the whole group unchecked. It does not fall
// back to Move and None, which are checked when the callbacks are unset.
TEST_F(MenuTreeTest, outOfRangeGizmoTypeAndAntiAliasingCheckNothing) {
  menu.setOnGetGizmoType([] { return 7; });
  menu.setOnGetAntiAliasing([] { return 16; });
  for (const auto& [path, item] : leaves()) {
    if (path.rfind("View/Gizmo/", 0) == 0 || path.rfind("Settings/Antialiasing/", 0) == 0) {
      EXPECT_FALSE(checkedRow(*item)) << path;
    }
  }
}

TEST_F(MenuTreeTest, cachedValuesChangeWithTheNextBuildOnly) {
  int gizmo = 2;
  menu.setOnGetGizmoType([&] { return gizmo; });
  tree = menu.getMenuMetadata();
  // The position is View, then Gizmo, then the third row; the label check below catches a tree
  // whose rows have moved.
  const Item& scale = tree[3].children[12].children[2];
  ASSERT_EQ(scale.label, "Scale");
  EXPECT_TRUE(scale.isChecked());
  gizmo = 5;
  EXPECT_TRUE(scale.isChecked()) << "a change shows from the next build on";
  // The result is dropped on purpose: the rows in tree read a value that the menu keeps, so a new
  // build changes what the old row answers as well.
  menu.getMenuMetadata();
  EXPECT_FALSE(scale.isChecked());
}

// A toggle sends the opposite of the current value, so without the getter it has nothing to send
// and does nothing. The getter set later works on the rows already built: it returns true, so the
// toggle receives false.
TEST_F(MenuTreeTest, toggleRowsNeedBothCallbacks) {
  std::vector<bool> toggled;
  menu.setOnToggleShow2D([&](bool value) { toggled.push_back(value); });
  tree = menu.getMenuMetadata();
  const Item& show2D = tree[3].children[0];
  ASSERT_EQ(show2D.label, "Show 2D");
  show2D.action();
  EXPECT_TRUE(toggled.empty()) << "only the toggle is set";
  EXPECT_FALSE(show2D.isChecked());
  menu.setOnGetShow2D([] { return true; });
  show2D.action();
  EXPECT_EQ(toggled, std::vector<bool>{false});
  EXPECT_TRUE(show2D.isChecked());
}

// The query is asked at each call and not at build time: the same tree shows Undo enabled as soon
// as canUndo changes. A row without a query counts as enabled.
TEST_F(MenuTreeTest, undoAndRedoAreDisabledOnlyWhenTheirQuerySaysSo) {
  bool canUndo = false;
  menu.setOnGetCanUndo([&] { return canUndo; });
  tree = menu.getMenuMetadata();
  EXPECT_FALSE(enabledRow(tree[1].children[0]));
  EXPECT_TRUE(enabledRow(tree[1].children[1])) << "Redo has no query";
  canUndo = true;
  EXPECT_TRUE(enabledRow(tree[1].children[0]));
}

// Starts from false, so the editor hears true and then false, and the setting ends where it began.
TEST_F(MenuTreeTest, selectSubObjectsFlipsTheSettingAndTellsTheEditor) {
  std::vector<bool> told;
  menu.setOnSetSelectSubObjectsByDefault([&](bool value) { told.push_back(value); });
  menu.toggleSelectSubObjectsByDefault();
  menu.toggleSelectSubObjectsByDefault();
  EXPECT_EQ(told, (std::vector<bool>{true, false}));
  EXPECT_FALSE(EditorSettings::getInstance().getBool("selectSubObjectsByDefault", true));
}

TEST(MenuEasing, curvesKeepTheirEndsAndJoins) {
  for (int type = 0; type <= 6; ++type) {
    // Values below 0 return before the switch, so this holds for every type number, named or not.
    EXPECT_EQ(Menu::applyEasing(-0.5f, static_cast<Menu::EaseType>(type)), 0.0f) << type;
  }
  // 1.7 is cut to 1, where the back-out curve ends at exactly its goal.
  EXPECT_FLOAT_EQ(Menu::applyEasing(1.7f, Menu::EaseOutBack), 1.0f);
  EXPECT_FLOAT_EQ(Menu::applyEasing(0.5f, Menu::EaseInOutQuad), 0.5f);
  EXPECT_FLOAT_EQ(Menu::applyEasing(0.5f, Menu::EaseInOutBack), 0.5f);
  // Just before and just after the middle, where the curve changes from one formula to the other;
  // a wrong constant in either half would show as a jump.
  EXPECT_NEAR(Menu::applyEasing(0.4999f, Menu::EaseInOutBack), 0.5f, 1e-3f);
  EXPECT_NEAR(Menu::applyEasing(0.5001f, Menu::EaseInOutBack), 0.5f, 1e-3f);
  EXPECT_GT(Menu::applyEasing(0.5f, Menu::EaseOutBack), 1.0f) << "back-out overshoots";
  EXPECT_EQ(Menu::applyEasing(std::nanf(""), Menu::Linear), 0.0f);
}

namespace {

// The desktop form inside a host window, as the top bar draws it.
class DesktopMenuTest : public MenuTreeTest {
 protected:
  void SetUp() override {
    MenuTreeTest::SetUp();
    tracker.arm();
  }
  void TearDown() override {
    tracker.arm();
    // The tracker is a single instance shared by all tests, so it must not stay armed after this
    // one.
    tracker.armed = false;
    MenuTreeTest::TearDown();
  }
  void drawBar() {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1280, 55));
    ImGui::Begin("Host", nullptr, ImGuiWindowFlags_NoTitleBar);
    menu.draw(event);
    ImGui::End();
  }
  // The first frame is needed for the tracker to know where the title is, and the last one draws
  // the menu that the click opened. A failed assertion leaves only this helper; the test itself
  // goes on.
  void openMenu(const std::string& title) {
    frame([this] { drawBar(); });
    const auto menuTitle = tracker.findTarget(title, 0, false, false);
    ASSERT_TRUE(menuTitle.found) << title;
    click([this] { drawBar(); }, menuTitle.center);
    frame([this] { drawBar(); });
  }
  void openFile() { openMenu("File"); }
  // Vertices of the open menu's window in `colour`.
  int verticesIn(ImU32 colour) {
    int count = 0;
    for (ImGuiWindow* window : GImGui->Windows) {
      // ImGui keeps windows of earlier frames in its list, so inactive ones are passed over. Of
      // the rest, the flag picks the opened menu and leaves out the host and the bar.
      if (!window->Active || !(window->Flags & ImGuiWindowFlags_ChildMenu)) continue;
      for (const ImDrawVert& vertex : window->DrawList->VtxBuffer) count += vertex.col == colour;
    }
    return count;
  }

  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
};

}  // namespace

TEST_F(DesktopMenuTest, theMenuChildIs20PixelsHigh) {
  frame([this] { drawBar(); });
  EXPECT_FLOAT_EQ(menu.getSize().y, 20.0f);
}

TEST_F(DesktopMenuTest, renameRowsAreYellowOnlyWhileEnabled) {
  const ImU32 yellow = IM_COL32(255, 255, 0, 255);
  openFile();
  EXPECT_EQ(verticesIn(yellow), 0) << "disabled without a cloud resource";
  EXPECT_EQ(verticesIn(ImGui::ColorConvertFloat4ToU32(ImVec4(1.0f, 0.85f, 0.4f, 1.0f))), 0)
      << "no autosave to recover";
  // Set while the menu is open. One more frame is enough for the colours, since the tree is built
  // and its rows are asked again on each draw.
  menu.setOnGetHasCloudResource([] { return true; });
  menu.setOnHasLastAutoSave([] { return true; });
  frame([this] { drawBar(); });
  EXPECT_GT(verticesIn(yellow), 0);
  EXPECT_GT(verticesIn(ImGui::ColorConvertFloat4ToU32(ImVec4(1.0f, 0.85f, 0.4f, 1.0f))), 0);
}

TEST_F(DesktopMenuTest, aDisabledRowCannotBeChosen) {
  int saves = 0;
  menu.setOnSaveProject([&] { ++saves; });
  // With a plugin open the project's Save row is disabled although its callback is set, so a click
  // that got through would be counted.
  menu.setOnGetIsPluginOpen([] { return true; });
  openFile();
  const auto save = tracker.findTarget("Save Project", 0, false, false);
  // Visible is required as well, or a click that missed the row would let the test pass.
  ASSERT_TRUE(save.found && save.visible);
  EXPECT_FALSE(save.enabled);
  click([this] { drawBar(); }, save.center);
  EXPECT_EQ(saves, 0);
}

TEST_F(DesktopMenuTest, smartCopyAutoScaleShowsTheBlockEditorsOptionAndAClickFlipsIt) {
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    // Set before the menu opens. Trying both values shows that the check follows the option and
    // that the click flips it either way.
    BlocksHelper::setSmartCopyAutoScale(on);
    openMenu("Settings");
    const auto row = tracker.findTarget("Smart Copy auto scale", 0, false, false);
    ASSERT_TRUE(row.found && row.visible && row.enabled);
    EXPECT_EQ(row.checked, on);
    click([this] { drawBar(); }, row.center);
    EXPECT_EQ(BlocksHelper::getSmartCopyAutoScale(), !on);
    frame([this] { drawBar(); });
  }
}

namespace {

// The mobile form on a stand-in touch platform.
class MobileMenuTest : public MenuTreeTest {
 protected:
  void SetUp() override {
    MenuTreeTest::SetUp();
    tracker.arm();
  }
  void TearDown() override {
    tracker.arm();
    tracker.armed = false;
    MenuTreeTest::TearDown();
  }
  // The seconds become the frame's delta time, which is what drives the menu's animations.
  void step(float seconds = 1.0f / 60.0f) {
    frame([this] { menu.draw(event); }, seconds);
  }
  void tap(const std::string& label) {
    // A frame of no duration: it refreshes the recorded positions without moving an animation, so
    // the tap lands on the row where it now stands.
    step(0.0f);
    const auto target = tracker.findTarget(label, 0, false, false);
    ASSERT_TRUE(target.found && target.visible) << label;
    click([this] { menu.draw(event); }, target.center);
  }
  void tapAt(ImVec2 at) { click([this] { menu.draw(event); }, at); }
  // Opens the panel and lets it settle.
  void openPanel() {
    tap("hamburger");
    // 10 * 0.05 = 0.5 s, well past the 0.3 s of the animation.
    for (int i = 0; i < 10; ++i) step(0.05f);
    ASSERT_TRUE(menu.isMobileMenuOpen());
  }
  float panelHeight() {
    // No window is drawn while the panel is closed or under a pixel high, and both read as 0.
    ImGuiWindow* panel = activeWindow("MobileMenu");
    return panel ? panel->Size.y : 0.0f;
  }
  bool settledOpen(const std::string& key) {
    const auto* state = menu.findSubmenuState(key);
    // Both flags are needed: while opening only targetOpen is set, and while closing only isOpen.
    // A submenu never drawn has no state and is not open.
    return state && state->isOpen && state->targetOpen;
  }

  MobileContext mobile;
  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
};

// A display tall enough for File's rows above the Project header.
class TallMobileMenuTest : public MobileMenuTest {
 protected:
  // The panel may then be 2400 - 30 = 2370 px high, and File open needs 484 + 968 = 1452. On the
  // usual 720 px it would stop at 690. The display also counts as portrait, so the panel is 0.7 *
  // 1280 = 896 px wide.
  TallMobileMenuTest() { ImGui::GetIO().DisplaySize = ImVec2(1280, 2400); }
};

}  // namespace

TEST_F(MobileMenuTest, theHamburgerIs30PixelsSquareInTheCorner) {
  step();
  ImGuiWindow* button = activeWindow("HamburgerOverlay");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Pos.x, 0.0f);
  EXPECT_EQ(button->Pos.y, 0.0f);
  const auto target = tracker.findTarget("hamburger", 0, false, false);
  ASSERT_TRUE(target.found);
  EXPECT_FLOAT_EQ(target.bounds[2] - target.bounds[0], 30.0f);
  EXPECT_FLOAT_EQ(target.bounds[3] - target.bounds[1], 30.0f);
  EXPECT_EQ(menu.getSize().x, 0.0f) << "the mobile menu takes no room in the top bar";
}

TEST_F(MobileMenuTest, thePanelGrowsFromNothingOvershootsAndSettlesAtItsFullHeight) {
  tap("hamburger");
  ASSERT_TRUE(menu.isMobileMenuTargetOpen());
  step(0.0f);
  EXPECT_EQ(panelHeight(), 0.0f) << "no height at elapsed 0";
  float highest = 0.0f;
  // Six steps of 0.05 s make up the 0.3 s of the animation, so the last one settles it. The
  // tallest step is the fourth, at two thirds of the time: about 1.089 * 484 = 527 px.
  for (int i = 0; i < 6; ++i) {
    step(0.05f);
    highest = std::max(highest, panelHeight());
  }
  EXPECT_TRUE(menu.isMobileMenuOpen());
  // 40 px of padding and six closed top menus of 74 px.
  EXPECT_FLOAT_EQ(panelHeight(), 484.0f);
  EXPECT_GT(highest, 484.0f) << "the back-out curve overshoots";
  ImGuiWindow* panel = activeWindow("MobileMenu");
  ASSERT_NE(panel, nullptr);
  EXPECT_FLOAT_EQ(panel->Size.x, 0.4f * 1280.0f) << "landscape";
  EXPECT_FLOAT_EQ(panel->Pos.y, 30.0f);
}

TEST_F(MobileMenuTest, noTapCatcherWhileTheEasedProgressIsATenthOrLess) {
  tap("hamburger");
  step(0.005f);
  // The eased value is about 0.077 here. After the further 0.05 s it is about 0.66, and the
  // catcher appears.
  ASSERT_LE(Menu::applyEasing(0.005f / 0.3f, Menu::EaseOutBack), 0.1f);
  EXPECT_EQ(activeWindow("MenuCloseOverlayRight"), nullptr);
  step(0.05f);
  EXPECT_NE(activeWindow("MenuCloseOverlayRight"), nullptr);
}

TEST_F(MobileMenuTest, aTapRightOfThePanelSlidesItOut) {
  openPanel();
  // The panel is 512 px wide, so x = 1000 falls on the right-hand catcher.
  tapAt(ImVec2(1000, 400));
  EXPECT_FALSE(menu.isMobileMenuTargetOpen());
  EXPECT_TRUE(menu.isMobileMenuOpen()) << "it slides out";
  EXPECT_EQ(menu.getMobileMenuElapsed(), 0.0f);
  // Seven steps are 0.35 s, one more than the animation needs, so rounding in the sum cannot leave
  // it unfinished.
  for (int i = 0; i < 7; ++i) step(0.05f);
  EXPECT_FALSE(menu.isMobileMenuOpen());
  EXPECT_EQ(activeWindow("MobileMenu"), nullptr);
}

// x = 100 lies left of the right-hand catcher, which starts at 512, so only the one below can take
// this tap.
TEST_F(MobileMenuTest, aTapBelowThePanelClosesItWhenThereIsRoomBelow) {
  openPanel();
  // 720 - (484 + 30) = 206 px below the panel.
  tapAt(ImVec2(100, 700));
  EXPECT_FALSE(menu.isMobileMenuTargetOpen());
}

TEST_F(MobileMenuTest, theHeightEstimateFollowsTheOpenSubmenus) {
  // Asked before anything is drawn: with no submenu state yet, all six menus count as closed.
  EXPECT_FLOAT_EQ(menu.calculateTotalMenuHeight(), 484.0f);
  openPanel();
  // The mark belongs to the recorded text, so the same header is "File >" while closed and "File
  // v" once tapped.
  tap("File >");
  for (int i = 0; i < 7; ++i) step(0.05f);
  ASSERT_TRUE(settledOpen("0_File"));
  EXPECT_FLOAT_EQ(menu.calculateTotalMenuHeight(), 484.0f + 968.0f);
  EXPECT_NE(tracker.findTarget("File v", 0, false, false).found, false);
}

TEST_F(TallMobileMenuTest, openingProjectClosesFileAndOpeningLevelKeepsProject) {
  menu.setOnGetLevelNames([] { return std::vector<std::string>{"A", "B"}; });
  menu.setOnGetCurrentLevel([] { return std::string("A"); });
  openPanel();
  tap("File >");
  for (int i = 0; i < 7; ++i) step(0.05f);
  ASSERT_TRUE(settledOpen("0_File"));
  tap("Project >");
  // Right after the tap File has only been told to close; its isOpen turns false when the
  // animation ends, which the last check on File covers.
  EXPECT_FALSE(menu.findSubmenuState("0_File")->targetOpen);
  EXPECT_TRUE(menu.findSubmenuState("0_Project")->targetOpen);
  for (int i = 0; i < 7; ++i) step(0.05f);
  // Level is nested, and only a top menu closes the others, so Project stays open around it.
  tap("Level >");
  for (int i = 0; i < 7; ++i) step(0.05f);
  EXPECT_TRUE(settledOpen("0_Project"));
  EXPECT_TRUE(settledOpen("1_Level"));
  EXPECT_FALSE(menu.findSubmenuState("0_File")->isOpen);
  // Project's 13 rows and the two levels.
  EXPECT_FLOAT_EQ(menu.calculateTotalMenuHeight(), 484.0f + 10 * 64.0f + 3 * 4.0f + 2 * 64.0f + 4.0f + 64.0f);
}

// Copy has no callback here, yet it is enabled. The panel closes because drawLeaf closes it before
// looking for an action.
TEST_F(TallMobileMenuTest, choosingAnEnabledLeafClosesThePanelEvenWithoutAnAction) {
  openPanel();
  tap("Edit >");
  for (int i = 0; i < 7; ++i) step(0.05f);
  tap("Copy");
  EXPECT_FALSE(menu.isMobileMenuTargetOpen());
}

// Save Plugin is disabled while no plugin is open, so the tap chooses nothing and the code that
// closes the panel is not reached.
TEST_F(TallMobileMenuTest, aDisabledLeafKeepsThePanelOpen) {
  openPanel();
  tap("File >");
  for (int i = 0; i < 7; ++i) step(0.05f);
  tap("Save Plugin");
  EXPECT_TRUE(menu.isMobileMenuTargetOpen());
}

TEST_F(TallMobileMenuTest, aTapDuringTheExpansionTurnsItBackFromWhereItStands) {
  openPanel();
  tap("File >");
  step(0.1f);
  tap("File v");
  const auto* state = menu.findSubmenuState("0_File");
  ASSERT_NE(state, nullptr);
  // The tap swaps both flags, so isOpen is true although the submenu never opened fully; that is
  // what makes the rest play as a closing.
  EXPECT_TRUE(state->isOpen);
  EXPECT_FALSE(state->targetOpen);
  EXPECT_NEAR(state->elapsed, 0.2f, 1e-4f) << "a third shown, as before the tap";
  // Only 0.1 s of the closing is left, and these steps add 0.25 s.
  for (int i = 0; i < 5; ++i) step(0.05f);
  EXPECT_FALSE(menu.findSubmenuState("0_File")->isOpen);
}
