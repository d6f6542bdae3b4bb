#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `Increment`: adds a value to a variable or an object's property; an unset
// one counts as 0.
class IncrementParser final : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
