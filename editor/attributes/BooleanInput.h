#pragma once

#include "editor/attributes/AttributeRendererBase.h"

namespace Zorvane3D {

// Boolean attributes: a checkbox that writes "1" or "0", and while the
// attribute is set "x", which removes it. Checked only for "1" or "true"
// exactly, of the attribute or, unset, of its default.
class BooleanInput : public AttributeRendererBase {
 public:
  void render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
              const pugi::xml_node& schemaAttribute) override;
};

}  // namespace Zorvane3D
