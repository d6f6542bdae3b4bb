/*
 * Draws a text attribute by passing the value from `shownValue` to one of two base-class fields,
 * chosen by the attribute's name, both with the type "string".
 */
#include "editor/attributes/StringInput.h"

#include <pugixml.hpp>

namespace Zorvane3D {

void StringInput::render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
                         const pugi::xml_node& schemaAttribute) {
  const std::string value = shownValue(attr, command, name, schemaAttribute);
  if (name == "text") {
    attributeInputTextMultiline(name, value, command, schemaAttribute, "string");
  } else {
    attributeInputText(name, value, command, schemaAttribute, "string", false, "");
  }
}

}  // namespace Zorvane3D
