#pragma once

#include "engine/commands/PollingConditionParser.h"

namespace Zorvane3D {

// `IfRayHit`: runs its children when one of the enclosing object's rays has
// struck the object of that name (any object when the name is empty) since
// the hit was last read. The test reads the hit, and reading empties it:
// a second test before the next physics step sees none.
class IfRayHitParser final : public PollingConditionParser {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
