#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `Function`: a named block whose children become the body of a function
// registered, when the program's flow reaches it, in the program's table
// of functions under its name. Calls find it by that name at run time.
class FunctionParser final : public CommandBase {
 public:
  bool takesChildren() const override { return true; }
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
