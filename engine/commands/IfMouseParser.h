#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `IfMouse`: while the game runs, adds a listener of one mouse or touch
// event to the object of the enclosing element; the children run each time
// the event occurs on it. Inside a loop each object registers once per
// element, however often the loop passes.
class IfMouseParser final : public CommandBase {
 public:
  bool takesChildren() const override { return true; }
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
