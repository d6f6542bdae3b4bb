#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `Function`: a named block whose children become the body of a function
// registered, when the program's flow reaches it, in the program's table
// of functions under its name. Calls find it by that name at run time.
// Its body reaches the variables of the blocks around it; a variable its
// body names that none of them declares is an error of the Function, for
// the body would change a global of the game instead.
class FunctionParser final : public CommandBase {
 public:
  bool takesChildren() const override { return true; }
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;

 private:
  void reportUndeclaredVariables(ScriptResult& result, pugi::xml_node& element, const std::string& functionName);
};

}  // namespace Zorvane3D
