#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace Zorvane3D {

// The one form of the engine log's line for an error of a game's script,
// whether Lua raised it while the game ran, a block's object could not do
// its work or the program's text does not compile: at critical level, the
// level get_logs' description sends agents to, naming the block.
//
//   ⚠️ Lua Error (Animate 'open' #7): bad argument #5 to 'PlayAnimation' (...)
//   ⚠️ Compile Error (Set #11): malformed number near '20.00x'
namespace ScriptErrorLine {

inline constexpr std::string_view kScriptError = "Lua Error";
inline constexpr std::string_view kFailure = "Error";
inline constexpr std::string_view kCompileError = "Compile Error";

// How a line names an element: its element name, then its name when it has
// one ("Animate 'open'").
std::string blockName(const pugi::xml_node& element);
// "Animate 'open' #7": the element and its document id, when it has one.
// Empty for no element.
std::string blockOf(const pugi::xml_node& element);
// Writes "⚠️ <kind> (<where>): <message>", without the brackets when
// `where` is empty; control bytes of both texts are shown escaped.
void say(std::string_view kind, std::string_view where, std::string_view message);

}  // namespace ScriptErrorLine

}  // namespace Zorvane3D
