#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `Restart`: restarts the running game; the Lua after it still runs before
// the reload.
class RestartParser final : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
