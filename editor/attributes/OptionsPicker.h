#pragma once

#include "editor/attributes/PickerBase.h"

namespace Zorvane3D {

// A combo of the attribute's schema "values" (entries between "|"), with a
// blank entry first unless the attribute is "required". It shows the
// command's value, else the schema default; choosing the shown entry
// writes nothing, the blank one removes the attribute, any other writes it.
// The running object gets the value in the attribute's own type when that
// is "number", "int" or "boolean" (a "paramType" still wins), as text
// otherwise. Keeps nothing between frames.
class OptionsPicker : public PickerBase {
 public:
  void render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
              const pugi::xml_node& schemaAttribute) override;
};

}  // namespace Zorvane3D
