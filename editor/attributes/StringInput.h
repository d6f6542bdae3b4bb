#pragma once

#include "editor/attributes/AttributeRendererBase.h"

namespace Zorvane3D {

// Text attributes: a one-line field, or a four-line text area for the
// attribute named "text". Shows the schema default when the command lacks
// the attribute; clearing the field removes it.
class StringInput : public AttributeRendererBase {
 public:
  void render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
              const pugi::xml_node& schemaAttribute) override;
};

}  // namespace Zorvane3D
