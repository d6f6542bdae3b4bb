#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `SetArray`: stores a value at a position of a named array, in one or two
// dimensions, creating the array and the row where they are missing.
class SetArrayParser final : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
