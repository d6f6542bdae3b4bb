// The Edit, File and View rows that act on the selection, the Source view
// and the window's sides, clicked through the UI item recorder on the
// editor: each enabled row changes what the user sees or the document, and
// each row without an action is drawn disabled.
#include "editor/shell/EditorGlTestFixture.h"

#include "editor/chrome/PanelVisibility.h"
#include "editor/shell/EditorSettings.h"

#include <functional>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Rows are found and clicked by label; the checks then read ImGui's state, the editor or the
// document, not the click's own result.
class MenuRowsGlTest : public EditorChromeGlTest {
 protected:
  // The row drawn last frame under `label` in the open menu (the topmost).
  const ZrvImguiUiTracker::ItemRecord* row(const std::string& label) {
    // Drawing first makes the records current, so each poll that calls this costs one extra frame.
    frames(1);
    const ZrvImguiUiTracker::ItemRecord* chosen = nullptr;
    for (const auto& record : tracker.getRecords()) {
      // A label recorded in an earlier frame, such as a row of a menu since closed, does not
      // count.
      if (record.label != label || record.lastSeenFrame != ImGui::GetFrameCount()) continue;
      // With the label drawn at y 40 and y 300, the one at 40 wins; null means it was not drawn at
      // all.
      if (!chosen || record.rectMin.y < chosen->rectMin.y) chosen = &record;
    }
    return chosen;
  }
  void choose(const std::string& menu, const std::string& label) {
    clickLabel(menu);
    clickLabel(label);
    frames(2);
  }
  void selectBox() {
    // The id is read from the document at each call, so the box must be present: a missing
    // attribute would read as 0.
    const std::shared_ptr<Block> block = editor->allUI->workflow->getBlockById(element("box").attribute("id").as_int());
    // A failed ASSERT returns from this helper only; the calling test goes on to its click.
    ASSERT_NE(block, nullptr);
    block->selectBlock();
    frames(2);
  }
  static bool windowShown(const char* name) {
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    // ImGui keeps a window's object after it stops being drawn, so finding it is not enough.
    // WasActive is copied from Active as a frame begins, so a change shows a frame late.
    return window && window->WasActive;
  }
  bool boxInDocument() { return static_cast<bool>(element("box")); }
  // The Source view's text field is the active one, so its selection shows.
  static bool activeField() {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    // InputTextState keeps its ID after the field loses the keyboard, hence the comparison;
    // without the zero check, 0 == 0 would pass with no field active.
    return g.InputTextState.ID != 0 && g.ActiveId == g.InputTextState.ID;
  }
};

}  // namespace

TEST_F(MenuRowsGlTest, rowsWithoutAnActionAreDrawnDisabledAndCutAndDeleteWaitForABlock) {
  struct Case {
    const char* menu;
    const char* label;
  } cases[] = {{"File", "New Plugin"}, {"File", "Open Plugin"}, {"Edit", "Cut"}, {"Edit", "Delete"}};
  // The selection is static and could be left over from earlier work; a selected block would
  // enable Cut and Delete.
  Block::selectedBlock.reset();
  for (const Case& c : cases) {
    clickLabel(c.menu);
    const ZrvImguiUiTracker::ItemRecord* found = nullptr;
    // The ASSERT also guards the dereference of found below.
    ASSERT_TRUE(framesUntil([&] { return (found = row(c.label)) != nullptr; })) << c.label;
    EXPECT_FALSE(found->enabled) << c.label << " is drawn disabled";
    // File and Edit each come twice in a row, so a menu left open would be closed by the next
    // click.
    clickLabel(c.menu);  // closes the menu
  }
  EXPECT_TRUE(boxInDocument());
}

TEST_F(MenuRowsGlTest, eachEnabledRowChangesWhatTheUserSeesOrTheDocument) {
  using PanelVisibility::Side;
  struct Case {
    const char* menu;
    const char* label;
    std::function<void()> before;
    // Polled by framesUntil, so it must bear repeated calls.
    std::function<bool()> changed;
    const char* what;
  };
  // The View rows come last because each side stays hidden until the end of the test.
  const std::vector<Case> cases = {
      {"Edit", "Delete", [this] { selectBox(); }, [this] { return !boxInDocument(); }, "the box leaves the document"},
      {"Edit", "Cut", [this] { selectBox(); },
       [this] { return !boxInDocument() && editor->hasCopiedNode(); }, "the box is cut, ready to paste"},
      {"Edit", "Find/Replace", [] {},
       [this] {
         // row() draws a frame, so it runs only once the cheaper checks hold.
         return std::string(tabs().getActiveTab()) == "Source" && editor->allUI->sourceEditor->isFindOpen() &&
                row("Replace All") != nullptr;
       },
       "the Source view shows its find bar"},
      {"Edit", "Find Next", [this] { editor->allUI->sourceEditor->setFindText("Level", ""); },
       [this] {
         const auto match = editor->allUI->sourceEditor->getSelectedMatch();
         const std::string text = editor->allUI->sourceEditor->getText();
         const ImGuiInputTextState& state = ImGui::GetCurrentContext()->InputTextState;
         // Five is the length of "Level"; the signed difference below also requires the selection
         // to run forwards.
         return match && text.compare(match->first, 5, "Level") == 0 &&
                editor->allUI->sourceEditor->getFindStatus() == "1 of 4" && activeField() &&
                state.Stb.select_end - state.Stb.select_start == 5;
       },
       "the first \"Level\" is selected in the Source view"},
      {"Edit", "Select All", [] {},
       [this] {
         const ImGuiInputTextState& state = ImGui::GetCurrentContext()->InputTextState;
         // An empty field would pass the first comparisons with 0 == 0, so the length must be
         // above zero.
         return activeField() && state.Stb.select_start == 0 && state.Stb.select_end == state.CurLenW &&
                state.CurLenW > 0;
       },
       "the whole source text is selected"},
      {"View", "Bottom Bar", [] {}, [] { return !windowShown("BottomBar"); }, "the bottom bar goes"},
      {"View", "Left Bar", [] {}, [] { return !windowShown("Workflow") && !windowShown("BlocksPalette"); },
       "the palette and the workflow panel go"},
      {"View", "Top Bar", [] {}, [this] { return editor->allUI->topBar->getSize().y < 40.0f; },
       "the top bar keeps only the menu's row"},
      {"View", "Right Bar", [this] { selectBox(); },
       [] { return !windowShown("Cube"); }, "the properties panel goes"},
  };
  for (const Case& c : cases) {
    // Each row from the Scene tab with the game as it started.
    ASSERT_TRUE(tabs().selectTab("Scene")) << c.label;
    // Only Delete and Cut remove the box, so only the row after each of them pays for a reload.
    if (!boxInDocument()) {
      ASSERT_TRUE(editor->loadScript(kStartupGame, false));
      ASSERT_TRUE(framesUntil([this] { return reloaded(); }));
    }
    frames(2);
    c.before();
    // Were the panel not up yet, "the properties panel goes" would hold before the click.
    if (std::string(c.label) == "Right Bar") ASSERT_TRUE(framesUntil([] { return windowShown("Cube"); }));
    choose(c.menu, c.label);
    EXPECT_TRUE(framesUntil(c.changed)) << c.label << ": " << c.what;
  }
  // The sides are remembered, and a second click brings each back.
  for (const Side side : {Side::Bottom, Side::Left, Side::Top, Side::Right}) {
    // The default is true, so only a stored false passes; a key never written fails.
    EXPECT_FALSE(EditorSettings::getInstance().getBool(PanelVisibility::settingKey(side), true));
  }
  for (const char* label : {"Bottom Bar", "Left Bar", "Top Bar", "Right Bar"}) choose("View", label);
  EXPECT_TRUE(framesUntil([] { return windowShown("BottomBar") && windowShown("Workflow"); }));
  // Hidden means under 40 and restored at least 55, so a height of 48 satisfies neither check.
  EXPECT_GE(editor->allUI->topBar->getSize().y, 55.0f);
}
