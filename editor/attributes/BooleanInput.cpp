#include "editor/attributes/BooleanInput.h"

#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/ItemTooltip.h"

#include <imgui.h>
#include <pugixml.hpp>

#include <algorithm>
#include <string>

namespace Zorvane3D {

void BooleanInput::render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
                          const pugi::xml_node& schemaAttribute) {
  // A checkbox beside its caption, ticked as the game reads the value (an
  // unset flag by its default); the remove button only while a value is
  // set, so an unset flag shows nothing to remove.
  const float box = scaledSize(20.0f);
  const std::string value = getAttributeValue(command, name, schemaAttribute);
  bool checked = value == "1" || value == "true";
  if (RecordedWidgets::checkbox(("##chk_" + name).c_str(), &checked)) {
    setValueAndUpdateLua("boolean", name, command, checked ? "1" : "0", schemaAttribute, nullptr);
  }
  if (!attr) return;
  // At the end of the row's room, whichever table column holds it: the
  // offset SameLine takes counts from the column's left edge, so the room
  // left of the cursor decides.
  ImGui::SameLine();
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - box));
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.8f, 0.2f, 0.2f, 0.5f));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.8f, 0.2f, 0.2f, 0.8f));
  if (RecordedWidgets::button(("x##del_" + name).c_str(), ImVec2(box, 0.0f))) {
    removeAttributeAndSyncLive(command, name, schemaAttribute);
  }
  if (ImGui::IsItemHovered()) showTooltip("Remove the value");
  ImGui::PopStyleColor(3);
}

}  // namespace Zorvane3D
