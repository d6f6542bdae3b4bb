#pragma once

#include "editor/attributes/AttributeRendererBase.h"

namespace Zorvane3D {

// Number attributes ("number" and "int"): "-", a field showing two
// decimals, "+". The buttons write the number minus or plus the schema's
// "upDownStep" (1 without) with six decimals; a typed text is written as
// typed. A click into the field selects its whole text, so typing replaces
// the value. A value that is no plain number shows as the document holds
// it, and counts as 0 for the buttons; without a value or default the field
// is empty.
class NumberInput : public AttributeRendererBase {
 public:
  void render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
              const pugi::xml_node& schemaAttribute) override;
  // The width of the number field, frame included: eight characters whole
  // ("-1234.50"). The panel's shared rows size their columns by it too.
  static float fieldWidth();
};

}  // namespace Zorvane3D
