/*
 * Decides whether a variable may be declared as a Lua local and reports why not. Room is checked
 * first, since a refused variable is left out and can hide nothing; a name clash adds an error but
 * does not refuse.
 */
#include "engine/commands/LocalVariableCheck.h"

#include "engine/script/LuaLocalBudget.h"
#include "engine/script/LuaReservedGlobals.h"
#include "engine/script/ScriptResult.h"

namespace Zorvane3D {

namespace {

// The message starts with the element's name, so Var and For share it.
void reportFull(ScriptResult& result, pugi::xml_node& element, const std::string& name) {
  result.errors.emplace_back(element, std::string(element.name()) + " '" + name +
                                          "' is left out: where it stands the game already holds " +
                                          std::to_string(LuaLocalBudget::kMostDeclared) +
                                          " variables, the most that one block of a game can have");
}

}  // namespace

void LocalVariableCheck::reportHiddenName(ScriptResult& result, pugi::xml_node& element, const std::string& name) {
  if (LuaReservedGlobals::contains(name)) {
    result.errors.emplace_back(element, "Variable '" + name + "' hides the game's own '" + name +
                                            "' from the rest of its block; give it another name");
  }
}

bool LocalVariableCheck::admitVariable(ScriptResult& result, pugi::xml_node& element, const std::string& name,
                                       LuaLocalBudget& budget) {
  // On false the caller must generate no declaration, or the block would exceed the limit on
  // locals.
  if (!budget.declareInParentBlock(element)) {
    reportFull(result, element, name);
    return false;
  }
  reportHiddenName(result, element, name);
  return true;
}

bool LocalVariableCheck::admitLoopVariables(ScriptResult& result, pugi::xml_node& element, const std::string& name,
                                            LuaLocalBudget& budget, int count) {
  // All count locals have to fit together; a loop with room for only some of them is refused
  // whole.
  if (!budget.fits(element, count)) {
    reportFull(result, element, name);
    return false;
  }
  reportHiddenName(result, element, name);
  return true;
}

}  // namespace Zorvane3D
