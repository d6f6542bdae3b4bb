/*
 * Draws the value row of a fog attribute and, once the row is clicked, a modal popup with a
 * searchable table of the document's fog names. The names are copied into availableFogs on that
 * click and again after Add, so the table shows a snapshot and not the live document. A pressed
 * row and Add write the value at once through setValueAndUpdateLua, while the remaining footer
 * buttons go to applyFooterButton. The value stored on opening has to be in place before the first
 * such write.
 */
#include "editor/attributes/FogPicker.h"

#include "editor/attributes/AttributeContext.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/BaseUI.h"
#include "engine/engineui/RecordedWidgets.h"

#include <imgui.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstring>

namespace Zorvane3D {

namespace {

constexpr const char* kFogType = "fogPicker";

}  // namespace

// Clearing comes first, so without a context, engine or document the list ends up empty and the
// popup shows its notice.
void FogPicker::collectAvailableFogs() {
  availableFogs.clear();
  pugi::xml_document* document = context && context->engine ? context->engine->getSourceXml() : nullptr;
  if (!document) return;
  for (const pugi::xpath_node& match : document->select_nodes("//Fog")) {
    const char* fogName = match.node().attribute("name").value();
    if (*fogName != '\0') availableFogs.emplace_back(fogName);
  }
  std::sort(availableFogs.begin(), availableFogs.end());
}

void FogPicker::render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
                       const pugi::xml_node& schemaAttribute) {
  std::string current = getAttributeValue(command, name, schemaAttribute);
  if (drawValueRow(name, current)) {
    // A value already held is not overwritten, so it stays the one from the start of the opening.
    // A missing attribute is stored as empty text.
    if (!hasInitialValue(name)) storeInitialValue(name, attr.value());
    collectAvailableFogs();
    std::memset(searchBuffer, 0, sizeof searchBuffer);
    setPickerOpen(name, true);
    ImGui::OpenPopup(name.c_str());
  }

  setupPickerPopup(name);
  bool open = isPickerOpen(name);
  if (BaseUI::beginPopupModal(name.c_str(), &open, ImGuiWindowFlags_NoScrollbar)) {
    if (!open) closePopup(name);
    drawSearchBar("##FogSearch", searchBuffer, sizeof searchBuffer, "Search fogs...");
    const std::string filter = toLowerCase(searchBuffer);
    ImGui::BeginChild("##FogList", ImVec2(0.0f, ImGui::GetContentRegionAvail().y - scaledSize(kListBottomRoom)), true);
    if (ImGui::BeginTable("FogPickerTable", 2,
                          ImGuiTableFlags_Resizable | ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders)) {
      ImGui::TableSetupColumn("Select", ImGuiTableColumnFlags_WidthFixed, scaledSize(kSelectColumnWidth));
      ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_WidthStretch);
      ImGui::TableHeadersRow();
      for (std::size_t index = 0; index < availableFogs.size(); ++index) {
        const std::string& fog = availableFogs[index];
        if (!filter.empty() && toLowerCase(fog).find(filter) == std::string::npos) continue;
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        const bool chosen = fog == current;
        // Fogs of one name are rows of their own.
        ImGui::PushID(static_cast<int>(index));
        // Two fogs called "a" produce the same label; the pushed index keeps their widget ids
        // apart.
        const bool pressed = RecordedWidgets::radioButton(("##fogradio_" + fog).c_str(), chosen);
        recordRowControl(fog, chosen);
        ImGui::PopID();
        if (pressed) {
          // Rows further down in this frame already compare with the new name; those above follow
          // in the next one.
          current = fog;
          setValueAndUpdateLua(kFogType, name, command, fog, schemaAttribute, nullptr);
        }
        ImGui::TableSetColumnIndex(1);
        ImGui::Text("%s", fog.c_str());
      }
      ImGui::EndTable();
    }
    if (availableFogs.empty()) {
      ImGui::TextColored(noticeColour(), "No Fog blocks found in scene.");
      ImGui::TextWrapped("Add a Fog block to your scene first.");
    }
    ImGui::EndChild();

    const FooterButton footer = drawAddOkClearCancelRow();
    switch (footer) {
      case FooterButton::Add: {
        if (!sourceFiles) break;
        const std::string fogName = sourceFiles->getNextAutoName("Fog");
        // An empty id means no block was made, so neither the value nor the list is touched.
        if (createBlock("Fog", fogName, command).empty()) break;
        if (command) setValueAndUpdateLua(kFogType, name, command, fogName, schemaAttribute, nullptr);
        collectAvailableFogs();
        break;
      }
      default:
        applyFooterButton(footer, name, command, schemaAttribute, kFogType);
        break;
    }
    ImGui::EndPopup();
  }
  // Stands outside the popup block, so it also runs in frames where the popup isn't drawn.
  forgetClosedPopup(name, open);
}

}  // namespace Zorvane3D
