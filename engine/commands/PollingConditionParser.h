#pragma once

#include "engine/script/CommandBase.h"

#include <string>

namespace Zorvane3D {

// Base of the conditions that test a state each time the code around them
// passes: an `if` block around the element's children (two passes), with
// the test and its closing given by the command.
class PollingConditionParser : public CommandBase {
 public:
  bool takesChildren() const override { return true; }

 protected:
  // `opening` ends with the `then` line; `closing` closes what it opened.
  ScriptResult conditionBlock(pugi::xml_node& element, const std::string& opening, const std::string& closing);
  // A test of a screen control found by name: its local lives in a block of
  // its own, so any number of these fit in one Lua function. `property` is
  // read as a member, quoted when it is no Lua name.
  ScriptResult screenControlBlock(pugi::xml_node& element, const std::string& variable, const std::string& finder,
                                  const std::string& controlName, const std::string& property);
};

}  // namespace Zorvane3D
