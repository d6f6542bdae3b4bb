#pragma once

#include "editor/attributes/AttributeRendererBase.h"

namespace Zorvane3D {

// Colour attributes: ImGui's RGB editor over the value shown (the
// attribute's, else its default; "0x" optional; not hexadecimal shows
// black); with neither, only the swatch and "Not set". A change is written
// as "0x" and six upper-case digits, black included.
class ColorInput : public AttributeRendererBase {
 public:
  void render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
              const pugi::xml_node& schemaAttribute) override;
};

}  // namespace Zorvane3D
