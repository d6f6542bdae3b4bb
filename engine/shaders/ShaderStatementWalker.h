#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

namespace Zorvane3D {

class ShaderDefinitionHandler;

// Reads the block language of a `Shader` element (parameters, channels,
// vertex and pixel stages, user functions and their statements) and reports
// it, in document order, as calls on a ShaderDefinitionHandler. Numbers become
// float literals and declared variables and function signatures get GLSL
// types guessed from their values, so both receivers (the shader object and
// the script generator's Lua emitter) see the same texts.
//
// Little is validated: incomplete elements produce nothing, unknown
// statements become a comment statement, and malformed expressions are passed
// on for the GLSL compiler to reject. Blocks nested deeper than
// maxNestingDepth are replaced by a comment statement, so a hostile document
// cannot exhaust the stack. Every `For` counts with an integer and runs at
// most maxLoopIterations times; a numeric bound that is no finite float is
// reported to the receiver as an error and its loop runs no time.
class ShaderStatementWalker {
public:
  // Name -> GLSL type name, e.g. "uv" -> "vec2".
  using TypeTable = std::map<std::string, std::string, std::less<>>;

  // Deepest nesting of blocks in a stage or function, and of groups and
  // calls in an expression.
  static constexpr int maxNestingDepth = 128;
  // The most times one loop runs.
  static constexpr int maxLoopIterations = 4096;

  // Walks the children of a `Shader` element into `handler`.
  static void walkDefinition(const pugi::xml_node& definition, ShaderDefinitionHandler& handler);

  // A plain integer ("42", "-3") gets ".0"; anything else is only trimmed.
  static std::string numericLiteral(const std::string& text);

  // The GLSL type of an expression's leading term (constructor, group, call
  // or name, with an optional swizzle); "float" when nothing is known, and
  // for groups and calls nested deeper than maxNestingDepth.
  static std::string inferType(const std::string& expression, const TypeTable& table);
  // The same against the built-in names alone.
  static std::string inferType(const std::string& expression);

  // "void" without a valued `ShaderReturn`, else the type of the first one's
  // value in document order.
  static std::string functionReturnType(const pugi::xml_node& function, const TypeTable& table);

  // The condition of an `If` or `ElseIf`, without the surrounding
  // parentheses; several comparisons are joined with " || ".
  static std::string conditionText(const pugi::xml_node& condition);

private:
  static const TypeTable& builtinTypes();
  static void walkFunction(const pugi::xml_node& function, ShaderDefinitionHandler& handler, const TypeTable& table);
  static void walkStatement(const pugi::xml_node& element, ShaderDefinitionHandler& handler, TypeTable& table,
                            int depth);
  static void walkBranchBody(const pugi::xml_node& branch, ShaderDefinitionHandler& handler, TypeTable& table,
                             int depth);
  static void walkStage(const pugi::xml_node& element, ShaderDefinitionHandler& handler, TypeTable& table,
                        int depth);
  struct Loop {
    std::string header;
    // The statements that open the body: the loop variable, and for bounds
    // known only when the shader runs, the test that ends the loop.
    std::vector<std::string> opening;
    // Empty unless a bound is refused.
    std::string error;
  };
  static Loop forLoop(const pugi::xml_node& loop, int depth);
};

}  // namespace Zorvane3D
