#pragma once

#include "editor/attributes/AttributeRendererBase.h"

namespace Zorvane3D {

// Boolean attributes: the raw value read-only, a checkbox that writes "1"
// or "0", and "x", which removes the attribute. Checked only for "1" or
// "true" exactly.
class BooleanInput : public AttributeRendererBase {
 public:
  void render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
              const pugi::xml_node& schemaAttribute) override;
};

}  // namespace Zorvane3D
