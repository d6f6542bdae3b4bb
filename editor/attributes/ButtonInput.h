#pragma once

#include "editor/attributes/AttributeRendererBase.h"

#include <functional>
#include <string>
#include <unordered_map>

namespace Zorvane3D {

// Attributes of the schema type "button": actions, not values. The
// attribute's name picks the action, which draws a button as wide as the
// value column and acts in the frame it is pressed; a name without an
// action draws nothing.
class ButtonInput : public AttributeRendererBase {
 public:
  using Action = std::function<void(const std::string& name, pugi::xml_node& command,
                                    const pugi::xml_node& schemaAttribute, AttributeContext* context)>;

  ButtonInput();
  void render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
              const pugi::xml_node& schemaAttribute) override;

 private:
  const std::unordered_map<std::string, Action> actions;
};

// The actions, by the schema's attribute names.
// "useCurrentPossition": the camera's position and rotation become the
// command's, in the document (one undo step) and the running object.
void useCurrentPositionButton(const std::string& name, pugi::xml_node& command, const pugi::xml_node& schemaAttribute,
                              AttributeContext* context);
// "updatePluginButton": the shell inlines the plugin named by "fileName".
void updatePluginButton(const std::string& name, pugi::xml_node& command, const pugi::xml_node& schemaAttribute,
                        AttributeContext* context);
// "saveAsShaderButton": the shell opens the dialog that saves the shader.
void saveAsShaderButton(const std::string& name, pugi::xml_node& command, const pugi::xml_node& schemaAttribute,
                        AttributeContext* context);

}  // namespace Zorvane3D
