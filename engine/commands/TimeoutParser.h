#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `Timeout`: runs its children once, the given seconds after the element is
// reached, through a global table the engine's time-outs call back.
class TimeoutParser final : public CommandBase {
 public:
  bool takesChildren() const override { return true; }
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
