#pragma once

#include "editor/attributes/AttributeRendererBase.h"

namespace Zorvane3D {

// Colour attributes: ImGui's RGB editor over a hexadecimal value ("0x"
// optional; empty or not hexadecimal shows black). A change is written as
// "0x" and six upper-case digits, black included.
class ColorInput : public AttributeRendererBase {
 public:
  void render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
              const pugi::xml_node& schemaAttribute) override;
};

}  // namespace Zorvane3D
