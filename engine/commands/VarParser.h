#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `Var`: a Lua local of the block its parent's code forms, with an optional
// starting value that a call's argument of the same name replaces inside a
// function body. The block declares the local at its start, so all of it
// reaches the variable, a function above it as well; where the Var stands
// the variable takes its starting value (nil without one), inside the
// element's own protected call. A Var generated alone, or one its block
// could not declare (a name that is no plain Lua name, or one of the game's
// own), declares its local where it stands.
class VarParser final : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
  bool runsAsBlock() const override { return false; }
  std::string blockLocal(pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
