/*
 * Looks an attribute's name up in a table filled once at construction and passes the call to the
 * action found, along with the context held at that moment.
 */
#include "editor/attributes/ButtonInput.h"

#include <pugixml.hpp>

namespace Zorvane3D {

ButtonInput::ButtonInput()
    : actions{{"useCurrentPossition", useCurrentPositionButton},
              {"updatePluginButton", updatePluginButton},
              {"saveAsShaderButton", saveAsShaderButton}} {}

void ButtonInput::render(const std::string& name, pugi::xml_attribute, pugi::xml_node& command,
                         const pugi::xml_node& schemaAttribute) {
  const auto action = actions.find(name);
  if (action != actions.end()) action->second(name, command, schemaAttribute, context);
}

}  // namespace Zorvane3D
