#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `SetShaderParam`: one protected call that sets a parameter of a game
// shader by name, the value passed as text. Nothing when the value renders
// as nothing.
class SetShaderParamParser final : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
