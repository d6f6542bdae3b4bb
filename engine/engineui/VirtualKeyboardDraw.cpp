// The keyboard's frame: its window at the bottom of the viewport with the
// toolbar and the key rows, hit-testing of the keys, and the pop-up that
// shows a typed character enlarged above its key.
#include "engine/engineui/VirtualKeyboard.h"

#include "engine/app/ZrvFontManager.h"
#include "engine/engineui/RecordedWidgets.h"
#include "utils/core/ZrvGuarded.h"
#include "utils/core/ZrvLog.h"

#include <imgui_internal.h>

#include <cfloat>
#include <string>

namespace Zorvane3D {

namespace {

using Size = VirtualKeyboard::BaseSize;

// A pop-up lasts 0.3 s counted in fixed 1/60 s steps: 18 drawn frames.
constexpr float kPopupSeconds = 0.3f;
constexpr float kPopupStep = 1.0f / 60.0f;

float scaled(float base) { return VirtualKeyboard::keyboardScaledSize(base); }

// Unit width of a row of `count` keys whose factors add up to `factors`.
float unitWidth(float available, std::size_t count, float factors, float spacing) {
  return (available - static_cast<float>(count - 1) * spacing) / factors;
}

float totalFactor(const VirtualKeyboard::Row& row) {
  float total = 0.0f;
  for (const auto& key : row) total += key.widthFactor;
  return total;
}

}  // namespace

void VirtualKeyboard::draw(const Ogre::RenderTargetViewportEvent&) {
  const bool drawn = guarded("VirtualKeyboard::draw", [this] {
    // Keys held down since an earlier frame have now been seen by ImGui.
    releaseHeldKeys();
    if (!ImGui::GetCurrentContext()) return;
    if (!isMobileMode()) {
      visible = false;
      keyboardOffset = 0.0f;
      return;
    }
    if (popupActive) updatePopupTimer(kPopupStep);
    for (int* counter : {&keyPressGuardFrames, &closeGuardFrames, &openGuardFrames}) {
      if (*counter > 0) --*counter;
    }
    checkFocusState();
    if (!visible) return;
    drawKeyboard();
    if (popupActive && !popupText.empty()) drawKeyPopup();
  });
  if (!drawn) recoverImGuiStack();
}

void VirtualKeyboard::drawKeyboard() {
  const float height = getKeyboardHeight();
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(keyboardLeft(), viewport->Size.y - height), ImGuiCond_Always, ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(keyboardWidth(), height), ImGuiCond_Always);
  const float padding = scaled(Size::padding);
  const float spacing = scaled(Size::spacing);
  // On ImGui's tooltip layer a window is filled with the popup colour.
  ImGui::PushStyleColor(ImGuiCol_PopupBg, ImVec4(0.12f, 0.12f, 0.14f, 0.98f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(padding, padding));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(spacing, spacing));
  constexpr ImGuiWindowFlags flags =
      ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse |
      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
      ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNavFocus |
      // ImGui's top display layer, above every ordinary window.
      ImGuiWindowFlags_Tooltip;
  if (ImGui::Begin("##VirtualKeyboard", nullptr, flags)) {
    drawToolbar();
    drawKeyRows();
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  }
  ImGui::End();
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor();
}

void VirtualKeyboard::drawToolbar() {
  const float available = keyboardWidth() - 2.0f * scaled(Size::padding);
  const float unit = unitWidth(available, toolbarKeys.size(), totalFactor(toolbarKeys), scaled(Size::spacing));
  bool first = true;
  for (const KeyDef& key : toolbarKeys) {
    if (!first) ImGui::SameLine();
    first = false;
    drawToolbarButton(key, key.widthFactor * unit, scaled(Size::toolbarHeight));
  }
}

void VirtualKeyboard::drawToolbarButton(const KeyDef& key, float width, float height) {
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.22f, 0.22f, 0.26f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.32f, 0.32f, 0.36f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.42f, 0.42f, 0.46f, 1.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, scaled(Size::toolbarRounding));
  // Recorded, so agents and tests find "Copy" and "Paste" by label.
  const std::string id = key.label + "##toolbar_" + key.label;
  const bool pressed = RecordedWidgets::button(id.c_str(), ImVec2(width, height));
  ImGui::PopStyleVar();
  ImGui::PopStyleColor(3);
  if (pressed) handleKeyPress(key);
}

void VirtualKeyboard::drawKeyRows() {
  const float keyHeight = scaled(currentLayout == NumericOnly ? Size::numericKeyHeight : Size::keyHeight);
  const float spacing = scaled(Size::spacing);
  const float available = keyboardWidth() - 2.0f * scaled(Size::padding);
  // A key press switches only which set is current: the sets stay.
  const KeySet& layout = getCurrentLayout();
  for (const Row& row : layout) {
    if (row.empty()) continue;
    const float unit = unitWidth(available, row.size(), totalFactor(row), spacing);
    float used = static_cast<float>(row.size() - 1) * spacing;
    for (const KeyDef& key : row) used += key.widthFactor * unit;
    if (const float margin = (available - used) * 0.5f; margin > 0.0f) {
      ImGui::SetCursorPosX(ImGui::GetCursorPosX() + margin);
    }
    bool first = true;
    for (const KeyDef& key : row) {
      if (!first) ImGui::SameLine();
      first = false;
      drawKey(key, key.widthFactor * unit, keyHeight);
    }
  }
}

void VirtualKeyboard::drawKey(const KeyDef& key, float width, float height) {
  const std::string label = getKeyLabel(key);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const ImGuiIO& io = ImGui::GetIO();
  const bool hovered = io.MousePos.x >= origin.x && io.MousePos.x < origin.x + width && io.MousePos.y >= origin.y &&
                       io.MousePos.y < origin.y + height;
  const bool pressed = hovered && io.MouseDown[ImGuiMouseButton_Left];
  const bool clicked = hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
  // Keys are plain rectangles, not ImGui items: the dummy only takes room.
  ImGui::Dummy(ImVec2(width, height));
  ImDrawList* drawList = ImGui::GetWindowDrawList();
  const ImVec2 end(origin.x + width, origin.y + height);
  drawList->AddRectFilled(origin, end, ImGui::GetColorU32(keyFill(key, hovered, pressed)), scaled(Size::keyRounding));
  if (!label.empty()) {
    const float size = label.size() == 1 ? scaled(currentLayout == NumericOnly ? Size::numericLabelSize : Size::labelSize)
                                         : scaled(Size::longLabelSize);
    // Sized per call; the atlas font's own scale is shared by every window.
    ImFont* font = ZrvFontManager::getInstance().getFont("Roboto", size);
    if (!font) font = ImGui::GetFont();
    const ImVec2 text = font->CalcTextSizeA(size, FLT_MAX, 0.0f, label.c_str());
    const ImVec2 at(origin.x + (width - text.x) * 0.5f, origin.y + (height - text.y) * 0.5f);
    drawList->AddText(font, size, at, IM_COL32_WHITE, label.c_str());
  }
  if (!clicked) return;
  ZrvLog::message("[VirtualKeyboard] Key clicked, type=" + std::to_string(static_cast<int>(key.type)));
  if (key.type == Character && !label.empty()) showCharacterPopup(label, origin, width, height);
  handleKeyPress(key);
}

void VirtualKeyboard::showCharacterPopup(const std::string& text, ImVec2 keyPos, float keyWidth, float) {
  const float side = scaled(Size::popupSide);
  popupActive = true;
  popupText = text;
  popupTimer = kPopupSeconds;
  popupPos = ImVec2(keyPos.x + (keyWidth - side) * 0.5f, keyPos.y - side - scaled(Size::popupGap));
}

void VirtualKeyboard::updatePopupTimer(float seconds) {
  popupTimer -= seconds;
  if (popupTimer > 0.0f) return;
  popupActive = false;
  popupText.clear();
}

void VirtualKeyboard::drawKeyPopup() {
  if (!popupActive || popupText.empty()) return;
  // Painted above every window rather than as a window of its own: an
  // ordinary window goes behind the keyboard's top layer, and ImGui hides a
  // top-layer window on the frame it appears, the frame of the press.
  const float side = scaled(Size::popupSide);
  ImDrawList* drawList = ImGui::GetForegroundDrawList();
  const ImVec2 end(popupPos.x + side, popupPos.y + side);
  drawList->AddRectFilled(popupPos, end, ImGui::GetColorU32(ImVec4(0.35f, 0.55f, 0.75f, 1.0f)),
                          scaled(Size::popupRounding));
  // Twice the current font's size.
  ImFont* font = ImGui::GetFont();
  const float size = ImGui::GetFontSize() * 2.0f;
  const ImVec2 text = font->CalcTextSizeA(size, FLT_MAX, 0.0f, popupText.c_str());
  const ImVec2 at(popupPos.x + (side - text.x) * 0.5f, popupPos.y + (side - text.y) * 0.5f);
  drawList->AddText(font, size, at, ImGui::GetColorU32(ImGuiCol_Text), popupText.c_str());
}

}  // namespace Zorvane3D
