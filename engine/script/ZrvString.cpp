/*
 * Works on strings as plain bytes and publishes the operations to Lua as the table String. The
 * functions bring odd positions and empty needles to a neutral result before they touch
 * std::string, so its exceptions and unsigned wrap-around do not come into play. split and match
 * build Lua tables from index 0, and join walks such tables back into text. initLua ties it
 * together: it fills the library, copies part of it into Lua's own string table, then runs a small
 * Lua chunk that adds length. The copy reads the finished library, so registration has to come
 * first.
 */
#include "engine/script/ZrvString.h"

#include "engine/script/StringConversionUtils.h"
#include "engine/script/binding/LuaBinding.h"

#include <algorithm>
#include <cstdint>

namespace Zorvane3D {
namespace {

// A join walks indices until eight nils in a row; a table whose __index
// answers every key (the generated code's null object does) would never
// give one, so the walk also stops after this many indices.
constexpr LuaInteger kJoinIndexLimit = LuaInteger{1} << 20;
// Seven nils in a row are bridged, the eighth ends the walk: with values at 1 and 9 both are
// joined, with values at 1 and 10 just the first.
constexpr int kJoinNilRun = 8;

// The names copied into Lua's own `string` table (not match and format,
// which stay Lua's).
constexpr const char* kStringMethods[] = {
    "charAt",  "charCodeAt", "concat",    "fromCharCode", "indexOf",     "lastIndexOf", "replace",
    "split",   "substr",     "substring", "toLowerCase",  "toUpperCase", "join"};

// Gives every string the field `length`, once per state.
constexpr const char* kLengthPatch = R"(
local metatable = getmetatable("")
if metatable and not metatable._zrvStringPatched then
  local index = metatable.__index
  metatable.__index = function(s, k)
    if k == "length" then return #s end
    return index[k]
  end
  metatable._zrvStringPatched = true
end
)";

// The sign is tested before the cast, since -1 would turn into a huge size_t. A position equal to
// the size is already outside.
bool inRange(const std::string& text, int position) {
  return position >= 0 && static_cast<std::size_t>(position) < text.size();
}

// The text of one value in concat and join; other types give nothing.
std::string scalarText(const LuaValue& value) {
  switch (value.type()) {
    case LuaType::String: return value.as<std::string>();
    case LuaType::Integer:
    case LuaType::Float: return StringConversionUtils::doubleToTrimmedString(value.as<double>());
    case LuaType::Boolean: return value.as<bool>() ? "true" : "false";
    // Nil, tables and functions add no text instead of raising an error, so concat(nil, true)
    // gives "true".
    default: return {};
  }
}

// Edits its own copy of the text. Just the ASCII letters between from and to move, by 32 up or
// down; the bytes of UTF-8 letters lie outside both ranges whether char is signed or not.
std::string changeCase(std::string text, char from, char to, int shift) {
  for (char& byte : text) {
    if (byte >= from && byte <= to) byte = static_cast<char>(byte + shift);
  }
  return text;
}

}  // namespace

std::string ZrvString::charAt(const std::string& text, int position) {
  return inRange(text, position) ? std::string(1, text[position]) : std::string();
}

int ZrvString::charCodeAt(const std::string& text, int position) {
  // The cast keeps bytes above 127 positive: byte 200 gives 200, not -56 where char is signed. A
  // position outside gives 0, the same as a real zero byte.
  return inRange(text, position) ? static_cast<unsigned char>(text[position]) : 0;
}

std::string ZrvString::fromCharCode(int code) {
  // Keeps the low eight bits: 321 is 256 + 65 and gives "A", -1 gives byte 255. Code 0 still
  // yields a string of length one.
  return std::string(1, static_cast<char>(code & 0xFF));
}

int ZrvString::indexOf(const std::string& text, const std::string& needle) {
  if (needle.empty()) return 0;
  if (text.size() < needle.size()) return -1;
  const std::size_t found = text.find(needle);
  return found == std::string::npos ? -1 : static_cast<int>(found);
}

int ZrvString::indexOf(const std::string& text, const std::string& needle, int from) {
  const int start = std::max(from, 0);
  // An empty needle is found where the search starts, even past the end: "abc" from 10 gives 10.
  if (needle.empty()) return start;
  const std::size_t first = static_cast<std::size_t>(start);
  // The first test must come before the subtraction, which would wrap around if first were larger
  // than the size.
  if (first >= text.size() || text.size() - first < needle.size()) return -1;
  const std::size_t found = text.find(needle, first);
  return found == std::string::npos ? -1 : static_cast<int>(found);
}

int ZrvString::lastIndexOf(const std::string& text, const std::string& needle) {
  // Seen from the end, an empty needle is found after the last byte, so "abc" gives 3.
  if (needle.empty()) return static_cast<int>(text.size());
  if (text.size() < needle.size()) return -1;
  const std::size_t found = text.rfind(needle);
  return found == std::string::npos ? -1 : static_cast<int>(found);
}

std::string ZrvString::substr(const std::string& text, int start, int length) {
  const auto size = static_cast<std::int64_t>(text.size());
  std::int64_t first = start;
  // A negative start counts from the end: in "hello" -3 becomes 2, while -30 becomes -25 and is
  // raised to 0.
  if (first < 0) first = std::max<std::int64_t>(first + size, 0);
  // Must come before the call below: std::string::substr throws for a position past the end, and a
  // negative length cast to size_t would take the whole rest. A length that is merely too long is
  // cut there.
  if (first >= size || length <= 0) return {};
  return text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(length));
}

std::string ZrvString::substring(const std::string& text, int start, int end) {
  const auto size = static_cast<std::int64_t>(text.size());
  // Both ends are limited to the text, so -2 and 99 on "hello" become 0 and 5. Ends given in the
  // wrong order are then swapped: 4 and 1 read the same as 1 and 4.
  std::int64_t low = std::clamp<std::int64_t>(start, 0, size);
  std::int64_t high = std::clamp<std::int64_t>(end, 0, size);
  if (low > high) std::swap(low, high);
  return text.substr(static_cast<std::size_t>(low), static_cast<std::size_t>(high - low));
}

std::string ZrvString::toLowerCase(const std::string& text) {
  return changeCase(text, 'A', 'Z', 'a' - 'A');
}

std::string ZrvString::toUpperCase(const std::string& text) {
  return changeCase(text, 'a', 'z', 'A' - 'a');
}

std::string ZrvString::format(const std::string& text) { return replace(text, "\\n", "\n"); }

std::string ZrvString::replace(const std::string& text, const std::string& from,
                               const std::string& to) {
  // An empty string is found at each position without moving forward, so the loop below would not
  // end.
  if (from.empty()) return text;
  std::string result;
  std::size_t position = 0;
  for (std::size_t found = text.find(from); found != std::string::npos;
       found = text.find(from, position)) {
    result.append(text, position, found - position).append(to);
    // The search goes on behind the match in the source text, so inserted text is not searched
    // again: "aaa" with "aa" to "b" gives "ba".
    position = found + from.size();
  }
  return result.append(text, position, std::string::npos);
}

std::string ZrvString::concat(const std::string& first, const std::string& second) {
  return first + second;
}

LuaTable ZrvString::split(const std::string& text, const std::string& separator, lua_State* L) {
  LuaTable pieces = LuaTable::create(L);
  // Empty text gives an empty table here, but one empty piece when there is a separator.
  if (separator.empty()) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      pieces.rawSet(static_cast<LuaInteger>(i), std::string(1, text[i]));
    }
    return pieces;
  }
  std::size_t position = 0;
  LuaInteger index = 0;
  for (std::size_t found = text.find(separator); found != std::string::npos;
       found = text.find(separator, position)) {
    pieces.rawSet(index++, text.substr(position, found - position));
    position = found + separator.size();
  }
  // The rest is stored even when it is empty, so "a," gives "a" and "", and there is one piece
  // more than there are separators.
  pieces.rawSet(index, text.substr(position));
  return pieces;
}

LuaTable ZrvString::match(const std::string& text, const std::string& needle, lua_State* L) {
  LuaTable found = LuaTable::create(L);
  if (!needle.empty() && text.find(needle) != std::string::npos) found.rawSet(LuaInteger{0}, needle);
  return found;
}

std::string ZrvString::join(const LuaTable& table) { return join(table, std::string()); }

std::string ZrvString::join(const LuaTable& table, const std::string& separator) {
  std::string result;
  bool first = true;
  int nilsInARow = 0;
  for (LuaInteger index = 0; index < kJoinIndexLimit && nilsInARow < kJoinNilRun; ++index) {
    // May run the table's __index function; an error raised there ends the join and is passed on,
    // without a partial result.
    const LuaValue value = table.get(index);
    if (value.isNil()) {
      ++nilsInARow;
      continue;
    }
    // Only nils in a row count, so a value after a gap gives the walk a full run of eight again.
    nilsInARow = 0;
    // The flag, not an empty result, decides about the separator, because a value can add no text:
    // {"a", {}, "b"} gives "a,,b".
    if (!first) result += separator;
    first = false;
    result += scalarText(value);
  }
  return result;
}

// The state needs its base library open, because the length patch calls getmetatable. Calling this
// again puts a new String table in place and copies its functions over the old string methods.
void ZrvString::initLua(lua_State* L) {
  if (!L) return;
  using Find = int (*)(const std::string&, const std::string&);
  using FindFrom = int (*)(const std::string&, const std::string&, int);
  using Join = std::string (*)(const LuaTable&);
  using JoinWith = std::string (*)(const LuaTable&, const std::string&);

  LuaTable library = LuaTable::create(L);
  LuaTable globals = LuaTable::globals(L);
  globals.set("String", library);
  library.setFunction("charAt", &ZrvString::charAt);
  library.setFunction("charCodeAt", &ZrvString::charCodeAt);
  // Takes raw values instead of binding ZrvString::concat, whose string parameters would refuse
  // the number in concat("Score: ", 10).
  library.setFunction("concat", [](const LuaValue& first, const LuaValue& second) {
    return scalarText(first) + scalarText(second);
  });
  library.setFunction("fromCharCode", &ZrvString::fromCharCode);
  // The casts name the overload that is meant, since the address of an overloaded function is
  // ambiguous by itself.
  library.setFunction("indexOf", luaOverloads(static_cast<Find>(&ZrvString::indexOf),
                                              static_cast<FindFrom>(&ZrvString::indexOf)));
  library.setFunction("lastIndexOf", &ZrvString::lastIndexOf);
  library.setFunction("match", &ZrvString::match);
  library.setFunction("replace", &ZrvString::replace);
  library.setFunction("split", &ZrvString::split);
  library.setFunction("substr", &ZrvString::substr);
  library.setFunction("substring", &ZrvString::substring);
  library.setFunction("toLowerCase", &ZrvString::toLowerCase);
  library.setFunction("toUpperCase", &ZrvString::toUpperCase);
  library.setFunction("format", &ZrvString::format);
  library.setFunction("join", luaOverloads(static_cast<Join>(&ZrvString::join),
                                           static_cast<JoinWith>(&ZrvString::join)));

  const LuaValue luaStrings = globals.get("string");
  // Without Lua's string library there is no table to extend, and the methods are left out.
  if (luaStrings.is<LuaTable>()) {
    const auto strings = luaStrings.as<LuaTable>();
    for (const char* name : kStringMethods) strings.set(name, library.get(name));
  }

  // The chunk marks the metatable it changed, so running it again does not wrap __index in a
  // second function. Keys other than length go on to the old index, which is how the copied
  // methods are found.
  const LuaCallResult patched = LuaState::load(L, kLengthPatch, "=String.length").call();
  if (!patched.ok) throw LuaError(patched.error);
}

}  // namespace Zorvane3D
