/*
 * Draws the parts that picker popups share and carries the chosen value into the document and the
 * running game. The open flag lives in the context's map and the opening value in this object,
 * under the same key; closePopup and forgetClosedPopup clear the two together. Both kinds of
 * bottom row write through rewriteAttribute, so Clear and Cancel treat an empty value alike.
 */
#include "editor/attributes/PickerBase.h"

#include "editor/attributes/AttributeContext.h"
#include "engine/engineui/BaseUI.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/ZrvImguiUiTracker.h"
#include "engine/document/ZrvElementRef.h"
#include "engine/document/ZrvSourceFiles.h"
#include "utils/net/Utf8Cut.h"

#include <imgui.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <string_view>
#include <utility>

namespace Zorvane3D {

namespace {

// The two shares are fractions of the viewport and used as they are; the lengths after them pass
// through scaledSize wherever they are used.
constexpr float kDesktopWidthShare = 0.5f;
constexpr float kDesktopHeightShare = 0.7f;
constexpr float kMinPopupSide = 200.0f;
constexpr float kSearchBarHeight = 40.0f;
constexpr float kSearchClearWidth = 60.0f;
constexpr float kBottomRowHeight = 30.0f;
constexpr float kBottomButtonWidth = 80.0f;
constexpr float kBottomButtonGap = 10.0f;
constexpr float kRowButtonRoom = 37.0f;

}  // namespace

void PickerBase::setupPickerPopup(const std::string&) {
  const ImVec2 viewport = ImGui::GetMainViewport()->Size;
  const bool mobile = isMobileMode();
  float width = mobile ? viewport.x : viewport.x * kDesktopWidthShare;
  float height = mobile ? viewport.y : viewport.y * kDesktopHeightShare;
  // Above the on-screen keyboard, which covers the bottom of the screen.
  const float keyboard = BaseUI::keyboardOffset;
  // With a viewport 1000 high and a keyboard of 400, usable is 600: the mobile popup is 600 high,
  // centred at 300, and ends where the keyboard begins.
  const float usable = viewport.y - keyboard;
  if (mobile && keyboard > 0.0f) height = usable;
  // The desktop user may move and resize the popup once it is shown.
  const ImGuiCond when = mobile ? ImGuiCond_Always : ImGuiCond_Appearing;
  // The last argument is the pivot: 0.5, 0.5 puts the window's centre, not its top left corner, on
  // the given point.
  ImGui::SetNextWindowPos(ImVec2(viewport.x * 0.5f, usable * 0.5f), when, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(width, height), when);
  ImGui::SetNextWindowSizeConstraints(ImVec2(scaledSize(kMinPopupSide), scaledSize(kMinPopupSide)),
                                      ImVec2(FLT_MAX, FLT_MAX));
}

int PickerBase::getPickerWindowFlags() const {
  return isMobileMode() ? ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar : ImGuiWindowFlags_NoScrollbar;
}

void PickerBase::drawSearchBar(const char* childId, char* buffer, std::size_t bufferSize, const char* hint) {
  ImGui::BeginChild(childId, ImVec2(0.0f, scaledSize(kSearchBarHeight)), true, ImGuiWindowFlags_NoScrollbar);
  const float clearWidth = scaledSize(kSearchClearWidth);
  // At scale 1, a strip with 400 of room gives the field 330, then a gap of 5 and the button's 60,
  // which leaves 5 spare.
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - clearWidth - scaledSize(10.0f));
  inputText((std::string("##Search") + childId).c_str(), buffer, bufferSize, nullptr, hint, false);
  ImGui::SameLine(0.0f, scaledSize(5.0f));
  if (RecordedWidgets::button((std::string("Clear##") + childId).c_str(), ImVec2(clearWidth, 0.0f))) {
    std::memset(buffer, 0, bufferSize);
  }
  ImGui::EndChild();
}

bool PickerBase::isPickerOpen(const std::string& key) const {
  if (!context || !context->pickerOpenStates) return false;
  // Looks the key up with find, so that asking about a picker never adds it to the panel's map.
  const auto entry = context->pickerOpenStates->find(key);
  return entry != context->pickerOpenStates->end() && entry->second;
}

void PickerBase::setPickerOpen(const std::string& key, bool open) {
  if (context && context->pickerOpenStates) (*context->pickerOpenStates)[key] = open;
}

void PickerBase::storeInitialValue(const std::string& key, const std::string& value) { initialValues[key] = value; }

std::string PickerBase::getInitialValue(const std::string& key) const {
  const auto entry = initialValues.find(key);
  // A key without a stored value reads the same as one stored empty; hasInitialValue tells them
  // apart.
  return entry == initialValues.end() ? std::string() : entry->second;
}

bool PickerBase::hasInitialValue(const std::string& key) const { return initialValues.contains(key); }

void PickerBase::clearInitialValue(const std::string& key) { initialValues.erase(key); }

void PickerBase::rewriteAttribute(const std::string& name, pugi::xml_node& command,
                                  const pugi::xml_node& schemaAttribute, const std::string& value,
                                  const std::string& type) {
  // The removal has to come before the write, which then puts the empty attribute back. Without
  // source files the removal is skipped and the write still runs.
  if (value.empty() && sourceFiles) sourceFiles->removeAttribute(command, name.c_str());
  setValueAndUpdateLua(type, name, command, value, schemaAttribute, nullptr);
}

void PickerBase::recordRowControl(const std::string& label, bool checked) {
  // An unchecked row still carries the checkable bit, which tells it from a control that has no
  // check state.
  RecordedWidgets::recordLastItem(label.c_str(), ZrvImguiUiTracker::kStatusCheckable |
                                                     (checked ? ZrvImguiUiTracker::kStatusChecked : 0));
}

std::string PickerBase::createBlock(const std::string& commandName, const std::string& blockName,
                                    pugi::xml_node& command) {
  if (!sourceFiles || !context || !context->createBlockCallback) return {};
  // Taken before the callback, since the caller's node handle may no longer be valid after it. The
  // result goes back through the reference parameter, so the caller must test `command` before
  // using it again.
  const ZrvElementRef edited(sourceFiles, command);
  std::string created = context->createBlockCallback(commandName, {{"name", blockName}});
  command = edited.resolve();
  return created;
}

void PickerBase::closePopup(const std::string& name) {
  setPickerOpen(name, false);
  clearInitialValue(name);
  // Acts on the popup being drawn, so closePopup has to be called between that popup's begin and
  // end.
  ImGui::CloseCurrentPopup();
}

void PickerBase::copyShownValue(const std::string& value, char (&buffer)[kRowValueBytes]) {
  std::memset(buffer, 0, kRowValueBytes);
  // A two-byte character on bytes 255 and 256 is left out whole: 254 bytes are copied, and the
  // zeros set above end the text.
  const std::string_view kept = utf8Prefix(value, kRowValueBytes - 1);
  std::memcpy(buffer, kept.data(), kept.size());
}

bool PickerBase::drawValueRow(const std::string& name, const std::string& value, std::size_t shownBytes) {
  std::string shown(utf8Prefix(value, shownBytes - 1));
  // Pads the text to the capacity passed to inputText below; a value of three bytes would
  // otherwise sit in a string shorter than that. shownBytes must be at least 1, as the subtraction
  // above is unsigned.
  shown.resize(shownBytes, '\0');
  ImGui::PushItemWidth(ImGui::CalcItemWidth() - scaledSize(kRowButtonRoom));
  RecordedWidgets::inputText(("##" + name + "_picker_value").c_str(), shown.data(), shownBytes,
                             ImGuiInputTextFlags_ReadOnly);
  ImGui::PopItemWidth();
  ImGui::SameLine();
  return RecordedWidgets::button(("...##" + name).c_str());
}

void PickerBase::forgetClosedPopup(const std::string& name, bool open) {
  // `open` is also false for a popup that was never opened or that a button has already closed;
  // the second test lets those pass untouched.
  if (open || !isPickerOpen(name)) return;
  setPickerOpen(name, false);
  clearInitialValue(name);
}

void PickerBase::applyFooterButton(FooterButton button, const std::string& name, pugi::xml_node& command,
                                   const pugi::xml_node& schemaAttribute, const std::string& type,
                                   const std::function<void(const std::string&)>& reselect) {
  switch (button) {
    case FooterButton::Ok:
      closePopup(name);
      break;
    case FooterButton::Clear:
      // The picker's own selection is told first and the attribute written after it; the popup
      // stays open.
      if (reselect) reselect("");
      rewriteAttribute(name, command, schemaAttribute, "", type);
      break;
    case FooterButton::Cancel: {
      // A copy, taken while the value is still stored: closePopup erases it at the end of this
      // case.
      const std::string initial = getInitialValue(name);
      if (reselect) reselect(initial);
      rewriteAttribute(name, command, schemaAttribute, initial, type);
      closePopup(name);
      break;
    }
    case FooterButton::Add:
    case FooterButton::None:
      break;
  }
}

PickerBase::FooterButton PickerBase::drawAddOkClearCancelRow() {
  const float rowTop = ImGui::GetWindowHeight() - scaledSize(kBottomRowHeight);
  // The cursor only moves down. In a window 500 high at scale 1 the row starts at 470, but a list
  // that ended at 480 pushes it to 480 and is not drawn over.
  if (ImGui::GetCursorPosY() < rowTop) ImGui::SetCursorPosY(rowTop);
  const float width = scaledSize(kBottomButtonWidth);
  const float gap = scaledSize(kBottomButtonGap);
  // At scale 1 the four buttons and three gaps take 350, so in a window 600 wide the row starts at
  // 125.
  ImGui::SetCursorPosX((ImGui::GetWindowWidth() - (4.0f * width + 3.0f * gap)) * 0.5f);
  FooterButton pressed = FooterButton::None;
  const std::pair<const char*, FooterButton> buttons[] = {
      {"Add", FooterButton::Add}, {"Ok", FooterButton::Ok}, {"Clear", FooterButton::Clear},
      {"Cancel", FooterButton::Cancel}};
  for (const auto& [label, button] : buttons) {
    if (button != FooterButton::Add) ImGui::SameLine(0.0f, gap);
    // The loop goes on after a press, so the buttons to the right are still drawn in that frame.
    if (RecordedWidgets::button(label, ImVec2(width, 0.0f))) pressed = button;
  }
  return pressed;
}

void PickerBase::drawPickerBottomButtons(const std::string& name, pugi::xml_node& command,
                                         const pugi::xml_node& schemaAttribute, const std::string& initialValue,
                                         bool showOk, bool showClear, bool showCancel,
                                         const std::function<void()>& extraButtons) {
  const float rowTop = ImGui::GetWindowHeight() - scaledSize(kBottomRowHeight);
  if (ImGui::GetCursorPosY() < rowTop) ImGui::SetCursorPosY(rowTop);
  if (extraButtons) {
    extraButtons();
    // A spacing of -1 means the style's own, and staying on the line keeps the cursor's x at the
    // end of the extra buttons for the centring below.
    ImGui::SameLine(0.0f, -1.0f);
  }
  const float width = scaledSize(kBottomButtonWidth);
  const float gap = scaledSize(kBottomButtonGap);
  const int count = int(showOk) + int(showClear) + int(showCancel);
  // The max keeps the gap from turning negative when no button is shown. Three buttons take 260 at
  // scale 1: in a window 600 wide they start at 170, or at 200 if the extra buttons end there.
  const float rowWidth = static_cast<float>(count) * width + static_cast<float>(std::max(count - 1, 0)) * gap;
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), (ImGui::GetWindowWidth() - rowWidth) * 0.5f));

  bool first = true;
  // A hidden button draws nothing, adds no gap and counts as not pressed; `first` makes the gap
  // depend on what was really drawn.
  const auto button = [&](bool shown, const char* label) {
    if (!shown) return false;
    if (!first) ImGui::SameLine(0.0f, gap);
    first = false;
    return RecordedWidgets::button(label, ImVec2(width, 0.0f));
  };
  if (button(showOk, "Ok")) closePopup(name);
  // No type is passed in this row, so Clear and Cancel write as "string", while applyFooterButton
  // writes with its caller's type.
  if (button(showClear, "Clear")) rewriteAttribute(name, command, schemaAttribute, "");
  if (button(showCancel, "Cancel")) {
    rewriteAttribute(name, command, schemaAttribute, initialValue);
    closePopup(name);
  }
}

ImVec4 PickerBase::noticeColour() { return {1.0f, 0.5f, 0.0f, 1.0f}; }

}  // namespace Zorvane3D
