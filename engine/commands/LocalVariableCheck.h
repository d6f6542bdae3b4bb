#pragma once

#include <pugixml.hpp>

#include <string>

namespace Zorvane3D {

class LuaLocalBudget;
class ScriptResult;

// What a Var or For must check before it declares a Lua local.
class LocalVariableCheck {
 public:
  // A local named like a global the game relies on (engine, model, self,
  // safeCall, main, print...) hides that global from the rest of its block:
  // the local is still declared, and an error names the clash.
  static void reportHiddenName(ScriptResult& result, pugi::xml_node& element, const std::string& name);
  // False, with an error, when the Lua function the element runs in has no
  // room for `count` more locals; a Var's one local is then declared in its
  // parent's block.
  static bool admitVariable(ScriptResult& result, pugi::xml_node& element, const std::string& name,
                            LuaLocalBudget& budget);
  static bool admitLoopVariables(ScriptResult& result, pugi::xml_node& element, const std::string& name,
                                 LuaLocalBudget& budget, int count);
};

}  // namespace Zorvane3D
