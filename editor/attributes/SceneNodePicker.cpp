/*
 * Draws a value row and a modal popup of names to choose from. Opening the popup fills the list
 * through the virtual collectNames, empties the search and marks the picker open; the frames after
 * that only filter and draw this stored list. A chosen entry, or a block created with Add, is
 * written through setValueAndUpdateLua and closes the popup. List and search text belong to the
 * object and not to an attribute, so two popups of one picker cannot be open together.
 */
#include "editor/attributes/SceneNodePicker.h"

#include "editor/attributes/AttributeContext.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/BaseUI.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/ZrvImguiUiTracker.h"

#include <imgui.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace Zorvane3D {

namespace {

constexpr float kAddButtonWidth = 80.0f;
const ImVec4 kNoItemsColour(1.0f, 0.5f, 0.0f, 1.0f);

}  // namespace

// An empty `addCommand` leaves out the Add button. An empty query suits subclasses that override
// collectNames, the one place where it is used.
SceneNodePicker::SceneNodePicker(std::string xpathQuery, std::string searchHint, std::string addCommand,
                                 std::string addNamePrefix)
    : xpathQuery(std::move(xpathQuery)),
      searchHint(std::move(searchHint)),
      addCommand(std::move(addCommand)),
      addNamePrefix(std::move(addNamePrefix)) {}

pugi::xml_document* SceneNodePicker::sourceDocument() const {
  return context && context->engine ? context->engine->getSourceXml() : nullptr;
}

// In XPath a query starting with "//" searches the whole document whatever `from` is; to stay
// below `from` it must start with ".//".
std::vector<std::string> SceneNodePicker::namesOf(const pugi::xml_node& from, const char* query) {
  std::vector<std::string> found;
  for (const pugi::xpath_node& match : from.select_nodes(query)) {
    const char* value = match.node().attribute("name").value();
    if (*value != '\0') found.emplace_back(value);
  }
  return found;
}

std::vector<std::string> SceneNodePicker::collectNames(pugi::xml_node&, const pugi::xml_node&) {
  pugi::xml_document* document = sourceDocument();
  if (!document) return {};
  std::vector<std::string> found = namesOf(*document, xpathQuery.c_str());
  std::sort(found.begin(), found.end());
  return found;
}

void SceneNodePicker::render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
                             const pugi::xml_node& schemaAttribute) {
  const std::string current = getAttributeValue(command, name, schemaAttribute);
  if (drawValueRow(name, current)) {
    // An absent attribute reads as "", so Cancel then has an empty value to go back to.
    if (!hasInitialValue(name)) storeInitialValue(name, attr.value());
    names = collectNames(command, schemaAttribute);
    std::memset(searchBuffer, 0, sizeof searchBuffer);
    setPickerOpen(name, true);
    ImGui::OpenPopup(name.c_str());
  }

  setupPickerPopup(name);
  bool open = isPickerOpen(name);
  if (BaseUI::beginPopupModal(name.c_str(), &open, getPickerWindowFlags())) {
    // The modal's own close control clears `open`. The contents are still drawn for this frame, as
    // EndPopup must follow a successful begin.
    if (!open) closePopup(name);
    drawSearchBar(("##" + name + "Search").c_str(), searchBuffer, sizeof searchBuffer, searchHint.c_str());
    const std::string filter = toLowerCase(searchBuffer);
    ImGui::BeginChild("##SceneNodeList", ImVec2(0.0f, ImGui::GetContentRegionAvail().y - scaledSize(kListBottomRoom)),
                      true);
    for (std::size_t index = 0; index < names.size(); ++index) {
      const std::string& entry = names[index];
      // Both sides are lower-cased, so "JUM" finds "onJump"; an empty search keeps every entry.
      if (!filter.empty() && toLowerCase(entry).find(filter) == std::string::npos) continue;
      const bool selected = entry == current;
      // Entries of one name (two functions called alike) are two items.
      ImGui::PushID(static_cast<int>(index));
      const bool clicked = RecordedWidgets::selectable(entry.c_str(), selected);
      ImGui::PopID();
      // Outside agents see which entry is the current one.
      if (selected) RecordedWidgets::recordLastItem(entry.c_str(), ZrvImguiUiTracker::kStatusChecked);
      if (clicked) {
        setValueAndUpdateLua("picker", name, command, entry, schemaAttribute, nullptr);
        closePopup(name);
      }
      if (selected) ImGui::SetItemDefaultFocus();
    }
    if (names.empty()) ImGui::TextColored(kNoItemsColour, "No items found in scene.");
    ImGui::EndChild();
    // Stays empty without an add command or a shell callback, and the bottom row then gets no Add
    // to draw.
    std::function<void()> addButton;
    if (!addCommand.empty() && context && context->createBlockCallback) {
      addButton = [&] { drawAddButton(name, command, schemaAttribute); };
    }
    // No Ok button is asked for, because a click on an entry already writes and closes.
    drawPickerBottomButtons(name, command, schemaAttribute, getInitialValue(name), false, true, true, addButton);
    ImGui::EndPopup();
  }
  forgetClosedPopup(name, open);
}

void SceneNodePicker::drawAddButton(const std::string& name, pugi::xml_node& command,
                                    const pugi::xml_node& schemaAttribute) {
  if (!RecordedWidgets::button("Add", ImVec2(scaledSize(kAddButtonWidth), 0.0f))) return;
  if (!sourceFiles) return;
  const std::string autoName = sourceFiles->getNextAutoName(addNamePrefix);
  // The block must exist before its name is written: if creation fails, the attribute would
  // otherwise name an element that is not there.
  if (createBlock(addCommand, autoName, command).empty()) return;
  if (command) setValueAndUpdateLua("picker", name, command, autoName, schemaAttribute, nullptr);
  closePopup(name);
}

}  // namespace Zorvane3D
