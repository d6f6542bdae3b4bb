#include "editor/blocks/ContextMenu.h"

#include "editor/blocks/Block.h"
#include "editor/blocks/BlockTemplate.h"
#include "editor/blocks/BlockWorkflowHost.h"
#include "editor/blocks/BlocksHelper.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/CodeSchema.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/input/ImGuiCapture.h"
#include "engine/input/ImGuiClick.h"
#include "engine/input/TouchTracker.h"
#include "engine/script/ScriptParser.h"
#include "utils/core/ZrvGuarded.h"

#include <imgui_internal.h>

#include <cstdint>
#include <iostream>
#include <locale>
#include <sstream>
#include <utility>
#include <vector>

namespace Zorvane3D {

namespace {

constexpr float kSubmenuWidth = 200.0f;
const char* const kWindowName = "ContextMenu";
const char* const kDirections[] = {"Same Position", "Left", "Right", "Up", "Down", "Forward", "Backward"};

// A top-level window drawn last frame or already in this one.
bool shown(const ImGuiWindow& window) {
  return (window.Active || window.WasActive) && window.RootWindow == &window;
}

// A panel that opens with what the click selected (the properties panel)
// takes the focus, and the top, after the menu opened: the menu is lifted
// over every window it did not open itself, and then the submenus it
// opened over it again.
void liftOverOtherWindows(ImGuiWindow* menu) {
  const ImVector<ImGuiWindow*>& windows = ImGui::GetCurrentContext()->Windows;
  bool covered = false;
  for (int i = windows.Size - 1; i >= 0 && windows[i] != menu && !covered; --i) {
    const ImGuiWindow* window = windows[i];
    covered = shown(*window) && !(window->Flags & ImGuiWindowFlags_Tooltip) &&
              !ImGuiCapture::isWithin(window, kWindowName);
  }
  if (!covered) return;
  std::vector<ImGuiWindow*> opened;
  for (ImGuiWindow* window : windows) {
    if (window != menu && shown(*window) && ImGuiCapture::isWithin(window, kWindowName)) opened.push_back(window);
  }
  ImGui::BringWindowToDisplayFront(menu);
  for (ImGuiWindow* window : opened) ImGui::BringWindowToDisplayFront(window);
}

}  // namespace

ContextMenu::ContextMenu(std::string name) : BaseUI(std::move(name)), engine(Zorvane3DEngine::getEngine()) {
  if (engine) scriptParser = engine->getScriptParser();
  if (scriptParser) codeSchema = scriptParser->getCodeSchema();
  buildCategoryCommandsMap();
}

void ContextMenu::init() { BaseUI::init(); }

void ContextMenu::buildCategoryCommandsMap() {
  categoryCommands.clear();
  // Without a schema the menu offers no add entries.
  if (!codeSchema) return;
  for (const pugi::xml_node& command : codeSchema->getCommands("")) {
    if (!BlockTemplate::isOffered(*codeSchema, command)) continue;
    categoryCommands[command.attribute("category").value()].push_back(command);
  }
  for (const auto& [category, commands] : categoryCommands) {
    std::cout << "Category: " << category << " has " << commands.size() << " commands." << std::endl;
  }
}

void ContextMenu::openForBlock(std::shared_ptr<Block> block, ImVec2 pos) {
  mode = 1;
  targetBlock = std::move(block);
  isOpen = true;
  position = pos;
  deleteEnabled = static_cast<bool>(targetBlock);
  duplicateEnabled = static_cast<bool>(targetBlock);
}

ImVec4 ContextMenu::hexToImVec4(int rgb) {
  return ImVec4(static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f);
}

ImVec4 ContextMenu::getCategoryColor(const pugi::xml_node& category) {
  const std::string text = category.attribute("contextMenuColor").value();
  if (text.empty()) return ImVec4(1, 1, 1, 1);
  // A failed read leaves 0 (black), an overflow the largest value (white).
  std::istringstream stream(text);
  stream.imbue(std::locale::classic());
  std::int32_t value = 0;
  stream >> std::hex >> value;
  return hexToImVec4(value);
}

void ContextMenu::draw(const Ogre::RenderTargetViewportEvent&) {
  if (!enabled || isPaused) return;
  guarded("ContextMenu::draw", [this] {
    openSceneMenu();
    if (!isOpen) return;
    drawWindow();
    const bool anyWindowHovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow);
    if (!isMobileMode()) {
      if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !anyWindowHovered) isOpen = false;
    } else if (ImGui::IsMouseReleased(ImGuiMouseButton_Left)) {
      // The release that ends the opening two-finger tap keeps the menu.
      if (openedByTouch) {
        openedByTouch = false;
      } else if (!anyWindowHovered &&
                 !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel)) {
        isOpen = false;
      }
    }
  });
}

void ContextMenu::openSceneMenu() {
  TouchTracker& touches = *TouchTracker::getInstance();
  ImVec2 point;
  if (touches.peekTwoFingerTap(point)) {
    // Over the block tree the tree opens the block menu; a tap there is left
    // to it (the mobile panel draws its tree after this menu).
    if (Block::isMouseOverWorkflowArea(point)) return;
    touches.wasTwoFingerTap(point);
    if (mayOpenAt(point, true)) open(point, true);
    return;
  }
  // The right button dragged over the view turns it (the fly camera): the
  // menu opens when a right click ends, and only for a click. Whether it
  // may open is judged where and when the click began, as the press's
  // owner is, so a press that cancels a drag, or lands on a panel, opens no
  // menu on its release.
  const ImGuiIO& io = ImGui::GetIO();
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
    const ImVec2 pressed = io.MousePos;
    const bool opens = !Block::isMouseOverWorkflowArea(pressed) && mayOpenAt(pressed, false);
    opensForPressAt = opens ? io.MouseClickedTime[ImGuiMouseButton_Right] : -1.0;
  }
  // The press this release ends, as ImGui stamps it.
  if (io.MouseClickedTime[ImGuiMouseButton_Right] != opensForPressAt) return;
  if (!ImGuiClick::releasedAsClick(ImGuiMouseButton_Right)) return;
  opensForPressAt = -1.0;
  if (isOpenBlocked && isOpenBlocked()) return;
  open(io.MouseClickedPos[ImGuiMouseButton_Right], false);
}

bool ContextMenu::mayOpenAt(ImVec2 point, bool tap) const {
  if (panelUnder(point, tap)) return false;
  return !isOpenBlocked || !isOpenBlocked();
}

void ContextMenu::open(ImVec2 point, bool byTouch) {
  mode = 0;
  targetBlock.reset();
  position = point;
  if (onSceneMenuOpen) onSceneMenuOpen();
  isOpen = true;
  openedByTouch = byTouch;
}

bool ContextMenu::panelUnder(ImVec2 point, bool tap) const {
  // ImGui finds what lies under a point among the windows of the last
  // frame: a menu closed by the entry chosen there still stands where it
  // was drawn, and a right-click there at once would open no menu. Closed,
  // it is no panel.
  const char* apartFrom = isOpen ? nullptr : kWindowName;
  // A panel under the tap's point (not the resting mouse's) keeps it.
  if (tap) return ImGuiCapture::windowAt(point.x, point.y, apartFrom);
  if (!ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow)) return false;
  if (!apartFrom || !ImGuiCapture::isWithin(ImGui::GetCurrentContext()->HoveredWindow, apartFrom)) return true;
  return ImGuiCapture::windowAt(point.x, point.y, apartFrom);
}

void ContextMenu::drawWindow() {
  const bool mobile = isMobileMode();
  if (mobile) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(11.2f, 8.4f));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8.4f, 5.6f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14.0f, 14.0f));
  }
  ImGui::SetNextWindowPos(position, ImGuiCond_Always);
  const int depth = ImGui::GetCurrentContext()->CurrentWindowStack.Size;
  if (ImGui::Begin(kWindowName, nullptr,
                   ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                       ImGuiWindowFlags_AlwaysAutoResize)) {
    const bool drawn = guarded("ContextMenu::draw content", [&] {
      if (mobile) ImGui::SetWindowFontScale(1.4f);
      // Kept on screen: the moved position is the one reported.
      const ImVec2 display = ImGui::GetIO().DisplaySize;
      const ImVec2 extent = ImGui::GetWindowSize();
      if (position.x + extent.x > display.x) position.x = display.x - extent.x;
      if (position.y + extent.y > display.y) position.y = display.y - extent.y;
      ImGui::SetWindowPos(position);
      liftOverOtherWindows(ImGui::GetCurrentWindow());
      drawAddMenu("Add", true);
      if (mode == 0) drawAddMenu("Add Child", addChildEnabled);
      ImGui::Separator();
      drawMenuItems();
      if (mobile) ImGui::SetWindowFontScale(1.0f);
    });
    if (!drawn) BaseUI::recoverImGuiWindowsTo(depth + 1);
  }
  ImGui::End();
  if (mobile) ImGui::PopStyleVar(3);
}

void ContextMenu::choose(const std::string& action, pugi::xml_node command) {
  if (onMenuItemClick) onMenuItemClick(action, position, command);
  isOpen = false;
}

void ContextMenu::drawAddMenu(const std::string& label, bool enabledMenu) {
  if (!RecordedWidgets::beginMenu(label.c_str(), enabledMenu)) return;
  if (codeSchema) {
    for (const pugi::xml_node& category : codeSchema->getCategories()) {
      ImGui::PushStyleColor(ImGuiCol_Text, getCategoryColor(category));
      const auto found = categoryCommands.find(category.attribute("name").value());
      if (found != categoryCommands.end() && !found->second.empty()) {
        const ImVec2 cursor = ImGui::GetCursorScreenPos();
        if (cursor.x + kSubmenuWidth > ImGui::GetIO().DisplaySize.x) {
          ImGui::SetNextWindowPos(ImVec2(cursor.x - kSubmenuWidth, cursor.y), ImGuiCond_Appearing);
        }
        if (RecordedWidgets::beginMenu(category.attribute("name").value())) {
          for (const pugi::xml_node& command : found->second) {
            if (RecordedWidgets::menuItem(command.attribute("en_caption").value())) choose(label, command);
          }
          ImGui::EndMenu();
        }
        if (category.attribute("contextMenuSeperator").as_bool()) ImGui::Separator();
      }
      ImGui::PopStyleColor();
    }
  }
  ImGui::EndMenu();
}

void ContextMenu::drawDuplicateItem(const std::string& direction) {
  if (RecordedWidgets::menuItem(direction.c_str())) choose("Duplicate:" + direction, {});
}

void ContextMenu::drawDuplicateSubmenu(bool withDepth) {
  if (!RecordedWidgets::beginMenu("Duplicate")) return;
  for (int i = 0; i < (withDepth ? 7 : 5); ++i) drawDuplicateItem(kDirections[i]);
  ImGui::EndMenu();
}

void ContextMenu::drawMenuItems() {
  bool submenu = false;
  bool withDepth = false;
  if (mode == 1) {
    if (targetBlock && codeSchema && Block::isTreeCurrent()) {
      const pugi::xml_node element = targetBlock->getXmlNode();
      if (element) {
        const std::string category = codeSchema->getCommand(element.name()).attribute("category").value();
        withDepth = BlocksHelper::is3DModelCategory(category);
        submenu = duplicateEnabled && (withDepth || BlocksHelper::is2DModelCategory(category));
      }
    }
  } else {
    if (RecordedWidgets::menuItem("Copy", nullptr, false, copyEnabled)) choose("Copy", {});
    if (RecordedWidgets::menuItem("Paste", nullptr, false, pasteEnabled)) choose("Paste", {});
    if (RecordedWidgets::menuItem("Paste Child", nullptr, false, pasteChildEnabled)) choose("Paste Child", {});
    submenu = duplicateEnabled && (is3DModel || is2DModel);
    withDepth = is3DModel;
  }
  if (submenu) {
    drawDuplicateSubmenu(withDepth);
  } else if (RecordedWidgets::menuItem("Duplicate", nullptr, false, duplicateEnabled)) {
    choose(mode == 1 ? "Duplicate:Same" : "Duplicate:Same Position", {});
  }
  ImGui::Separator();
  if (RecordedWidgets::menuItem("Delete", nullptr, false, deleteEnabled)) choose("Delete", {});
}

}  // namespace Zorvane3D
