/*
 * Draws the row of an attribute and the modal popup in which one of its items is chosen. Every
 * frame goes through render, which draws the row and, while the popup is open, both panels and the
 * buttons under them. openPopup has to come before any popup content: it keeps the value to return
 * to, collects the sources and selects the one holding the current value. The left panel sets
 * selectedSourceIndex and the right panel lists that source's items. A click writes to the
 * document at once, so OK has nothing left to write and Cancel writes the kept value back.
 */
#include "editor/attributes/VarPicker.h"

#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/BaseUI.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/TouchScrollHelper.h"
#include "engine/engineui/ZrvImguiUiTracker.h"

#include <imgui.h>

#include <cctype>
#include <cstring>

namespace Zorvane3D {

namespace {

constexpr float kVarRowButtonRoom = 37.0f;
constexpr float kClearButtonWidth = 22.0f;
constexpr float kSearchGap = 5.0f;
constexpr float kVarButtonWidth = 80.0f;
constexpr float kButtonRowSlack = 20.0f;

// ImGui shows only the text before "##" but builds the ID from the whole string, so each attribute
// name has a popup of its own under the same title. OpenPopup and beginPopupModal must both get
// this string.
std::string popupId(const std::string& name) { return "Variable Picker##" + name; }

}  // namespace

bool VarPicker::isOperationNeeded(const std::string& text) {
  // Steps back over trailing white space: "(a + " is judged by its "+" and needs no operator,
  // while "a " is judged by its "a" and needs one.
  std::size_t end = text.size();
  while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  // Blank text ends here, before text[end - 1] would index in front of the string.
  if (end == 0) return false;
  return std::strchr("(*+,-/[", text[end - 1]) == nullptr;
}

std::string VarPicker::appendItem(const std::string& text, const std::string& item) {
  // White space at the end stays in the result: "a" and "b" give "a+b", "a + " and "b" give "a +
  // b", and empty text gives just "b".
  return isOperationNeeded(text) ? text + "+" + item : text + item;
}

void VarPicker::render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
                       const pugi::xml_node& schemaAttribute) {
  // Read once for the whole frame. The popup below gets this same copy, so a value written while
  // drawing shows up as the current one at the next render.
  const std::string currentValue = getAttributeValue(command, name, schemaAttribute);
  // Leaves room for the "..." button on the same line.
  ImGui::PushItemWidth(ImGui::CalcItemWidth() - scaledSize(kVarRowButtonRoom));
  if (plusMode) {
    attributeInputText(name, currentValue, command, schemaAttribute, "pickerPlus", false, "_varpicker_value");
  } else {
    // The fixed buffer serves the display alone; the popup compares and extends currentValue
    // itself, whatever length is shown here.
    char shown[kRowValueBytes];
    copyShownValue(currentValue, shown);
    RecordedWidgets::inputText(("##" + name + "_varpicker_value").c_str(), shown, sizeof shown,
                               ImGuiInputTextFlags_ReadOnly);
    markFault(command, name);
  }
  ImGui::PopItemWidth();
  ImGui::SameLine(0.0f, -1.0f);
  // The popup is opened and begun within this one method, under the same ImGui ID stack; an
  // opening from inside another ID scope would not match the begin below.
  if (RecordedWidgets::button(("...##" + name).c_str())) openPopup(name, command, currentValue);

  setupPickerPopup(name);
  // A local copy that beginPopupModal can clear. Its final state is handed to forgetClosedPopup,
  // which runs in every frame, also when no popup is drawn.
  bool open = isPickerOpen(name);
  if (BaseUI::beginPopupModal(popupId(name).c_str(), &open, getPickerWindowFlags())) {
    // Escape cleared the flag; the content is still drawn this frame.
    if (!open) closePopup(name);
    renderPopupContent(name, command, schemaAttribute, currentValue);
    ImGui::EndPopup();
  }
  forgetClosedPopup(name, open);
}

void VarPicker::openPopup(const std::string& name, pugi::xml_node& command, const std::string& currentValue) {
  // A value already kept for this name is not overwritten. The raw attribute is read, so an absent
  // one is kept as "", which Cancel answers by removing the attribute.
  if (!hasInitialValue(name)) storeInitialValue(name, command.attribute(name.c_str()).value());
  // Must come before selectCurrentValue, which searches these sources. It also resets the selected
  // index to 0, so a value found in no source leaves the first one selected.
  collectSourcesFor(command, name);
  std::memset(itemSearchBuffer, 0, sizeof itemSearchBuffer);
  std::memset(sourceSearchBuffer, 0, sizeof sourceSearchBuffer);
  // A name left from an earlier popup could make a double-click here pass for one whose first
  // click had already written the item.
  lastClickedItem.clear();
  selectCurrentValue(currentValue);
  setPickerOpen(name, true);
  ImGui::OpenPopup(popupId(name).c_str());
}

void VarPicker::renderPopupContent(const std::string& name, pugi::xml_node& command,
                                   const pugi::xml_node& schemaAttribute, const std::string& currentValue) {
  const ImVec2 available = ImGui::GetContentRegionAvail();
  const float height = available.y - scaledSize(kListBottomRoom);
  renderSourcesPanel(available.x / 3.0f, height);
  ImGui::SameLine(0.0f, -1.0f);
  renderItemsPanel(height, currentValue, name, command, schemaAttribute);
  renderBottomButtons(name, command, schemaAttribute);
}

// The buffer must hold kSearchBytes bytes: the pointer carries no size, and both the field and the
// clearing rely on that constant.
void VarPicker::drawSearchRow(const char* fieldId, const char* clearId, char* buffer) {
  const float clearWidth = scaledSize(kClearButtonWidth);
  ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x - clearWidth - scaledSize(kSearchGap));
  inputText(fieldId, buffer, kSearchBytes, nullptr, "Search...", false);
  ImGui::PopItemWidth();
  ImGui::SameLine(0.0f, -1.0f);
  // The panels read the buffer after this row is drawn, so a cleared search shows the full list in
  // the same frame.
  if (RecordedWidgets::button(clearId, ImVec2(clearWidth, 0.0f))) std::memset(buffer, 0, kSearchBytes);
  ImGui::Separator();
}

void VarPicker::renderSourcesPanel(float width, float height) {
  // EndChild has to follow whatever BeginChild returns, so the result is not tested.
  ImGui::BeginChild("##SourcesPanelContainer", ImVec2(width, height));
  drawSearchRow("##SourceSearch", "x##SourceSearchClear", sourceSearchBuffer);
  sourcesScroll.beginScroll("##VarPickerSources", ImVec2(0.0f, height - ImGui::GetCursorPosY()), 0, true, {}, {});
  // A list scrolls once it has been laid out: in the frame it appears it
  // has no height to scroll within yet.
  const std::string filter = toLowerCase(sourceSearchBuffer);
  // A press made while touch is blocked still draws its row but selects nothing.
  const bool blocked = isMobileMode() && TouchScrollHelper::isGlobalTouchBlocked();
  for (std::size_t index = 0; index < dataSources.size(); ++index) {
    const VarPickerDataSource& source = dataSources[index];
    // Skipped rows still count in index, so the selection refers to the unfiltered list and
    // survives a change of the search.
    if (!filter.empty() && toLowerCase(source.name).find(filter) == std::string::npos) continue;
    const bool selected = static_cast<int>(index) == selectedSourceIndex;
    if (selected && scrollSourcesToSelection && !ImGui::IsWindowAppearing()) {
      ImGui::SetScrollHereY(0.5f);
      // Cleared after one use; otherwise the list would jump back to the selected row in every
      // frame.
      scrollSourcesToSelection = false;
    }
    // Two instances of one name are two sources.
    ImGui::PushID(static_cast<int>(index));
    const bool pressed = RecordedWidgets::selectable(source.name.c_str(), selected);
    if (selected) RecordedWidgets::recordLastItem(source.name.c_str(), ZrvImguiUiTracker::kStatusChecked);
    ImGui::PopID();
    // The items panel is drawn after this one and shows the new source in the same frame.
    if (pressed && !blocked) selectedSourceIndex = static_cast<int>(index);
  }
  sourcesScroll.endScroll();
  ImGui::EndChild();
}

void VarPicker::renderItemsPanel(float height, const std::string& currentValue, const std::string& name,
                                 pugi::xml_node& command, const pugi::xml_node& schemaAttribute) {
  ImGui::BeginChild("##ItemsPanelContainer", ImVec2(0.0f, height));
  drawSearchRow("##VarSearch", "x##VarSearchClear", itemSearchBuffer);
  itemsScroll.beginScroll("##VarPickerItems", ImVec2(0.0f, height - ImGui::GetCursorPosY()), 0, true, {}, {});
  const bool blocked = isMobileMode() && TouchScrollHelper::isGlobalTouchBlocked();
  if (ImGui::BeginTable("##VarTable", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders)) {
    ImGui::TableSetupColumn("Var", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableHeadersRow();
    // The index is 0 even when no source was collected, so the range has to be checked before
    // indexing.
    if (selectedSourceIndex >= 0 && selectedSourceIndex < static_cast<int>(dataSources.size())) {
      const std::string filter = toLowerCase(itemSearchBuffer);
      // A choice may close the popup; the list stays valid for this frame.
      const std::vector<VarPickerItem>& items = dataSources[static_cast<std::size_t>(selectedSourceIndex)].items;
      for (std::size_t index = 0; index < items.size(); ++index) {
        const VarPickerItem& item = items[index];
        // The search matches the written value or the shown name, ignoring case.
        if (!filter.empty() && toLowerCase(item.value).find(filter) == std::string::npos &&
            toLowerCase(item.displayName).find(filter) == std::string::npos) {
          continue;
        }
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        // Compares the whole value, so an expression such as "a+b" normally marks no row.
        const bool selected = item.value == currentValue;
        if (selected && scrollItemsToSelection && !ImGui::IsWindowAppearing()) {
          ImGui::SetScrollHereY(0.5f);
          scrollItemsToSelection = false;
        }
        // Items of equal value would otherwise share an ImGui ID.
        ImGui::PushID(static_cast<int>(index));
        const bool pressed = RecordedWidgets::selectable(
            item.value.c_str(), selected, ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowDoubleClick);
        if (selected) RecordedWidgets::recordLastItem(item.value.c_str(), ZrvImguiUiTracker::kStatusChecked);
        ImGui::PopID();
        ImGui::TableSetColumnIndex(1);
        ImGui::Text("%s", item.displayName.c_str());
        if (!pressed || blocked) continue;
        // ImGui reports a double-click as a second press of the item that
        // the first click's release already applied.
        const bool doubleClick = ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
        // With "a" in plus mode, the first click on "b" writes "a+b" and the double-click that
        // follows adds nothing. If the first click landed on another row, the names differ and
        // this item is written before closing. Two slow clicks are two choices and give "a+b+b".
        if (!doubleClick || lastClickedItem != item.value) {
          applyItem(item, currentValue, name, command, schemaAttribute);
        }
        lastClickedItem = doubleClick ? std::string() : item.value;
        if (doubleClick) closePopup(name);
      }
    }
    ImGui::EndTable();
  }
  itemsScroll.endScroll();
  ImGui::EndChild();
}

void VarPicker::applyItem(const VarPickerItem& item, const std::string& currentValue, const std::string& name,
                          pugi::xml_node& command, const pugi::xml_node& schemaAttribute) {
  if (plusMode) {
    setValueAndUpdateLua("pickerPlus", name, command, appendItem(currentValue, item.value), schemaAttribute, nullptr);
    return;
  }
  writePickedValue("picker", name, command, item.value);
}

void VarPicker::removeValue(const std::string& name, pugi::xml_node& command) {
  writePickedValue("picker", name, command, "");
}

void VarPicker::renderBottomButtons(const std::string& name, pugi::xml_node& command,
                                    const pugi::xml_node& schemaAttribute) {
  ImGui::Separator();
  const float width = scaledSize(kVarButtonWidth);
  // Centres the buttons: with sizes unscaled and 500 available, the row takes 3 * 80 + 20 = 260
  // and starts 120 further right.
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() +
                       (ImGui::GetContentRegionAvail().x - (3.0f * width + scaledSize(kButtonRowSlack))) * 0.5f);
  if (RecordedWidgets::button("OK", ImVec2(width, 0.0f))) closePopup(name);
  ImGui::SameLine(0.0f, -1.0f);
  if (RecordedWidgets::button("Clear", ImVec2(width, 0.0f))) {
    removeValue(name, command);
    closePopup(name);
  }
  ImGui::SameLine(0.0f, -1.0f);
  if (RecordedWidgets::button("Cancel", ImVec2(width, 0.0f))) {
    // One write undoes all the clicks made since opening, because the value kept by openPopup does
    // not change with them.
    const std::string initial = getInitialValue(name);
    // An attribute absent or empty at opening goes again, and the running
    // object must not keep a value the document no longer has.
    if (initial.empty()) {
      removeValue(name, command);
    } else {
      setValueAndUpdateLua("picker", name, command, initial, schemaAttribute, nullptr);
    }
    closePopup(name);
  }
}

void VarPicker::selectCurrentValue(const std::string& currentValue) {
  // Drops requests an earlier opening left unserved, for instance because a search hid the
  // selected row.
  scrollSourcesToSelection = false;
  scrollItemsToSelection = false;
  if (currentValue.empty() || dataSources.empty()) return;
  const std::size_t dot = currentValue.find('.');
  // "model3.x" gives the key "model3". A bare "x" gives an empty key, which equals the prefix of
  // the sources with bare names.
  const std::string key = dot == std::string::npos ? std::string() : currentValue.substr(0, dot);
  const auto holds = [&](const VarPickerDataSource& source) {
    for (const VarPickerItem& item : source.items) {
      if (item.value == currentValue) return true;
    }
    return false;
  };
  // The second pass finds values whose first dot is not the end of the prefix: an object named
  // "a.b" has the item "a.b.x", whose key "a" differs from the prefix "a.b".
  for (const bool byPrefix : {true, false}) {
    for (std::size_t index = 0; index < dataSources.size(); ++index) {
      const VarPickerDataSource& source = dataSources[index];
      if (byPrefix && source.prefix != key) continue;
      if (!holds(source)) continue;
      selectedSourceIndex = static_cast<int>(index);
      scrollSourcesToSelection = true;
      scrollItemsToSelection = true;
      return;
    }
  }
}

}  // namespace Zorvane3D
