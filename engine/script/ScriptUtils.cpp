/*
 * Turns text into pieces of Lua source: names, member accesses, string contents and object ids.
 * The checks build on each other: a dotted name goes part by part through the single-name check,
 * and member access joins that check with the reserved-word test before it falls back to an
 * escaped key in brackets. Nothing is kept between calls but one constant set of reserved words.
 */
#include "engine/script/ScriptUtils.h"

#include "engine/script/LuaReservedGlobals.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <string_view>
#include <unordered_set>

namespace Zorvane3D {

namespace {

constexpr std::string_view kForbiddenNameChars = " ./\\\"'`!@#$%^&*()-+[]{}|?<>,";
constexpr std::string_view kParamBreakChars = "%*()+-[],";

}  // namespace

bool ScriptUtils::isValidVarName(const std::string& text) {
  return text.find_first_of(kForbiddenNameChars) == std::string::npos;
}

bool ScriptUtils::isValidVarNameExpresion(const std::string& text) {
  if (text.find(' ') != std::string::npos) return false;
  for (const std::string& part : Zorvane3DUtils::splitString(text, '.')) {
    if (!isValidVarName(part)) return false;
  }
  return true;
}

bool ScriptUtils::isLuaName(const std::string& text) {
  if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return false;
  for (const char c : text) {
    // The ASCII ranges are compared by hand, so the answer does not depend on the C locale as
    // isalpha would.
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && c != '_' && !(c >= '0' && c <= '9')) return false;
  }
  return !isLuaReservedKeyword(text);
}

bool ScriptUtils::isParamBreakChar(char c) { return kParamBreakChars.find(c) != std::string_view::npos; }

std::vector<std::string> ScriptUtils::paramSplit(const std::string& text) {
  std::vector<std::string> tokens;
  std::string current;
  bool inQuote = false;
  for (char c : text) {
    if (c == '"' || c == '\'') {
      current += '\\';
      current += c;
      inQuote = !inQuote;
    } else if (c == '\\') {
      current += "\\\\";
    } else if (!inQuote && isParamBreakChar(c)) {
      // The text so far is pushed even when empty, so texts and break characters alternate: "a*-b"
      // gives a, *, an empty text, -, b. Only an empty text at the very end is dropped.
      tokens.push_back(current);
      tokens.emplace_back(1, c);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) tokens.push_back(current);
  return tokens;
}

std::string ScriptUtils::luaGlobalName(const std::string& text) {
  constexpr const char* kHexDigits = "0123456789ABCDEF";
  std::string name;
  for (const char c : text) {
    // Where char is signed, byte 0xC3 would be negative and could not index the hex table; as
    // unsigned it gives "C3".
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
      name += c;
    } else if (byte >= 0x80) {
      name += kHexDigits[byte >> 4];
      name += kHexDigits[byte & 0xF];
    } else {
      name += '_';
    }
  }
  // Tested after the loop, because the hex digits of a byte such as 0x80 can put a digit first.
  if (name.empty() || (name.front() >= '0' && name.front() <= '9')) name.insert(0, "_");
  if (isLuaReservedKeyword(name) || LuaReservedGlobals::contains(name)) name += "_";
  return name;
}

bool ScriptUtils::isLuaReservedKeyword(const std::string& text) {
  static const std::unordered_set<std::string> reserved = {
      "and", "break", "do",  "else", "elseif", "end",    "false", "for",  "function", "goto",  "if",
      "in",  "local", "nil", "not",  "or",     "repeat", "return", "then", "true",     "until", "while"};
  return reserved.count(text) > 0;
}

std::string ScriptUtils::formatStringValue(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      // One pass over the source text, so the backslashes added here are not escaped again.
      case '\\': escaped += "\\\\"; break;
      case '\'': escaped += "\\'"; break;
      case '"': escaped += "\\\""; break;
      case '\n': escaped += "\\n"; break;
      case '\r': escaped += "\\r"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string ScriptUtils::luaMemberAccess(const std::string& name) {
  if (!isLuaReservedKeyword(name) && isValidVarName(name)) return "." + name;
  return "[\"" + formatStringValue(name) + "\"]";
}

std::string ScriptUtils::luaIdText(const std::string& id) {
  if (!Zorvane3DUtils::isInteger(id, false)) return "";
  const std::size_t sign = id.find_first_not_of(" \t\n\v\f\r");
  if (id[sign] == '-') return "";
  // Sign and leading zeros go together: "+007" leaves "7". Nothing left means the number was zero.
  const std::size_t digits = id.find_first_not_of("+0", sign);
  if (digits == std::string::npos) return "0";
  const std::string_view number = std::string_view(id).substr(digits);
  constexpr std::string_view kLargest = "2147483647";
  // Compared as text, so nothing can overflow: more than ten digits is too large, and at equal
  // length text order is numeric order, which refuses "2147483648".
  if (number.size() > kLargest.size() || (number.size() == kLargest.size() && number > kLargest)) return "";
  return std::string(number);
}

}  // namespace Zorvane3D
