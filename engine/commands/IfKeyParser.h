#pragma once

#include "engine/commands/PollingConditionParser.h"

namespace Zorvane3D {

// `IfKey`: runs its children while the named key is held, each time the
// code around it passes.
class IfKeyParser final : public PollingConditionParser {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
