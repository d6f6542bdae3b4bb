#include "engine/script/AnimatableProperties.h"

#include "engine/script/binding/LuaClass.h"

namespace Zorvane3D {

bool isAnimatableValue(LuaType type) { return type == LuaType::Integer || type == LuaType::Float; }

std::unordered_map<std::string, std::vector<std::string>> animatablePropertiesByType(lua_State* L) {
  std::unordered_map<std::string, std::vector<std::string>> byType;
  if (!L) return byType;
  // The binding's numeric properties: C++ numbers read, floating-point ones
  // written.
  for (LuaClassMembers& type : luaRegisteredClasses(L)) byType.emplace(type.name, std::move(type.numericProperties));
  return byType;
}

}  // namespace Zorvane3D
