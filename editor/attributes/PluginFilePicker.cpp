/*
 * Draws the value as a read-only field with a browse button and, on a click, asks the shell for a
 * plugin. The answer may come in a later frame, so nothing is written here: a callback built by
 * laterWrite sets the value first and then asks for the plugin's update.
 */
#include "editor/attributes/PluginFilePicker.h"

#include "editor/attributes/AttributeContext.h"
#include "engine/engineui/RecordedWidgets.h"

#include <imgui.h>
#include <pugixml.hpp>

#include <memory>

namespace Zorvane3D {

void PluginFilePicker::render(const std::string& name, pugi::xml_attribute, pugi::xml_node& command,
                              const pugi::xml_node& schemaAttribute) {
  char shown[kRowValueBytes];
  copyShownValue(getAttributeValue(command, name, schemaAttribute), shown);
  const float frameHeight = ImGui::GetFrameHeight();
  // Leaves room for the spacing and the button, which is as wide as the row is high.
  ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x - frameHeight - ImGui::GetStyle().ItemSpacing.x);
  RecordedWidgets::inputText(("##" + name).c_str(), shown, sizeof shown, ImGuiInputTextFlags_ReadOnly);
  ImGui::PopItemWidth();
  ImGui::SameLine();
  if (!RecordedWidgets::button(("...##browse_" + name).c_str(), ImVec2(frameHeight, 0.0f))) return;
  if (!context || !context->selectResourceNameCallback) return;

  // The selection may come after the schema was read again: it keeps its
  // own copy of the attribute's schema entry.
  auto schema = std::make_shared<pugi::xml_document>();
  schema->append_copy(schemaAttribute);
  context->selectResourceNameCallback(
      "plugin", laterWrite(command, [name, schema](AttributeRendererBase& renderer, pugi::xml_node& element,
                                                   const std::string& selection) {
        if (selection.empty()) return;
        renderer.setValueAndUpdateLua("string", name, element, selection, schema->first_child(), nullptr);
        // The context is read when the selection arrives, not kept from the click.
        const AttributeContext* current = renderer.getContext();
        if (current && current->updatePluginFromServerCallback) {
          current->updatePluginFromServerCallback(element, selection);
        }
      }));
}

}  // namespace Zorvane3D
