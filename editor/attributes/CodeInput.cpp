#include "editor/attributes/CodeInput.h"

#include "editor/attributes/AttributeContext.h"
#include "engine/engineui/RecordedWidgets.h"

#include <imgui.h>
#include <pugixml.hpp>

namespace Zorvane3D {

void CodeInput::render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
                       const pugi::xml_node& schemaAttribute) {
  const std::string value = shownValue(attr, command, name, schemaAttribute);
  ImGui::PushID(name.c_str());
  // The preview holds the whole code, whatever its length.
  std::string preview = value;
  const ImGuiStyle& style = ImGui::GetStyle();
  const float editWidth = style.FramePadding.x * 2.0f + ImGui::CalcTextSize("Edit").x;
  ImGui::PushItemWidth(ImGui::CalcItemWidth() - editWidth - style.ItemSpacing.x);
  RecordedWidgets::inputText("##code_value", preview, ImGuiInputTextFlags_ReadOnly);
  ImGui::PopItemWidth();
  ImGui::SameLine();
  if (RecordedWidgets::button("Edit") && command.attribute("id") && context && context->editCodeCallback) {
    const std::string caption = schemaAttribute.attribute("en_caption").as_string("Code");
    // The save may come after the block changed or the document was
    // renumbered: it finds its element again, and an empty save is written
    // as an empty value.
    context->editCodeCallback(
        caption, value,
        laterWrite(command, [name, schemaAttribute](AttributeRendererBase& renderer, pugi::xml_node& element,
                                                    const std::string& text) {
          renderer.setValueAndUpdateLua("string", name, element, text, schemaAttribute, nullptr);
        }));
  }
  ImGui::PopID();
}

}  // namespace Zorvane3D
