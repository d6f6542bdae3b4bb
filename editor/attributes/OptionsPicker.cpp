#include "editor/attributes/OptionsPicker.h"

#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/ZrvImguiUiTracker.h"

#include <imgui.h>
#include <pugixml.hpp>

#include <string_view>
#include <vector>

namespace Zorvane3D {

namespace {

// Sent as text, a list value such as castShadows' "1" would be refused by
// the running object's typed property.
std::string luaTypeOf(const pugi::xml_node& schemaAttribute) {
  const std::string_view type = schemaAttribute.attribute("type").value();
  return type == "number" || type == "int" || type == "boolean" ? std::string(type) : "optionsPicker";
}

}  // namespace

void OptionsPicker::render(const std::string& name, pugi::xml_attribute, pugi::xml_node& command,
                           const pugi::xml_node& schemaAttribute) {
  const std::string current = getAttributeValue(command, name, schemaAttribute);
  std::vector<std::string> options = splitValues(schemaAttribute.attribute("values").value());
  if (!schemaAttribute.attribute("required").as_bool()) options.insert(options.begin(), std::string());

  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
  if (!RecordedWidgets::beginCombo(("##" + name + "_combo").c_str(), current.c_str())) return;
  for (const std::string& option : options) {
    const bool selected = option == current;
    const char* label = option.empty() ? "##emptyOption" : option.c_str();
    const bool clicked = RecordedWidgets::selectable(label, selected);
    // Outside agents see which entry is the current one.
    if (selected) RecordedWidgets::recordLastItem(label, ZrvImguiUiTracker::kStatusChecked);
    if (clicked && !selected) {
      if (option.empty()) {
        // The running object gets what the document now means: the
        // schema default, else an empty value of its type.
        removeAttributeAndSyncLive(command, name, schemaAttribute);
      } else {
        setValueAndUpdateLua(luaTypeOf(schemaAttribute), name, command, option, schemaAttribute, nullptr);
      }
    }
    if (selected) ImGui::SetItemDefaultFocus();
  }
  ImGui::EndCombo();
}

}  // namespace Zorvane3D
