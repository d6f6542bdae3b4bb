#pragma once

#include <string>
#include <vector>

namespace Zorvane3D {

// Text functions the generators use when they write Lua: identifier checks,
// Lua's reserved words, member access by name and string escaping.
class ScriptUtils {
 public:
  // True when the text holds none of the characters that cannot stand in a
  // name (space, dot, quotes, operators, brackets...); the empty text passes.
  static bool isValidVarName(const std::string& text);
  // A dotted name whose parts all pass isValidVarName.
  static bool isValidVarNameExpresion(const std::string& text);
  static bool isParamBreakChar(char c);
  // Cuts a parameter text at its break characters, outside quotes; quotes
  // and backslashes come out escaped.
  static std::vector<std::string> paramSplit(const std::string& text);
  static bool isLuaReservedKeyword(const std::string& text);
  // A name Lua takes as it stands: ASCII letters, digits and underscores,
  // no digit first, no reserved word.
  static bool isLuaName(const std::string& text);
  // The text escaped for the inside of a Lua string literal, so the running
  // program sees exactly the text. No quotes are added.
  static std::string formatStringValue(const std::string& text);
  // A Lua global's name made from any text: a sign or a space becomes an
  // underscore and every byte of a non-ASCII letter its two hex digits, so
  // names in other scripts stay distinct; never a reserved word or one of
  // the globals the game relies on (those get a trailing underscore), never
  // beginning with a digit.
  static std::string luaGlobalName(const std::string& text);
  // ".name", or ["name"] for a name that is no Lua identifier.
  static std::string luaMemberAccess(const std::string& name);
  // A document id as the Lua integer that indexes `objects`: the digits of
  // a non-negative integer up to 2147483647 (the range of an object's
  // `xmlId`), without leading blanks, sign or zeros. Empty for any other
  // text, negative ones included, so the element gets no id lines.
  static std::string luaIdText(const std::string& id);
};

}  // namespace Zorvane3D
