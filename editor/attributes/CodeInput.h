#pragma once

#include "editor/attributes/AttributeRendererBase.h"

namespace Zorvane3D {

// Code attributes: a read-only preview of the whole code and an "Edit"
// button that opens the editor shell's code editor; its save is written
// (an empty save as an empty value) into the element it was opened for.
class CodeInput : public AttributeRendererBase {
 public:
  void render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
              const pugi::xml_node& schemaAttribute) override;
};

}  // namespace Zorvane3D
