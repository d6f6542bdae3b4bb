/*
 * Draws the value row and popup for attributes that name Shader blocks. `render` runs every frame;
 * a click on the row copies the value into `selectedShaders` and the document's shaders into
 * `availableShaders`, and the popup then works on these copies. Check boxes, arrows and "Add"
 * change the selection first and then write it out as text, while the other footer buttons go
 * through the base class, which hands the new value back to be parsed. Both lists belong to the
 * picker and not to an attribute, so they describe the popup opened last.
 */
#include "editor/attributes/ShaderPicker.h"

#include "editor/attributes/AttributeContext.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/BaseUI.h"
#include "engine/engineui/RecordedWidgets.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <imgui.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <utility>

namespace Zorvane3D {

namespace {

constexpr const char* kShaderType = "picker";
// The exact attribute name that switches `render` to several shaders, the "Order" column and the
// material-only list.
constexpr const char* kMultiName = "shaderPicker";
constexpr float kTargetColumnWidth = 120.0f;
constexpr float kOrderColumnWidth = 70.0f;
const ImVec4 kScreenColour(0.2f, 0.8f, 1.0f, 1.0f);
const ImVec4 kMaterialColour(0.8f, 0.4f, 1.0f, 1.0f);

}  // namespace

// Refilling frees the entries that pointers from `orderedForDisplay` refer to, so this must not
// run while such rows are in use. Without a document the list is left empty, not stale.
void ShaderPicker::collectAvailableShaders(bool materialOnly) {
  availableShaders.clear();
  pugi::xml_document* document = context && context->engine ? context->engine->getSourceXml() : nullptr;
  if (!document) return;
  for (const pugi::xpath_node& match : document->select_nodes("//Shader")) {
    const pugi::xml_node shader = match.node();
    const char* shaderName = shader.attribute("name").value();
    if (*shaderName == '\0') continue;
    std::string target = shader.attribute("target").value();
    // Filled in before the filter below, so a shader without a target passes as a material shader.
    if (target.empty()) target = "Material";
    if (!materialOnly || target == "Material") availableShaders.push_back({shaderName, std::move(target)});
  }
  // Stable, so shaders of one name keep their document order. The comparison is by bytes: "Zoom"
  // comes before "blur".
  std::stable_sort(availableShaders.begin(), availableShaders.end(),
                   [](const ShaderInfo& a, const ShaderInfo& b) { return a.name < b.name; });
}

std::vector<std::string> ShaderPicker::parseSelectedShaders(const std::string& value) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (std::string& piece : Zorvane3DUtils::splitStringTrimmed(value, ',')) {
    // The set stores its own copy, so the piece can be moved into the result afterwards. "Glow,
    // Blur, Glow" gives Glow, Blur.
    if (seen.insert(piece).second) names.push_back(std::move(piece));
  }
  return names;
}

// The inverse of `parseSelectedShaders`: Glow and Blur give "Glow, Blur", which parses back to the
// same list because the space is trimmed. An empty selection gives an empty text.
std::string ShaderPicker::selectedShadersToString() const {
  std::string joined;
  for (const std::string& shader : selectedShaders) {
    if (!joined.empty()) joined += ", ";
    joined += shader;
  }
  return joined;
}

bool ShaderPicker::isShaderSelected(const std::string& shaderName) const {
  return std::find(selectedShaders.begin(), selectedShaders.end(), shaderName) != selectedShaders.end();
}

// The pointers lead into `availableShaders` and last until it is refilled. With A, B, C available
// and C, X, A selected, the rows are C, A, B: X has no entry and so no row, but stays selected.
std::vector<const ShaderPicker::ShaderInfo*> ShaderPicker::orderedForDisplay(bool selectedFirst) const {
  std::vector<const ShaderInfo*> rows;
  rows.reserve(availableShaders.size());
  if (selectedFirst) {
    for (const std::string& selected : selectedShaders) {
      const auto entry = std::find_if(availableShaders.begin(), availableShaders.end(),
                                      [&](const ShaderInfo& shader) { return shader.name == selected; });
      if (entry != availableShaders.end()) rows.push_back(&*entry);
    }
  }
  for (const ShaderInfo& shader : availableShaders) {
    // Leaves out every entry of a selected name, so a second shader of that name has no row while
    // the name is selected.
    if (!selectedFirst || !isShaderSelected(shader.name)) rows.push_back(&shader);
  }
  return rows;
}

void ShaderPicker::writeSelection(const std::string& name, pugi::xml_node& command,
                                  const pugi::xml_node& schemaAttribute, const std::string& value) {
  setValueAndUpdateLua(kShaderType, name, command, value, schemaAttribute, nullptr);
}

void ShaderPicker::drawRowOrderControls(const std::string& shaderName, const std::string& attributeName,
                                        pugi::xml_node& command, const pugi::xml_node& schemaAttribute) {
  const auto found = std::find(selectedShaders.begin(), selectedShaders.end(), shaderName);
  // Shaders that are not selected have no place in the order and get no arrows.
  if (found == selectedShaders.end()) return;
  // The position counts selected names that have no row too, so a move can swap a shader with a
  // name that is not on screen.
  const std::size_t at = static_cast<std::size_t>(found - selectedShaders.begin());
  const std::size_t count = selectedShaders.size();
  ImGui::PushID(shaderName.c_str());
  // Outside agents find an arrow as "Move <name> up" or "... down".
  const auto arrow = [&](const char* id, ImGuiDir direction, bool enabled) {
    ImGui::BeginDisabled(!enabled);
    const bool pressed = ImGui::ArrowButton(id, direction);
    const char* way = direction == ImGuiDir_Up ? " up" : " down";
    // Must directly follow the button, since it records whichever item was drawn last.
    RecordedWidgets::recordLastItem(("Move " + shaderName + way).c_str(), 0);
    ImGui::EndDisabled();
    return pressed && enabled;
  };
  // The first shader cannot go up and the last cannot go down, which keeps both swaps inside the
  // list.
  if (arrow("##up", ImGuiDir_Up, at > 0)) {
    std::swap(selectedShaders[at], selectedShaders[at - 1]);
    writeSelection(attributeName, command, schemaAttribute, selectedShadersToString());
  }
  ImGui::SameLine();
  if (arrow("##down", ImGuiDir_Down, at + 1 < count)) {
    std::swap(selectedShaders[at], selectedShaders[at + 1]);
    writeSelection(attributeName, command, schemaAttribute, selectedShadersToString());
  }
  ImGui::PopID();
}

void ShaderPicker::render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
                          const pugi::xml_node& schemaAttribute) {
  const bool multi = name == kMultiName;
  const std::string current = getAttributeValue(command, name, schemaAttribute);
  if (drawValueRow(name, current, kListRowValueBytes)) {
    // Keeps the attribute's own text, empty if it is missing, for "Cancel" to restore. The check
    // stops a second click from replacing it with a value already changed in the popup.
    if (!hasInitialValue(name)) storeInitialValue(name, attr.value());
    selectedShaders = parseSelectedShaders(current);
    collectAvailableShaders(multi);
    std::memset(searchBuffer, 0, sizeof searchBuffer);
    setPickerOpen(name, true);
    ImGui::OpenPopup(name.c_str());
  }

  setupPickerPopup(name);
  bool open = isPickerOpen(name);
  if (BaseUI::beginPopupModal(name.c_str(), &open, getPickerWindowFlags())) {
    if (!open) closePopup(name);
    drawSearchBar("##ShaderSearch", searchBuffer, sizeof searchBuffer, "Search shaders...");
    const std::string filter = toLowerCase(searchBuffer);
    ImGui::BeginChild("##ShaderList", ImVec2(0.0f, ImGui::GetContentRegionAvail().y - scaledSize(kListBottomRoom)),
                      true);
    // The column count must agree with the columns set up below, where "Order" is added only for
    // several shaders.
    if (ImGui::BeginTable("ShaderPickerTable", multi ? 4 : 3,
                          ImGuiTableFlags_Resizable | ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders)) {
      ImGui::TableSetupColumn("Select", ImGuiTableColumnFlags_WidthFixed, scaledSize(kSelectColumnWidth));
      ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_WidthStretch);
      ImGui::TableSetupColumn("Target", ImGuiTableColumnFlags_WidthFixed, scaledSize(kTargetColumnWidth));
      if (multi) ImGui::TableSetupColumn("Order", ImGuiTableColumnFlags_WidthFixed, scaledSize(kOrderColumnWidth));
      ImGui::TableHeadersRow();
      // Rows are drawn from the list as it was when the frame began; a
      // change reorders them from the next frame on.
      const std::vector<const ShaderInfo*> rows = orderedForDisplay(multi);
      // The pointers in `rows` hold through the loop because a click changes `selectedShaders`
      // alone; `availableShaders` is refilled only by "Add", after the table has ended. The index
      // also counts rows hidden by the search, so typing does not change the IDs of those that
      // remain.
      for (std::size_t index = 0; index < rows.size(); ++index) {
        const ShaderInfo& shader = *rows[index];
        if (!filter.empty() && toLowerCase(shader.name).find(filter) == std::string::npos) continue;
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        // Shaders of one name are rows of their own.
        ImGui::PushID(static_cast<int>(index));
        bool checked = isShaderSelected(shader.name);
        const bool changed = RecordedWidgets::checkbox(("##check_" + shader.name).c_str(), &checked);
        recordRowControl(shader.name, checked);
        ImGui::PopID();
        if (changed) {
          if (multi) {
            if (checked) {
              // A newly checked shader goes to the end of the order.
              selectedShaders.push_back(shader.name);
            } else {
              std::erase(selectedShaders, shader.name);
            }
            writeSelection(name, command, schemaAttribute, selectedShadersToString());
          } else {
            // Emptied first, so checking one shader replaces the previous one and unchecking it
            // writes an empty value.
            selectedShaders.clear();
            if (checked) selectedShaders.push_back(shader.name);
            writeSelection(name, command, schemaAttribute, checked ? shader.name : "");
          }
        }
        ImGui::TableSetColumnIndex(1);
        ImGui::TextUnformatted(shader.name.c_str());
        ImGui::TableSetColumnIndex(2);
        ImGui::TextColored(shader.target == "Screen" ? kScreenColour : kMaterialColour, "%s", shader.target.c_str());
        if (multi) {
          ImGui::TableSetColumnIndex(3);
          ImGui::PushID(static_cast<int>(index));
          drawRowOrderControls(shader.name, name, command, schemaAttribute);
          ImGui::PopID();
        }
      }
      ImGui::EndTable();
    }
    // Tests the full list and not the filtered rows, so a search without a match shows an empty
    // table and no notice.
    if (availableShaders.empty()) {
      ImGui::TextColored(noticeColour(), "No shaders found in scene.");
      ImGui::TextWrapped("Add a Shader block from the Shader category to your scene.");
    }
    ImGui::EndChild();

    const FooterButton footer = drawAddOkClearCancelRow();
    switch (footer) {
      case FooterButton::Add: {
        if (!sourceFiles) break;
        const std::string shaderName = sourceFiles->getNextAutoName("Shader");
        // An empty result means that no block was made; the selection and the value then stay as
        // they were.
        if (createBlock("Shader", shaderName, command).empty()) break;
        if (!multi) selectedShaders.clear();
        if (!isShaderSelected(shaderName)) selectedShaders.push_back(shaderName);
        if (command) writeSelection(name, command, schemaAttribute, selectedShadersToString());
        // Scans the document again so that the new shader can have its row in the next frame.
        collectAvailableShaders(multi);
        break;
      }
      default:
        // The callback parses the value the button leaves behind, so the check boxes follow it.
        applyFooterButton(footer, name, command, schemaAttribute, kShaderType,
                          [this](const std::string& value) { selectedShaders = parseSelectedShaders(value); });
        break;
    }
    ImGui::EndPopup();
  }
  forgetClosedPopup(name, open);
}

}  // namespace Zorvane3D
