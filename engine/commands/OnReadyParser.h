#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `OnReady`: runs its children once, when the game has finished loading.
class OnReadyParser final : public CommandBase {
 public:
  bool takesChildren() const override { return true; }
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
