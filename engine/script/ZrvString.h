#pragma once

#include <string>

struct lua_State;

namespace Zorvane3D {

class LuaTable;

// The games' string library, the global table `String`: camel-case names,
// 0-based byte positions (no UTF-8 decoding) and tables indexed from 0.
// Thirteen of its functions are also string methods (("abc"):charAt(1)) and
// every string gains the field `length`. No operation reports an error of
// its own: out-of-range positions and empty needles give neutral results.
class ZrvString {
 public:
  static std::string charAt(const std::string& text, int position);
  static int charCodeAt(const std::string& text, int position);
  static std::string fromCharCode(int code);
  static int indexOf(const std::string& text, const std::string& needle);
  static int indexOf(const std::string& text, const std::string& needle, int from);
  static int lastIndexOf(const std::string& text, const std::string& needle);
  static std::string substr(const std::string& text, int start, int length);
  static std::string substring(const std::string& text, int start, int end);
  static std::string toLowerCase(const std::string& text);
  static std::string toUpperCase(const std::string& text);
  // Each backslash-n pair becomes a newline byte.
  static std::string format(const std::string& text);
  static std::string replace(const std::string& text, const std::string& from,
                             const std::string& to);
  static std::string concat(const std::string& first, const std::string& second);
  // Pieces at indices 0, 1, ...; an empty separator splits into bytes.
  static LuaTable split(const std::string& text, const std::string& separator, lua_State* L);
  // A table holding the needle at index 0 when it occurs (plain text, no
  // patterns), else an empty table.
  static LuaTable match(const std::string& text, const std::string& needle, lua_State* L);
  // The values of the table from index 0 (metamethods apply) joined with the
  // separator; nils are skipped and the walk ends at the 8th nil in a row.
  static std::string join(const LuaTable& table);
  static std::string join(const LuaTable& table, const std::string& separator);

  // Registers `String`, the string methods and `length` in the state; a null
  // state does nothing.
  static void initLua(lua_State* L);
};

}  // namespace Zorvane3D
