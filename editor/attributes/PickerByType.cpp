/*
 * Reads the command's "var" on every draw and hands the row to one of two pickers.
 */
#include "editor/attributes/PickerByType.h"

#include <cstring>

namespace Zorvane3D {

void PickerByType::render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
                          const pugi::xml_node& schemaAttribute) {
  // A missing "var" reads as an empty string, never null, and so goes to the variable picker.
  if (std::strcmp(command.attribute("var").value(), "PlayAnimation") != 0) {
    VarPicker::render(name, attr, command, schemaAttribute);
    return;
  }
  if (!animationPickerReady) {
    animationPicker.setContext(context);
    animationPickerReady = true;
  }
  animationPicker.render(name, attr, command, schemaAttribute);
}

}  // namespace Zorvane3D
