#pragma once

#include "engine/commands/IfBase.h"

namespace Zorvane3D {

// `ElseIf`: a further branch of the enclosing condition; without a
// comparison it is an Else. Its Lua never compiles alone: the enclosing
// element's check judges it.
class ElseIfParser final : public IfBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
  bool compilesAlone() const override { return false; }
};

}  // namespace Zorvane3D
