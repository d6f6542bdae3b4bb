#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `SetLevel`: switches the game to the named level.
class SetLevelParser final : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
