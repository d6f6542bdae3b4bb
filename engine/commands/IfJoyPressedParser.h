#pragma once

#include "engine/commands/PollingConditionParser.h"

namespace Zorvane3D {

// `IfJoyPressed`: runs its children while the on-screen joystick of that
// name is pushed the named way (`None`: while it is not held). Without a
// name or a direction the command and its children are left out.
class IfJoyPressedParser final : public PollingConditionParser {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
