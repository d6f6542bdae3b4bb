#include "editor/attributes/NumberInput.h"

#include "engine/engineui/RecordedWidgets.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <imgui.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstdio>

namespace Zorvane3D {

float NumberInput::fieldWidth() {
  return ImGui::CalcTextSize("-0000.000").x + 2.0f * ImGui::GetStyle().FramePadding.x;
}

void NumberInput::render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
                         const pugi::xml_node& schemaAttribute) {
  const float step = schemaAttribute.attribute("upDownStep").as_float(1.0f);
  const std::string luaType = schemaAttribute.attribute("type").value();
  const std::string value = shownValue(attr, command, name, schemaAttribute);
  const float parsed = value.empty() ? 0.0f : Zorvane3DUtils::safeStof(value, NAN);
  const float number = std::isnan(parsed) ? 0.0f : parsed;
  // A plain number shows with two decimals; any other text as the document
  // holds it, since that is what the game gets (an expression such as
  // score*2 is a legal value). Nothing set and no default: the game takes
  // no value of it (the camera stays where it is, the orientation follows
  // the rotation), so the field is empty rather than a zero the game never
  // uses.
  std::string shown = value;
  if (!std::isnan(parsed) && (attr || !value.empty())) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(number));
    shown = text;
  }

  const float buttonWidth = scaledSize(32.0f);
  const float gap = scaledSize(4.0f);
  // Steps are written with six decimals, as "%f" writes them.
  const auto writeStep = [&](float stepped) {
    setValueAndUpdateLua(luaType, name, command, std::to_string(stepped), schemaAttribute, nullptr);
  };
  // In a narrow column the step buttons give way to the field.
  const float field = fieldWidth();
  const bool withButtons = ImGui::GetContentRegionAvail().x >= field + 2.0f * buttonWidth + 2.0f * gap;
  if (!withButtons) {
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x);
    attributeInputText(name, shown, command, schemaAttribute, luaType, true, "");
    ImGui::PopItemWidth();
    return;
  }
  if (RecordedWidgets::button(("-##" + name).c_str(), ImVec2(buttonWidth, 0.0f))) writeStep(number - step);
  ImGui::SameLine(0.0f, gap);
  ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x - buttonWidth - gap);
  attributeInputText(name, shown, command, schemaAttribute, luaType, true, "");
  ImGui::PopItemWidth();
  ImGui::SameLine(0.0f, gap);
  if (RecordedWidgets::button(("+##" + name).c_str(), ImVec2(buttonWidth, 0.0f))) writeStep(number + step);
}

}  // namespace Zorvane3D
