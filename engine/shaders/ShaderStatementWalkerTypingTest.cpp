/*
 * Checks how literals, expressions, function returns and conditions turn into GLSL text and type
 * names. Most tests run a table of inputs and expected strings through one static method of
 * ShaderStatementWalker, with the input in the failure message. The function and condition tests
 * first parse a small XML element and hand its root node over. The nesting tests build their
 * expressions in code, around and far beyond the cap on descents.
 */
#include "engine/shaders/ShaderStatementWalker.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

using namespace Zorvane3D;

namespace {

// A parse error is reported with the XML but does not stop the test, which goes on with whatever
// was loaded.
pugi::xml_document parse(const std::string& xml) {
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(xml.c_str())) << xml;
  return document;
}

}  // namespace

// Only digits with at most one leading minus gain ".0". "+2", "- 3" and "1 2" hold other
// characters and come back unchanged, as does "\v5", since a vertical tab is not trimmed.
TEST(ShaderStatementWalkerTyping, numericLiteralMakesOnlyPlainIntegersFloat) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"", ""},       {"   ", ""},      {" 42 ", "42.0"}, {"-3", "-3.0"},   {"-", "-"},
      {" - ", "-"},   {"1.5", "1.5"},   {"1e3", "1e3"},   {"+2", "+2"},     {"x", "x"},
      {"- 3", "- 3"}, {"007", "007.0"}, {"--3", "--3"},   {"1 2", "1 2"},   {"\r\n5\t", "5.0"},
      {"\v5", "\v5"},
  };
  for (const auto& c : cases) {
    // The brackets make leading and trailing whitespace visible in a failure message.
    EXPECT_EQ(ShaderStatementWalker::numericLiteral(c.text), c.expected) << "[" << c.text << "]";
  }
}

TEST(ShaderStatementWalkerTyping, inferTypeTypesTheLeadingTermAgainstTheBuiltins) {
  const struct {
    const char* expression;
    const char* expected;
  } cases[] = {
      // Empty and constructors; the prefix wins over anything behind it.
      {"", "float"},
      {"  ", "float"},
      {"vec3(1.0)", "vec3"},
      {" vec2(uv)", "vec2"},
      {"ivec2(1)", "ivec2"},
      {"mat3(1.0)", "mat3"},
      {"int(time)", "int"},
      {"float(uv)", "float"},
      {"vec4(c).rgb", "vec4"},
      // Names and swizzles.
      {"uv", "vec2"},
      {"outColor", "vec4"},
      {"invViewProj", "mat4"},
      {"uv.x", "float"},
      {"uv.xyx", "vec3"},
      {"uv.xyzw", "vec4"},
      {"normal.rgba", "vec4"},
      {"uv.st", "vec2"},
      {"uv.xg", "vec2"},
      {"uv.xyzwx", "vec2"},
      {"uv.length()", "vec2"},
      {"uv.", "vec2"},
      {"uv.x1", "float"},
      {"unknownName", "float"},
      {"unknownName.xyz", "float"},
      {"Uv", "float"},
      // Groups.
      {"(uv)", "vec2"},
      {"(uv).x", "vec2"},
      {"( normal ) * 2.0", "vec3"},
      {"(uv", "vec2"},
      {"()", "float"},
      // Calls.
      {"texture2D(tex, uv)", "vec4"},
      {"texture2D(tex, uv).rgb", "vec3"},
      {"smoothstep(0.0, 1.0, uv)", "vec2"},
      {"step(0.5, normal,)", "vec3"},
      {"max(uv, 0.0)", "vec2"},
      {"mix(normal, uv, 0.5)", "vec3"},
      {"abs((uv))", "vec2"},
      {"max(min(normal, 1.0), 0.0)", "vec3"},
      {"clamp(, uv)", "float"},
      {"length(uv)", "float"},
      {"cross(a, b)", "vec3"},
      {"hsv2rgb(c)", "vec3"},
      {"rotate2d(a)", "mat2"},
      {"mix()", "float"},
      {"max(uv", "float"},
      {"myFunction(uv)", "float"},
      // Operators after the leading term are not looked at.
      {"-uv", "float"},
      {"uv * 2.0", "vec2"},
      {"2.0 * uv", "float"},
      {"1.5", "float"},
  };
  for (const auto& c : cases) {
    // The one-argument overload looks names up in the builtin table, so "uv", "normal" and
    // "outColor" are known here, while "Uv" is not: the lookup is case-sensitive.
    EXPECT_EQ(ShaderStatementWalker::inferType(c.expression), c.expected) << "[" << c.expression << "]";
  }
}

TEST(ShaderStatementWalkerTyping, inferTypeReadsTheGivenTableInsteadOfTheBuiltins) {
  // "uv" gets another type than its builtin one to show which table is read. "blank" shows that
  // the type of a known name is returned as it stands, even when empty.
  const ShaderStatementWalker::TypeTable table = {{"uv", "vec3"}, {"tint", "vec4"}, {"blank", ""}};
  EXPECT_EQ(ShaderStatementWalker::inferType("uv", table), "vec3");
  EXPECT_EQ(ShaderStatementWalker::inferType("tint * 0.5", table), "vec4");
  // "normal" is a builtin, but a given table replaces the builtins instead of adding to them.
  EXPECT_EQ(ShaderStatementWalker::inferType("normal", table), "float");
  EXPECT_EQ(ShaderStatementWalker::inferType("max(tint.rg, 0.0)", table), "vec2");
  EXPECT_EQ(ShaderStatementWalker::inferType("blank", table), "");
}

TEST(ShaderStatementWalkerTyping, inferTypeDescendsAsDeepAsTheNestingCapAndTypesDeeperExpressionsAsFloat) {
  const int cap = ShaderStatementWalker::maxNestingDepth;
  // Each pair of parentheses costs one descent, so grouped(2) is "((uv))" and needs two.
  const auto grouped = [](int depth) { return std::string(depth, '(') + "uv" + std::string(depth, ')'); };
  // Each level is a call with a second argument, so the commas have to be split at every depth:
  // called(2) is "max(abs(normal, 1.0), 1.0)".
  const auto called = [](int depth) {
    std::string prefix;
    std::string suffix;
    for (int i = 0; i < depth; ++i) {
      prefix += i % 2 ? "abs(" : "max(";
      suffix += ", 1.0)";
    }
    return prefix + "normal" + suffix;
  };
  EXPECT_EQ(ShaderStatementWalker::inferType(grouped(cap)), "vec2");
  // One level too many: the loop ends before the name inside is read, so the answer is the
  // fallback and not the type of "uv".
  EXPECT_EQ(ShaderStatementWalker::inferType(grouped(cap + 1)), "float");
  EXPECT_EQ(ShaderStatementWalker::inferType(called(cap)), "vec3");
  EXPECT_EQ(ShaderStatementWalker::inferType(called(cap + 1)), "float");
  // The same depth as the line above, yet typed, because the selector behind the outermost call is
  // read before any descent.
  EXPECT_EQ(ShaderStatementWalker::inferType(called(cap + 1) + ".xy"), "vec2");
}

// A hostile document may hold an expression of a million levels.
TEST(ShaderStatementWalkerTyping, inferTypeOfAHugelyNestedExpressionReturnsPromptly) {
  // Without closing parentheses each descent takes off one '(' and keeps the rest, so this covers
  // the unclosed branch; the next check covers the closed one.
  const std::string opened = std::string(1000000, '(') + "uv";
  EXPECT_EQ(ShaderStatementWalker::inferType(opened), "float");
  EXPECT_EQ(ShaderStatementWalker::inferType(opened + std::string(1000000, ')')), "float");
  std::string calls;
  // Calls cost more than groups, since each descent also splits the remaining text into arguments;
  // the cap bounds how often that happens.
  for (int i = 0; i < 200000; ++i) calls += "abs(";
  calls += "uv";
  for (int i = 0; i < 200000; ++i) calls += ", 1.0)";
  EXPECT_EQ(ShaderStatementWalker::inferType(calls), "float");
}

// A return nested in If and For comes before a later sibling of the If, so its type wins. A first
// return without a value gives "void" even when a later one has a value.
TEST(ShaderStatementWalkerTyping, functionReturnTypeIsTheTypeOfTheFirstReturnInDocumentOrder) {
  const ShaderStatementWalker::TypeTable table = {{"uv", "vec2"}, {"c", "vec4"}};
  const struct {
    const char* function;
    const char* expected;
  } cases[] = {
      {"<Function name='f'/>", "void"},
      {"<Function name='f'><Var var='x' value='uv'/></Function>", "void"},
      {"<Function name='f'><ShaderReturn value='uv'/><ShaderReturn value='c'/></Function>", "vec2"},
      {"<Function name='f'><If var='x'><For><ShaderReturn value='c'/></For></If><ShaderReturn value='uv'/></Function>",
       "vec4"},
      {"<Function name='f'><If var='x'/><Else><ShaderReturn value=' uv '/></Else></Function>", "vec2"},
      {"<Function name='f'><ShaderReturn/><ShaderReturn value='uv'/></Function>", "void"},
      {"<Function name='f'><ShaderReturn value='1'/></Function>", "float"},
      {"<Function name='f'><ShaderReturn value='vec3(uv, 1.0)'/></Function>", "vec3"},
  };
  for (const auto& c : cases) {
    // The nodes are handles into the document, so it has to stay alive while the function is
    // walked.
    const pugi::xml_document document = parse(c.function);
    EXPECT_EQ(ShaderStatementWalker::functionReturnType(document.first_child(), table), c.expected) << c.function;
  }
}

// The case with all of ne, ge, eq and le lists them in another order than the output, which
// follows the operator table: le, eq, ge, ne. The case with spaces in `var` keeps them, hence the
// two spaces before "<=".
TEST(ShaderStatementWalkerTyping, conditionTextJoinsTheSetComparisonsInFixedOrder) {
  const struct {
    const char* element;
    const char* expected;
  } cases[] = {
      {"<If/>", "false"},
      {"<If var='' gt='1'/>", "false"},
      {"<If var='x'/>", "x != 0.0"},
      {"<If var='x' gt=''/>", "x != 0.0"},
      {"<If var='x' gt='1'/>", "x > 1.0"},
      {"<If var='x' gt='1' ls='0'/>", "x < 0.0 || x > 1.0"},
      {"<If var='x' ne='1' ge='2' eq='3' le='4'/>", "x <= 4.0 || x == 3.0 || x >= 2.0 || x != 1.0"},
      {"<If var='x' ls=' y * 2.0 '/>", "x < y * 2.0"},
      {"<If var=' uv.x ' le='0.5'/>", " uv.x  <= 0.5"},
      {"<ElseIf var='a' eq='-1'/>", "a == -1.0"},
  };
  for (const auto& c : cases) {
    const pugi::xml_document document = parse(c.element);
    EXPECT_EQ(ShaderStatementWalker::conditionText(document.first_child()), c.expected) << c.element;
  }
}
