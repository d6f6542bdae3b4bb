#pragma once

#include "engine/commands/IfBase.h"

namespace Zorvane3D {

// `Else`: the branch taken when no earlier branch of the enclosing
// condition was. Its Lua never compiles alone: the enclosing element's
// check judges it.
class ElseParser final : public IfBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
  bool compilesAlone() const override { return false; }
};

}  // namespace Zorvane3D
