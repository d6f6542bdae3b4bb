// The scene menu over the properties panel, in windows of 1280 x 720 and
// 1920 x 1080 under real X input: a right click on an object not yet
// selected selects it, and the properties panel that opens with it in the
// same frame lies under the menu, so every item of the menu is seen whole,
// in ImGui's windows and in the window's pixels, and takes a click.
#include "editor/shell/SampleGameRealInputFixture.h"

#include "editor/attributes/AttributesEditor.h"
#include "editor/blocks/ContextMenu.h"
#include "engine/core/ScreenMapping.h"
#include "engine/input/ImGuiCapture.h"

#include <OgreImage.h>
#include <OgreSceneNode.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A long box across the whole view: right-clicked where the properties
// panel opens at the window's right, the menu lies where the panel comes.
const char* const kLongBoxGame = R"(<Quillmoor3D name="menu">
  <Level name="A">
    <Cube name="box" x="0" y="0" z="0" width="4000" height="100" depth="100"/>
  </Level>
</Quillmoor3D>)";

const char* const kMenuLabels[] = {"Add", "Add Child", "Copy", "Paste", "Paste Child", "Duplicate", "Delete"};

float colourGap(const Ogre::ColourValue& a, const Ogre::ColourValue& b) {
  return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

// The pixels of `rect` that differ between the two pictures.
int changedPixels(const Ogre::Image& one, const Ogre::Image& other, const ImRect& rect) {
  int found = 0;
  for (int y = static_cast<int>(rect.Min.y); y < static_cast<int>(rect.Max.y); ++y) {
    for (int x = static_cast<int>(rect.Min.x); x < static_cast<int>(rect.Max.x); ++x) {
      const auto column = static_cast<std::size_t>(x);
      const auto row = static_cast<std::size_t>(y);
      found += colourGap(one.getColourAt(column, row, 0), other.getColourAt(column, row, 0)) >= 0.3f ? 1 : 0;
    }
  }
  return found;
}

class SceneMenuOverPanelGlTest : public RealInputEditorGlTest {
 protected:
  std::string startupGame() const override { return kLongBoxGame; }
  bool gameShown() override { return editor->getModelByName("box") != nullptr; }

  int shownInPanel() {
    AttributesEditor& panel = *editor->allUI->attributesEditor;
    return panel.isVisible() ? panel.getShownNode().attribute("id").as_int(-1) : -1;
  }
  // The menu's items drawn last frame, by label.
  std::map<std::string, ImRect> menuItems() {
    std::map<std::string, ImRect> items;
    for (const auto& record : tracker.getRecords()) {
      const ImGuiWindow* window = ImGui::FindWindowByID(record.windowId);
      if (window && std::string(window->Name) == "ContextMenu" && record.lastSeenFrame == ImGui::GetFrameCount()) {
        items[record.label] = ImRect(record.rectMin, record.rectMax);
      }
    }
    return items;
  }
  // The windows drawn over `rect` that the menu did not open: ImGui draws
  // its windows in the order of its list, the last on top.
  std::string windowsOver(const ImRect& rect) {
    std::string over;
    const ImVector<ImGuiWindow*>& windows = ImGui::GetCurrentContext()->Windows;
    bool aboveMenu = false;
    for (const ImGuiWindow* window : windows) {
      if (std::string(window->Name) == "ContextMenu") {
        aboveMenu = true;
        continue;
      }
      if (!aboveMenu || !window->Active || window->RootWindow != window ||
          ImGuiCapture::isWithin(window, "ContextMenu") || !window->Rect().Overlaps(rect)) {
        continue;
      }
      over += std::string(over.empty() ? "" : ", ") + window->Name;
    }
    return over;
  }
};

}  // namespace

TEST_P(SceneMenuOverPanelGlTest, aRightClickThatSelectsAnObjectShowsTheWholeMenuOverThePropertiesPanel) {
  AttributesEditor& panel = *editor->allUI->attributesEditor;
  ASSERT_TRUE(framesUntil([&] { return !panel.isVisible(); })) << "the panel is open before the click";
  const int boxId = element("box").attribute("id").as_int();
  ZrvBase3D& box = *editor->getModelByName("box");
  Ogre::Vector2 centre;
  ASSERT_TRUE(ScreenMapping::projectToWindow(*editor->getCamera(), box.getNode()->_getDerivedPosition(), centre));
  // Inside the narrowest panel (350 pixels) the window's right gets.
  const int atX = GetParam().width - 300;
  const int atY = static_cast<int>(centre.y);
  ASSERT_TRUE(editor->isEntityUnderScreenPoint(atX, atY, &box, SceneObject, true, 1, true)) << "no box there";

  x.clickAt(atX, atY, 3);
  std::map<std::string, ImRect> last;
  std::map<std::string, ImRect> items;
  // Until the menu and the panel the click opened rest where they stand.
  ASSERT_TRUE(framesUntil([&] {
    last = items;
    items = menuItems();
    const bool sameRects = items.size() == last.size() &&
                           std::equal(items.begin(), items.end(), last.begin(), [](const auto& a, const auto& b) {
                             return a.first == b.first && a.second.Min.x == b.second.Min.x &&
                                    a.second.Min.y == b.second.Min.y && a.second.Max.x == b.second.Max.x;
                           });
    return inputTaken() && editor->allUI->contextMenu->getIsOpen() && shownInPanel() == boxId && sameRects &&
           items.size() >= std::size(kMenuLabels);
  })) << "no scene menu with the panel of the cube";
  frames(2);
  items = menuItems();

  // The case at hand: the panel, at the window's right, lies where the
  // menu is.
  const ImGuiWindow* menu = ImGui::FindWindowByName("ContextMenu");
  ASSERT_TRUE(menu && menu->Active);
  const float width = static_cast<float>(GetParam().width);
  const ImRect panelRect(width - panel.getSize().x, menu->Pos.y, width, menu->Pos.y + menu->Size.y);
  EXPECT_TRUE(panelRect.Overlaps(menu->Rect())) << "the menu lies clear of the panel: the test shows nothing";

  const Ogre::Image withMenu = shot();
  for (const char* label : kMenuLabels) {
    SCOPED_TRACE(label);
    ASSERT_EQ(items.count(label), 1u) << "not drawn";
    EXPECT_EQ(windowsOver(items[label]), "") << "drawn over the item";
  }

  // A real click on Copy is the menu's, not the panel's under it.
  ASSERT_TRUE(menu->Rect().Contains(items["Copy"].GetCenter()));
  clickAt(items["Copy"].GetCenter());
  ASSERT_TRUE(framesUntil([&] {
    const ImGuiWindow* gone = ImGui::FindWindowByName("ContextMenu");
    return !editor->allUI->contextMenu->getIsOpen() && (!gone || !gone->Active) && panel.isVisible();
  })) << "the click on Copy did not close the menu";
  EXPECT_TRUE(editor->hasCopiedNode()) << "Copy did not copy the cube";

  // The menu's letters were drawn over the panel, from the first to the
  // last: both halves of each label differ from the panel drawn there
  // without the menu (the pointer away from it).
  x.moveTo(GetParam().width - static_cast<int>(panel.getSize().x) - 60, atY);
  ASSERT_TRUE(framesUntil([this] { return inputTaken(); }));
  frames(2);
  const Ogre::Image without = shot();
  for (const char* label : kMenuLabels) {
    SCOPED_TRACE(label);
    const ImRect item = items[label];
    const float textEnd = item.Min.x + ImGui::CalcTextSize(label).x + ImGui::GetStyle().ItemSpacing.x;
    const float middle = 0.5f * (item.Min.x + textEnd);
    EXPECT_GT(changedPixels(withMenu, without, ImRect(item.Min.x, item.Min.y, middle, item.Max.y)), 0)
        << "the label's first half is not drawn";
    EXPECT_GT(changedPixels(withMenu, without, ImRect(middle, item.Min.y, textEnd, item.Max.y)), 0)
        << "the label's last half is not drawn";
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, SceneMenuOverPanelGlTest,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}), screenSizeName);
