#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `AddRayCast`: gives the object of the enclosing element one more ray,
// from a start to an end point in its own coordinates, cast every physics
// frame from then on.
class AddRayCastParser final : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
