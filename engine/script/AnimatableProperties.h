#pragma once

#include "engine/script/binding/LuaCore.h"

#include <string>
#include <unordered_map>
#include <vector>

struct lua_State;

namespace Zorvane3D {

// What the Animate command can tween: a value that reads as a number, and
// takes the fractional numbers the tween writes back each frame.

// A value of this Lua type can be tweened: an integer or a float.
bool isAnimatableValue(LuaType type);

// What Animate can tween of each Lua type registered in `L`, by type name:
// its properties that read as a number (`isAnimatableValue` of what their
// getter gives) and take the fractions the tween writes (a setter of a
// floating-point value, not an integer one); sorted. Empty without a state.
std::unordered_map<std::string, std::vector<std::string>> animatablePropertiesByType(lua_State* L);

}  // namespace Zorvane3D
