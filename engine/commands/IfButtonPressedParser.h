#pragma once

#include "engine/commands/PollingConditionParser.h"

namespace Zorvane3D {

// `IfButtonPressed`: runs its children while the on-screen button of that
// name is held down. Without a name the command and its children are left
// out.
class IfButtonPressedParser final : public PollingConditionParser {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
