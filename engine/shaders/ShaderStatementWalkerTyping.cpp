// Expression typing and literals of the shader definition walk.

#include "engine/shaders/ShaderStatementWalker.h"

#include "engine/shaders/ShaderText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace Zorvane3D {

namespace {

using ShaderText::trimmed;

// Each entry keeps its opening parenthesis, so a name such as "vec3x" does not match, and the type
// is the entry without its last character.
constexpr std::array<std::string_view, 11> typedPrefixes = {
    "vec2(", "vec3(", "vec4(", "ivec2(", "ivec3(", "ivec4(", "mat2(", "mat3(", "mat4(", "int(", "float(",
};

// Calls typed by their first argument alone: "max(0.0, uv)" types as "float", "max(uv, 0.0)" as
// "vec2".
constexpr std::array<std::string_view, 27> firstArgumentFunctions = {
    "mix",  "clamp", "min",  "max",  "abs",  "pow",  "normalize", "floor", "ceil",
    "fract", "mod",  "sqrt", "inversesqrt", "sin", "cos", "tan", "asin", "acos",
    "atan", "exp",   "exp2", "log",  "log2", "sign", "radians", "degrees", "reflect",
};

// Here the edges come first and may be scalars, so the last argument is the one that carries the
// size of the result.
constexpr std::array<std::string_view, 2> lastArgumentFunctions = {"step", "smoothstep"};

// The result type holds whatever the arguments are, even when the argument list is empty or never
// closed.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> fixedResultFunctions = {{
    {"texture2D", "vec4"},
    {"hsv2rgb", "vec3"},
    {"cross", "vec3"},
    {"rotate2d", "mat2"},
}};

// Indexed by the number of selector letters; isSwizzleType() rejects an empty selector before it
// could reach entry 0.
constexpr std::array<std::string_view, 5> swizzleTypes = {"", "float", "vec2", "vec3", "vec4"};

// The array order is the order of the comparisons in conditionText(), whatever order the
// attributes have in the document.
constexpr std::array<std::pair<const char*, std::string_view>, 6> operators = {{
    {"ls", " < "},
    {"le", " <= "},
    {"eq", " == "},
    {"ge", " >= "},
    {"gt", " > "},
    {"ne", " != "},
}};

// ASCII only: the classic locale's isalpha/isalnum, whatever the process
// locale says about bytes above 127.
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Digits count from the first character on, so "2.0 * uv" reads as the identifier "2", which the
// builtin table does not hold, and types as "float".
bool isIdentifierChar(char c) { return isLetter(c) || (c >= '0' && c <= '9') || c == '_'; }

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Letters of different sets may mix ("xg" is a vec2). `type` is written only when the result is
// true.
bool isSwizzleType(std::string_view selector, std::string& type) {
  if (selector.empty() || selector.size() > 4) return false;
  constexpr std::string_view letters = "xyzwrgbastpq";
  for (char c : selector) {
    if (letters.find(c) == std::string_view::npos) return false;
  }
  type = swizzleTypes[selector.size()];
  return true;
}

// The swizzle type behind `text[dot]` when that is a '.' followed by a
// selector; false otherwise.
bool swizzleAt(std::string_view text, std::size_t dot, std::string& type) {
  // `dot` may equal the size of the text, when the name or the closing parenthesis ends it.
  if (dot >= text.size() || text[dot] != '.') return false;
  // Only letters belong to the selector: ".x1" is read as "x" and gives "float", while ".length()"
  // gives six letters and is no swizzle.
  std::size_t end = dot + 1;
  while (end < text.size() && isLetter(text[end])) ++end;
  return isSwizzleType(text.substr(dot + 1, end - dot - 1), type);
}

// Arguments split at top-level commas, each trimmed; an empty text after the
// last comma is no argument.
std::vector<std::string_view> splitArguments(std::string_view text) {
  // The results are views into `text`, so they are valid only as long as the text behind it is.
  std::vector<std::string_view> arguments;
  int depth = 0;
  std::size_t start = 0;
  // Commas inside nested parentheses belong to an inner call: "min(a, b), c" gives "min(a, b)" and
  // "c".
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') {
      ++depth;
    } else if (text[i] == ')') {
      --depth;
    } else if (text[i] == ',' && depth == 0) {
      arguments.push_back(trimmed(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  // "normal," gives one argument, but ", uv" keeps its empty first one, which inferType() then
  // types as "float".
  const std::string_view last = trimmed(text.substr(start));
  if (!last.empty()) arguments.push_back(last);
  return arguments;
}

}  // namespace

std::string ShaderStatementWalker::numericLiteral(const std::string& text) {
  const std::string_view t = trimmed(text);
  // Without this return the digit test would pass on no digits at all and give ".0" or "-.0".
  if (t.empty() || t == "-") return std::string(t);
  // One minus sign is taken off for the test only: "-3" becomes "-3.0", while "--3" still has a
  // '-' among its digits and stays as it is.
  const std::string_view digits = t.front() == '-' ? t.substr(1) : t;
  const bool plainInteger = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  return plainInteger ? std::string(t) + ".0" : std::string(t);
}

// Typing descends into groups and into the first or last argument of a call,
// in a loop over views of the one text. Each descent scans its text, so the
// number of descents is capped: an expression nested deeper than any author
// writes types as "float" instead of costing time quadratic in its length.
std::string ShaderStatementWalker::inferType(const std::string& expression, const TypeTable& table) {
  // Each later value of `t` is a narrower view into `expression`, so descending copies no text.
  std::string_view t = trimmed(expression);
  // One pass more than the cap: maxNestingDepth passes may descend and the last one still reads
  // the term they arrive at.
  for (int descents = 0; descents <= maxNestingDepth; ++descents) {
    // Tested before everything else, so "vec4(c).rgb" is "vec4" and its selector is not looked at.
    for (std::string_view prefix : typedPrefixes) {
      if (t.starts_with(prefix)) return std::string(prefix.substr(0, prefix.size() - 1));
    }
    if (t.empty()) return "float";

    if (t.front() == '(') {
      // The text behind the last ')' is dropped, so "(uv).x" goes on as "uv" and types as "vec2".
      // An unclosed group loses only its '('.
      const std::size_t close = t.rfind(')');
      t = trimmed(close == std::string_view::npos ? t.substr(1) : t.substr(1, close - 1));
      continue;
    }

    std::size_t length = 0;
    while (length < t.size() && isIdentifierChar(t[length])) ++length;
    if (length == 0) return "float";
    const std::string_view identifier = t.substr(0, length);

    if (length < t.size() && t[length] == '(') {
      const std::size_t close = t.rfind(')');
      std::vector<std::string_view> arguments;
      if (close != std::string_view::npos) {
        std::string type;
        // A selector behind the call settles the type without a descent, so "texture2D(tex,
        // uv).rgb" is "vec3" rather than the function's "vec4".
        if (swizzleAt(t, close + 1, type)) return type;
        arguments = splitArguments(t.substr(length + 1, close - length - 1));
      }
      // A call without arguments has nothing to descend into and falls through to the fixed
      // results, then to "float".
      if (!arguments.empty() && contains(firstArgumentFunctions, identifier)) {
        t = arguments.front();
        continue;
      }
      if (!arguments.empty() && contains(lastArgumentFunctions, identifier)) {
        t = arguments.back();
        continue;
      }
      for (const auto& [function, result] : fixedResultFunctions) {
        if (identifier == function) return std::string(result);
      }
      return "float";
    }

    const auto entry = table.find(identifier);
    // An unknown name is "float" even with a selector, as in "unknownName.xyz".
    if (entry == table.end()) return "float";
    std::string type;
    if (swizzleAt(t, length, type)) return type;
    return entry->second;
  }
  return "float";
}

std::string ShaderStatementWalker::inferType(const std::string& expression) {
  return inferType(expression, builtinTypes());
}

std::string ShaderStatementWalker::functionReturnType(const pugi::xml_node& function, const TypeTable& table) {
  // Depth-first in document order, without recursion: the document may nest
  // arbitrarily deep.
  pugi::xml_node node = function.first_child();
  // Only the first ShaderReturn counts, at whatever depth it sits; later ones are not compared
  // with it.
  while (node && std::string_view(node.name()) != "ShaderReturn") {
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && node != function && !node.next_sibling()) node = node.parent();
    // The climb stops at `function`, so the walk does not run on into the siblings of the function
    // itself. A null node then ends the loop.
    node = node && node != function ? node.next_sibling() : pugi::xml_node();
  }
  if (!node) return "void";
  // numericLiteral() also trims, so a value of spaces counts as empty and gives "void", where
  // inferType() would have said "float".
  const std::string value = numericLiteral(node.attribute("value").value());
  if (value.empty()) return "void";
  return inferType(value, table);
}

// The comparisons that are set are alternatives, joined with "||": ls='0' and gt='1' on x give "x
// < 0.0 || x > 1.0". `var` goes in exactly as written, spaces included, while the values are
// trimmed and whole numbers become float literals.
std::string ShaderStatementWalker::conditionText(const pugi::xml_node& condition) {
  const std::string var = condition.attribute("var").value();
  if (var.empty()) return "false";
  std::string result;
  for (const auto& [attribute, operatorText] : operators) {
    const std::string value = condition.attribute(attribute).value();
    // An attribute that is present but empty counts as not set.
    if (value.empty()) continue;
    if (!result.empty()) result += " || ";
    result += var;
    result += operatorText;
    result += numericLiteral(value);
  }
  // A variable without any comparison is tested for being non-zero.
  if (result.empty()) return var + " != 0.0";
  return result;
}

// The names the generated programs declare for the statements.
const ShaderStatementWalker::TypeTable& ShaderStatementWalker::builtinTypes() {
  // Built on the first call and shared by all later ones, so the returned reference stays valid.
  static const TypeTable builtins = {
      {"uv", "vec2"},           {"resolution", "vec2"},     {"pixelSize", "vec2"},
      {"mouse", "vec2"},        {"position", "vec3"},       {"normal", "vec3"},
      {"worldPosition", "vec3"}, {"cameraPosition", "vec3"}, {"lightPosition", "vec3"},
      {"lightColor", "vec3"},   {"ambientColor", "vec3"},   {"outColor", "vec4"},
      {"time", "float"},        {"nearClip", "float"},      {"farClip", "float"},
      {"invViewProj", "mat4"},
  };
  return builtins;
}

}  // namespace Zorvane3D
