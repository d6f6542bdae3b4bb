#pragma once

// Test support: which members a Lua type offers, as scripts find them.

#include "engine/script/binding/LuaBinding.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// The names of `candidates`, in their order, that an object made by the
// type's "new" offers: assigning nil to them fails, if at all, for another
// reason than a missing member (a method, a read-only or typed property).
inline std::vector<std::string> offeredMembers(lua_State* L, const std::string& type,
                                               const std::vector<std::string>& candidates) {
  std::string list;
  for (const std::string& name : candidates) list += "'" + name + "',";
  auto result = LuaState::run(L, "local object = " + type +
                                     ".new()\n"
                                     "local found = {}\n"
                                     "for _, name in ipairs({" +
                                     list +
                                     "}) do\n"
                                     "  local ok, err = pcall(function() object[name] = nil end)\n"
                                     "  if ok or not tostring(err):find('has no property', 1, true) then\n"
                                     "    found[#found + 1] = name\n"
                                     "  end\n"
                                     "end\n"
                                     "if object.clear then object:clear() end\n"
                                     "return table.concat(found, ',')");
  EXPECT_TRUE(result) << result.error;
  std::vector<std::string> names;
  if (!result) return names;
  std::istringstream text(result.values.front().as<std::string>());
  for (std::string name; std::getline(text, name, ',');) names.push_back(name);
  return names;
}

}  // namespace Zorvane3D::Testing
