#pragma once

#include "engine/commands/PollingConditionParser.h"

namespace Zorvane3D {

// `IfCollision`: runs its children while the object of the enclosing
// element touches the object of that name (any other object when the name
// is empty); never outside an object.
class IfCollisionParser final : public PollingConditionParser {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
