/*
 * Draws the row for a light list and a popup in which lights are ticked by name. Opening the popup
 * parses the shown value into a set of names and takes a snapshot of the document's lights; from
 * then on the ticks come from that set, not from the attribute. Each tick changes the set and
 * writes the whole list back as one text. The set, the snapshot and the search text are members,
 * so they belong to the popup opened last and are refilled at each opening.
 */
#include "editor/attributes/LightPicker.h"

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

namespace Zorvane3D {

namespace {

constexpr const char* kLightType = "picker";
constexpr float kTypeColumnWidth = 120.0f;
const ImVec4 kPointLightColour(1.0f, 0.8f, 0.2f, 1.0f);
const ImVec4 kDirectionalLightColour(0.2f, 0.8f, 1.0f, 1.0f);
const ImVec4 kOtherLightColour(0.8f, 0.4f, 1.0f, 1.0f);

}  // namespace

void LightPicker::collectAvailableLights() {
  // Cleared before the document is looked up, so without one the list ends up empty, not stale.
  availableLights.clear();
  pugi::xml_document* document = context && context->engine ? context->engine->getSourceXml() : nullptr;
  if (!document) return;
  // The queries search at any depth, one element type after another.
  for (const char* query : {"//PointLight", "//DirectionalLight", "//SpotLight"}) {
    for (const pugi::xpath_node& match : document->select_nodes(query)) {
      const pugi::xml_node light = match.node();
      const char* lightName = light.attribute("name").value();
      // Unnamed lights are left out because the value can refer to a light only by its name. Both
      // texts are copied, so the entries do not depend on the nodes.
      if (*lightName != '\0') availableLights.push_back({lightName, light.name()});
    }
  }
  // Compares bytes, so "Zed" comes before "amber". Being stable, it keeps lights of one name in
  // query order: point, directional, then spot.
  std::stable_sort(availableLights.begin(), availableLights.end(),
                   [](const LightInfo& a, const LightInfo& b) { return a.name < b.name; });
}

// The set drops repeats and sorts: "b, a,,b" gives {a, b}, which selectedLightsToString turns into
// "a, b". The document's own spelling changes only with the next write.
std::set<std::string> LightPicker::parseSelectedLights(const std::string& value) {
  const std::vector<std::string> names = Zorvane3DUtils::splitStringTrimmed(value, ',');
  return {names.begin(), names.end()};
}

std::string LightPicker::selectedLightsToString() const {
  std::string joined;
  for (const std::string& light : selectedLights) {
    if (!joined.empty()) joined += ", ";
    joined += light;
  }
  return joined;
}

void LightPicker::writeSelection(const std::string& name, pugi::xml_node& command,
                                 const pugi::xml_node& schemaAttribute) {
  setValueAndUpdateLua(kLightType, name, command, selectedLightsToString(), schemaAttribute, nullptr);
}

void LightPicker::render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
                         const pugi::xml_node& schemaAttribute) {
  const std::string current = getAttributeValue(command, name, schemaAttribute);
  if (drawValueRow(name, current, kListRowValueBytes)) {
    if (!hasInitialValue(name)) storeInitialValue(name, attr.value());
    // Taken from the shown value, schema default included: with a default of "Sun", ticking "Lamp"
    // writes "Lamp, Sun".
    selectedLights = parseSelectedLights(current);
    collectAvailableLights();
    // Each opening starts with an empty search, unlike the key picker's.
    std::memset(searchBuffer, 0, sizeof searchBuffer);
    setPickerOpen(name, true);
    ImGui::OpenPopup(name.c_str());
  }

  setupPickerPopup(name);
  bool open = isPickerOpen(name);
  // Not the base's flags: this popup may be moved on a touch platform too.
  if (BaseUI::beginPopupModal(name.c_str(), &open, ImGuiWindowFlags_NoScrollbar)) {
    if (!open) closePopup(name);
    drawSearchBar("##LightSearch", searchBuffer, sizeof searchBuffer, "Search lights...");
    const std::string filter = toLowerCase(searchBuffer);
    ImGui::BeginChild("##LightList", ImVec2(0.0f, ImGui::GetContentRegionAvail().y - scaledSize(kListBottomRoom)),
                      true);
    if (ImGui::BeginTable("LightPickerTable", 3,
                          ImGuiTableFlags_Resizable | ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders)) {
      ImGui::TableSetupColumn("Select", ImGuiTableColumnFlags_WidthFixed, scaledSize(kSelectColumnWidth));
      ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_WidthStretch);
      ImGui::TableSetupColumn("Type", ImGuiTableColumnFlags_WidthFixed, scaledSize(kTypeColumnWidth));
      ImGui::TableHeadersRow();
      for (std::size_t index = 0; index < availableLights.size(); ++index) {
        // A reference into the vector, so the list must not be refilled inside this loop; "Add"
        // does so after it.
        const LightInfo& light = availableLights[index];
        if (!filter.empty() && toLowerCase(light.name).find(filter) == std::string::npos) continue;
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        // Lights of one name are rows of their own.
        ImGui::PushID(static_cast<int>(index));
        // Looked up by name, so two lights sharing a name share one tick: changing either changes
        // both.
        bool ticked = selectedLights.contains(light.name);
        const bool changed = RecordedWidgets::checkbox(("##check_" + light.name).c_str(), &ticked);
        recordRowControl(light.name, ticked);
        ImGui::PopID();
        if (changed) {
          if (ticked) {
            selectedLights.insert(light.name);
          } else {
            selectedLights.erase(light.name);
          }
          writeSelection(name, command, schemaAttribute);
        }
        ImGui::TableSetColumnIndex(1);
        ImGui::TextUnformatted(light.name.c_str());
        ImGui::TableSetColumnIndex(2);
        // Spot lights have no case of their own and take the last colour.
        const ImVec4& colour = light.type == "PointLight"         ? kPointLightColour
                               : light.type == "DirectionalLight" ? kDirectionalLightColour
                                                                  : kOtherLightColour;
        ImGui::TextColored(colour, "%s", light.type.c_str());
      }
      ImGui::EndTable();
    }
    // Tests the unfiltered list: a search that matches nothing leaves the table empty without this
    // notice.
    if (availableLights.empty()) {
      ImGui::TextColored(noticeColour(), "No lights found in scene.");
      ImGui::TextWrapped("Add PointLight, DirectionalLight, or SpotLight blocks to your scene.");
    }
    ImGui::EndChild();

    const FooterButton footer = drawAddOkClearCancelRow();
    switch (footer) {
      case FooterButton::Add: {
        if (!sourceFiles) break;
        const std::string lightName = sourceFiles->getNextAutoName("Light");
        // An empty result means no block was made, so nothing is ticked or written for it.
        if (createBlock("DirectionalLight", lightName, command).empty()) break;
        selectedLights.insert(lightName);
        // An empty handle has no element to write to; the name then stays ticked in the set only.
        if (command) writeSelection(name, command, schemaAttribute);
        // The list is a snapshot, so the new light gets its row only through this refill.
        collectAvailableLights();
        break;
      }
      default:
        applyFooterButton(footer, name, command, schemaAttribute, kLightType,
                          [this](const std::string& value) { selectedLights = parseSelectedLights(value); });
        break;
    }
    ImGui::EndPopup();
  }
  forgetClosedPopup(name, open);
}

}  // namespace Zorvane3D
