#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `Var`: declares a Lua local in the block its parent's code forms, with an
// optional starting value that a call's argument of the same name replaces
// inside a function body. The local stands in its parent's block, where
// its siblings see it; the value is given inside the element's own
// protected call.
class VarParser final : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
  bool runsAsBlock() const override { return false; }
};

}  // namespace Zorvane3D
