#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `Call`: runs every function registered under `funcName`, in registration
// order, each with one table of the element's arguments (the attributes
// the code schema lists for Call), keyed by argument name.
class CallParser final : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;

 private:
  // An argument's Lua value: a variable in scope, a number, an expression
  // or a name the generator resolves pass as such; other text as a string.
  std::string argumentValue(pugi::xml_node& element, const std::string& text);
};

}  // namespace Zorvane3D
