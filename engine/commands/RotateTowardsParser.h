#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `RotateTowards`: turns the object of the enclosing element towards the
// camera or a named object on the axes whose flags are set, adding a fixed
// angle per axis.
class RotateTowardsParser final : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
