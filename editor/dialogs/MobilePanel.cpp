#include "editor/dialogs/MobilePanel.h"

#include "editor/blocks/BlocksPalette.h"
#include "editor/dialogs/DialogFrame.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/VirtualKeyboard.h"
#include "utils/core/ZrvGuarded.h"

#include <OgreOverlayManager.h>
#include <OgreRenderWindow.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Zorvane3D {

namespace {

// Left free below the panel for the bottom bar.
constexpr float kBottomStrip = 60.0f;
// Used when the top bar or the tabs are missing.
constexpr float kFallbackTop = 105.0f;
constexpr float kTabHeight = 40.0f;
// What the tab row leaves on its right for the collapse toggle.
constexpr float kToggleRoom = 40.0f;

const char* const kTabLabels[] = {"Workflow", "Assets", "Properties", "AI"};

std::shared_ptr<VirtualKeyboard> keyboardOfEngine() {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  return engine ? engine->getVirtualKeyboard() : nullptr;
}

}  // namespace

MobilePanel::MobilePanel(std::string name) : BaseUI(std::move(name)) {}

void MobilePanel::init() {
  BaseUI::init();
  topBar = getElementByName("topBar");
  tabs = getElementByName("tabs");
  const ImVec2 window = windowSize();
  expandedHeight = window.y * 0.45f;
  expandedWidth = window.x * 0.8f;
}

void MobilePanel::setTabContent(MobileTab tab, std::function<void()> drawContent) {
  contents[static_cast<std::size_t>(tab)] = std::move(drawContent);
}

void MobilePanel::setBlocksPalette(std::shared_ptr<BlocksPalette> palette) { blocksPalette = std::move(palette); }

float MobilePanel::getCurrentDpiScale() const {
  const Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
  return 0.8f * (overlays ? overlays->getPixelRatio() : 1.0f);
}

void MobilePanel::switchToPropertiesTab() {
  if (!hasContent(MobileTab::Properties)) return;
  currentTab = MobileTab::Properties;
  collapsed = false;
}

void MobilePanel::switchToWorkflowTab() {
  if (!hasContent(MobileTab::Workflow)) return;
  currentTab = MobileTab::Workflow;
  collapsed = false;
}

void MobilePanel::setCollapsed(bool value) {
  collapsed = value;
  if (collapsed) hideKeyboard();
}

void MobilePanel::hideKeyboard() const {
  const std::shared_ptr<VirtualKeyboard> keyboard = keyboardOfEngine();
  if (keyboard && keyboard->visible) keyboard->setVisible(false);
}

void MobilePanel::resetUserRatios() {
  userHeightRatio = 0.45f;
  userWidthRatio = 0.5f;
}

void MobilePanel::draw(const Ogre::RenderTargetViewportEvent&) {
  DialogFrame::guarded("MobilePanel::draw", [this] {
    if (!isMobileMode()) return;
    // Hidden while a game runs; the keyboard and the insets keep what they
    // were last given.
    Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
    if (engine && engine->isRunning()) return;
    const Layout at = layout();
    placeKeyboard(at);
    writeInsets(at);
    drawWindow(at);
  });
}

ImVec2 MobilePanel::windowSize() {
  if (const Ogre::RenderWindow* window = getWindow()) {
    return ImVec2(static_cast<float>(window->getWidth()), static_cast<float>(window->getHeight()));
  }
  return ImGui::GetIO().DisplaySize;
}

float MobilePanel::topOffset() const {
  if (!topBar || !tabs) return kFallbackTop;
  return tabs->getSize().y + topBar->getSize().y - 2.0f;
}

MobilePanel::Layout MobilePanel::layout() const {
  Layout at;
  at.window = windowSize();
  const float width = at.window.x;
  const float height = at.window.y;
  // A square window is portrait.
  at.landscape = width > height;
  at.paletteWidth = blocksPalette ? blocksPalette->getWidth() : 0.0f;
  at.top = topOffset();
  const float keyboard = keyboardOffset;
  if (at.landscape) {
    // Whole pixels: ImGui floors window sizes, which would lose a pixel of
    // a fraction's product.
    const float panelWidth =
        collapsed ? collapsedWidth : std::min(width - at.paletteWidth, std::round(width * userWidthRatio));
    at.pos = ImVec2(at.paletteWidth, at.top);
    at.size = ImVec2(panelWidth, height - at.top - kBottomStrip - keyboard);
    return at;
  }
  // The panel's top, with its tab row and toggle, stays below the top bars,
  // however far the user drags it up.
  at.maxHeight = std::max(collapsedHeight, height - kBottomStrip - at.top);
  float panelHeight = collapsed ? collapsedHeight : std::min(std::round(height * userHeightRatio), at.maxHeight);
  float y = 0.0f;
  if (keyboard > 0.0f) {
    // On the keyboard, never lower than a quarter of the window.
    panelHeight = std::max(height * 0.25f, panelHeight - keyboard);
    y = height - panelHeight - keyboard;
  } else {
    y = height - panelHeight - kBottomStrip;
  }
  at.pos = ImVec2(at.paletteWidth, y);
  at.size = ImVec2(width - at.paletteWidth, panelHeight);
  return at;
}

void MobilePanel::placeKeyboard(const Layout& at) const {
  const std::shared_ptr<VirtualKeyboard> keyboard = keyboardOfEngine();
  if (!keyboard) return;
  float width = at.window.x - at.paletteWidth;
  if (at.landscape) width = collapsed ? collapsedWidth : std::min(width, expandedWidth);
  keyboard->setKeyboardBounds(at.paletteWidth, width);
}

void MobilePanel::writeInsets(const Layout& at) const {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  if (!engine) return;
  // Only the left and top insets are the panel's.
  Zorvane3DEngine::ViewInsets insets = engine->getViewInsets();
  insets.left = at.landscape ? at.size.x + at.paletteWidth : at.paletteWidth;
  insets.top = at.top;
  engine->setViewInsets(insets);
}

void MobilePanel::drawWindow(const Layout& at) {
  ImGui::SetNextWindowPos(at.pos, ImGuiCond_Always, ImVec2(0, 0));
  ImGui::SetNextWindowSize(at.size, ImGuiCond_Always);
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
  if (collapsed) flags |= ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar;
  const int depth = ImGui::GetCurrentContext()->CurrentWindowStack.Size;
  // ImGui resizes windows from their edges only where the host shows its
  // mouse cursors. A touch screen shows none, and the free edge is this
  // panel's only handle: its pinned side would undo a drag of the corner.
  ImGuiIO& io = ImGui::GetIO();
  const bool resizeFromEdges = io.ConfigWindowsResizeFromEdges;
  io.ConfigWindowsResizeFromEdges = true;
  ImGui::Begin("MobilePanel", nullptr, flags);
  io.ConfigWindowsResizeFromEdges = resizeFromEdges;
  if (guarded("MobilePanel::draw content", [this, &at] { drawInside(at); })) {
    ImGui::End();
  } else {
    recoverImGuiWindowsTo(depth);
  }
}

void MobilePanel::drawInside(const Layout& at) {
  captureUserResize(at);
  drawCollapseToggle(at.landscape);
  if (!collapsed) {
    drawTabButtons();
    drawTabContent();
  }
  calculateSize();
}

void MobilePanel::captureUserResize(const Layout& at) const {
  if (collapsed || keyboardOffset > 0.0f) return;
  // After Begin the window holds the user's drag of this frame. Only the
  // free edge counts: the pinned one is laid out again every frame.
  const ImVec2 pos = ImGui::GetWindowPos();
  const ImVec2 size = ImGui::GetWindowSize();
  if (at.landscape) {
    if (at.window.x <= 0.0f) return;
    const float width = pos.x + size.x - at.pos.x;
    if (std::fabs(width - at.size.x) > 1.0f) userWidthRatio = width / at.window.x;
    return;
  }
  if (at.window.y <= 0.0f) return;
  const float height = std::min(at.pos.y + at.size.y - pos.y, at.maxHeight);
  if (std::fabs(height - at.size.y) > 1.0f) userHeightRatio = height / at.window.y;
}

void MobilePanel::drawCollapseToggle(bool landscape) {
  ImGui::SetCursorPos(ImVec2(ImGui::GetWindowWidth() - 35.0f, 5.0f));
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.3f, 0.3f, 0.3f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.4f, 0.4f, 0.4f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.2f, 0.2f, 0.2f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 1.0f, 1.0f, 1.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 4.0f);
  if (RecordedWidgets::button("##collapse_toggle", ImVec2(30.0f, kTabHeight))) setCollapsed(!collapsed);
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  const float cx = (min.x + max.x) * 0.5f;
  const float cy = (min.y + max.y) * 0.5f;
  // The arrow shows where the next press moves the panel.
  constexpr float half = 4.8f;
  constexpr float wide = 7.2f;
  ImDrawList* list = ImGui::GetWindowDrawList();
  if (landscape && collapsed) {
    list->AddTriangleFilled(ImVec2(cx - half, cy - wide), ImVec2(cx - half, cy + wide), ImVec2(cx + half, cy),
                            IM_COL32_WHITE);
  } else if (landscape) {
    list->AddTriangleFilled(ImVec2(cx + half, cy - wide), ImVec2(cx + half, cy + wide), ImVec2(cx - half, cy),
                            IM_COL32_WHITE);
  } else if (collapsed) {
    list->AddTriangleFilled(ImVec2(cx - wide, cy + half), ImVec2(cx + wide, cy + half), ImVec2(cx, cy - half),
                            IM_COL32_WHITE);
  } else {
    list->AddTriangleFilled(ImVec2(cx - wide, cy - half), ImVec2(cx + wide, cy - half), ImVec2(cx, cy + half),
                            IM_COL32_WHITE);
  }
  ImGui::PopStyleVar();
  ImGui::PopStyleColor(4);
}

void MobilePanel::drawTabButtons() {
  ImGui::SetCursorPos(ImVec2(5.0f, 5.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
  const float width = (ImGui::GetContentRegionAvail().x - kToggleRoom) / 4.0f;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) ImGui::SameLine();
    const auto tab = static_cast<MobileTab>(i);
    if (drawTabButton(kTabLabels[i], tab, width)) onTabClicked(tab);
  }
  ImGui::PopStyleVar();
}

bool MobilePanel::drawTabButton(const char* label, MobileTab tab, float width) {
  const bool clicked = tabButton(label, currentTab == tab, ImVec2(width, kTabHeight));
  if (clicked) currentTab = tab;
  return clicked;
}

void MobilePanel::onTabClicked(MobileTab tab) {
  // Every tap counts, also on the tab already shown: the palette records
  // at each hide whether it was open.
  if (tab == MobileTab::Workflow) {
    hideKeyboard();
    if (blocksPalette) blocksPalette->restoreForWorkflowTab();
  } else if (blocksPalette) {
    blocksPalette->hideForPropertiesTab();
  }
}

void MobilePanel::drawTabContent() {
  ImGui::Separator();
  const std::function<void()>& content = contents[static_cast<std::size_t>(currentTab)];
  if (content) content();
}

}  // namespace Zorvane3D
