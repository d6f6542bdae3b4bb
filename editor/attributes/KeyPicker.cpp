/*
 * Draws one row for a key attribute and, while that attribute's popup is open, the popup itself,
 * all from one call per frame. Pressing the row's button stores the value to go back to and opens
 * the popup in the same frame. A choice, "Clear" and "Cancel" each write first and then close the
 * popup.
 */
#include "editor/attributes/KeyPicker.h"

#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/BaseUI.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/ZrvImguiUiTracker.h"
#include "engine/input/ZrvKeyboard.h"

#include <imgui.h>
#include <pugixml.hpp>

namespace Zorvane3D {

namespace {

constexpr float kButtonWidth = 80.0f;
constexpr float kButtonGap = 10.0f;

}  // namespace

void KeyPicker::removeKey(const std::string& name, pugi::xml_node& command) {
  // The empty text stands for removal here; "Clear" and a "Cancel" with nothing to restore both
  // end in this call.
  writePickedValue("picker", name, command, "");
}

void KeyPicker::render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
                       const pugi::xml_node& schemaAttribute) {
  const std::string value = getAttributeValue(command, name, schemaAttribute);
  if (drawValueRow(name, value)) {
    // Cancel gives back what the document held, not the default shown.
    if (!hasInitialValue(name)) storeInitialValue(name, attr.value());
    setPickerOpen(name, true);
    ImGui::OpenPopup(name.c_str());
  }

  setupPickerPopup(name);
  bool open = isPickerOpen(name);
  if (BaseUI::beginPopupModal(name.c_str(), &open, ImGuiWindowFlags_NoScrollbar)) {
    if (!open) closePopup(name);
    drawSearchBar("##KeySearch", searchBuffer, sizeof searchBuffer, "Search keys...");
    const std::string filter = toLowerCase(searchBuffer);
    // The list takes the height left over after the separator and the button row below it.
    ImGui::BeginChild("##KeyList", ImVec2(0.0f, ImGui::GetContentRegionAvail().y - scaledSize(kListBottomRoom)), true);
    for (const std::string& key : ZrvKeyboard::getAvailableKeyNames()) {
      // Both sides are lowercased, so "a" keeps "Space" and "CapsLock" alike; an empty filter
      // keeps every key.
      if (!filter.empty() && toLowerCase(key).find(filter) == std::string::npos) continue;
      const bool selected = key == value;
      const bool clicked = RecordedWidgets::selectable(key.c_str(), selected);
      // Outside agents see which key is the current one.
      if (selected) RecordedWidgets::recordLastItem(key.c_str(), ZrvImguiUiTracker::kStatusChecked);
      if (clicked) {
        writePickedValue("picker", name, command, key);
        closePopup(name);
      }
      if (selected) ImGui::SetItemDefaultFocus();
    }
    ImGui::EndChild();
    ImGui::Separator();

    const float width = scaledSize(kButtonWidth);
    const float gap = scaledSize(kButtonGap);
    // Centres the two buttons by skipping half the spare width: at scale 1 they take 2 * 80 + 10 =
    // 170, so 400 available moves the cursor by 115.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (ImGui::GetContentRegionAvail().x - (2 * width + gap)) * 0.5f);
    if (RecordedWidgets::button("Clear", ImVec2(width, 0.0f))) {
      removeKey(name, command);
      closePopup(name);
    }
    ImGui::SameLine();
    if (RecordedWidgets::button("Cancel", ImVec2(width, 0.0f))) {
      const std::string initial = getInitialValue(name);
      // As "Clear" does: the running object must not keep a key that the
      // document no longer has.
      if (initial.empty()) {
        removeKey(name, command);
      } else {
        setValueAndUpdateLua("picker", name, command, initial, schemaAttribute, nullptr);
      }
      closePopup(name);
    }
    ImGui::EndPopup();
  }
  // Stands outside the popup block, so it also runs in frames where the popup is not drawn.
  forgetClosedPopup(name, open);
}

}  // namespace Zorvane3D
