#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `Array`: makes sure the named global array exists, keeping its contents
// when it does, then runs the element's children.
class ArrayParser final : public CommandBase {
 public:
  bool takesChildren() const override { return true; }
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;

  // The Lua test that the game holds no global of the (escaped) name. An
  // unset entry of main.globalVars reads as the shared null object, never
  // nil, so the table is asked directly.
  static std::string globalIsMissing(const std::string& escapedName);
};

}  // namespace Zorvane3D
