#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `Wait`: runs its children where the code around it passes while the game
// runs, at most once per interval; the first pass always runs them.
class WaitParser final : public CommandBase {
 public:
  bool takesChildren() const override { return true; }
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
