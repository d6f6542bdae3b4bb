#include "editor/attributes/BooleanInput.h"

#include "engine/engineui/MobileInput.h"
#include "engine/engineui/RecordedWidgets.h"

#include <imgui.h>
#include <pugixml.hpp>

#include <cstring>

namespace Zorvane3D {

void BooleanInput::render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
                          const pugi::xml_node& schemaAttribute) {
  // The raw value, cut to whole characters; no schema default.
  char raw[32];
  MobileInput::storeText(raw, sizeof raw, attr ? attr.value() : "");
  const float box = scaledSize(20.0f);
  const float gap = scaledSize(4.0f);
  ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x - 2.0f * box - 2.0f * gap);
  RecordedWidgets::inputText(("##val_" + name).c_str(), raw, sizeof raw, ImGuiInputTextFlags_ReadOnly);
  ImGui::PopItemWidth();
  ImGui::SameLine(0.0f, gap);

  bool checked = attr && (std::strcmp(attr.value(), "1") == 0 || std::strcmp(attr.value(), "true") == 0);
  if (RecordedWidgets::checkbox(("##chk_" + name).c_str(), &checked)) {
    setValueAndUpdateLua("boolean", name, command, checked ? "1" : "0", schemaAttribute, nullptr);
  }
  ImGui::SameLine(0.0f, gap);
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.8f, 0.2f, 0.2f, 0.5f));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.8f, 0.2f, 0.2f, 0.8f));
  if (RecordedWidgets::button(("x##del_" + name).c_str(), ImVec2(box, 0.0f))) {
    removeAttributeAndSyncLive(command, name, schemaAttribute);
  }
  ImGui::PopStyleColor(3);
}

}  // namespace Zorvane3D
