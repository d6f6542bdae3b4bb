#include "engine/shaders/ShaderStatementWalker.h"

#include "engine/shaders/ShaderDefinitionHandler.h"
#include "engine/shaders/ShaderText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace Zorvane3D {

namespace {

// A loop never runs more than this many times, however far "to" lies.
constexpr float maxLoopIterations = 4096.0f;

std::string attributeOr(const pugi::xml_node& node, const char* name, const char* fallback) {
  const pugi::xml_attribute attribute = node.attribute(name);
  return attribute ? attribute.value() : fallback;
}

bool isNamed(const pugi::xml_node& node, std::string_view name) { return name == node.name(); }

// True when the whole text is a finite float.
bool parseFloat(const std::string& text, float& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtof(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(value);
}

void reportTooDeep(const pugi::xml_node& element, ShaderDefinitionHandler& handler) {
  handler.addStatement(std::string("// block nested too deeply: ") + element.name());
}

}  // namespace

void ShaderStatementWalker::walkDefinition(const pugi::xml_node& definition, ShaderDefinitionHandler& handler) {
  // Parameter types go in first, so every stage sees every parameter, also
  // one declared after it.
  TypeTable table = builtinTypes();
  for (const pugi::xml_node& child : definition.children()) {
    if (!isNamed(child, "ShaderParam")) continue;
    const std::string type = attributeOr(child, "type", "float");
    table[child.attribute("name").value()] = type == "color" ? "vec4" : type;
  }

  for (const pugi::xml_node& child : definition.children()) {
    const std::string_view name = child.name();
    if (name == "ShaderParam") {
      handler.addParam(child.attribute("name").value(), attributeOr(child, "type", "float"),
                       child.attribute("value").value());
    } else if (name == "ShaderChannel") {
      handler.addChannel(child.attribute("name").value(), attributeOr(child, "source", "Picture"),
                         child.attribute("picture").value(), child.attribute("shader").value());
    } else if (name == "VertexShader" || name == "PixelShader") {
      if (name == "VertexShader") {
        handler.beginVertex();
      } else {
        handler.beginPixel();
      }
      // Each stage declares into its own copy: one stage's variables are
      // unknown in another.
      TypeTable stageTable = table;
      walkStage(child, handler, stageTable, 0);
    } else if (name == "Function") {
      walkFunction(child, handler, table);
    }
  }
}

void ShaderStatementWalker::walkFunction(const pugi::xml_node& function, ShaderDefinitionHandler& handler,
                                         const TypeTable& table) {
  const std::string name = function.attribute("name").value();
  if (name.empty()) return;

  TypeTable local = table;
  std::string parameters;
  pugi::xml_node body = function.first_child();
  for (; body && isNamed(body, "Var"); body = body.next_sibling()) {
    const std::string var = body.attribute("var").value();
    if (var.empty()) continue;
    const std::string type = inferType(numericLiteral(body.attribute("value").value()), local);
    local[var] = type;
    if (!parameters.empty()) parameters += ", ";
    parameters += type + " " + var;
  }

  // The return value may name a local variable of the body, so the body's
  // top-level declarations are typed before the return type is.
  TypeTable withLocals = local;
  for (pugi::xml_node child = body; child; child = child.next_sibling()) {
    const std::string var = child.attribute("var").value();
    if (!isNamed(child, "Var") || var.empty()) continue;
    withLocals[var] = inferType(numericLiteral(child.attribute("value").value()), withLocals);
  }

  handler.beginFunction(functionReturnType(function, withLocals) + " " + name + "(" + parameters + ")");
  for (pugi::xml_node child = body; child; child = child.next_sibling()) {
    walkStatement(child, handler, local, 0);
  }
  handler.endFunction();
}

void ShaderStatementWalker::walkStatement(const pugi::xml_node& element, ShaderDefinitionHandler& handler,
                                          TypeTable& table, int depth) {
  const std::string_view name = element.name();
  if (name.empty() || name == "Comment") return;

  if (name == "If") {
    if (depth >= maxNestingDepth) return reportTooDeep(element, handler);
    handler.beginBlock("if (" + conditionText(element) + ")");
    walkBranchBody(element, handler, table, depth + 1);
    handler.endBlock();
  } else if (name == "Var") {
    const std::string var = element.attribute("var").value();
    if (var.empty()) return;
    std::string value = numericLiteral(element.attribute("value").value());
    if (value.empty()) value = "0.0";
    const std::string type = inferType(value, table);
    table[var] = type;
    handler.addStatement(type + " " + var + " = " + value + ";");
  } else if (name == "Set" || name == "Increment") {
    const std::string var = element.attribute("var").value();
    const std::string value = numericLiteral(element.attribute("value").value());
    if (var.empty() || value.empty()) return;
    handler.addStatement(var + (name == "Set" ? " = " : " += ") + value + ";");
  } else if (name == "For") {
    if (depth >= maxNestingDepth) return reportTooDeep(element, handler);
    const std::string header = forHeader(element);
    table[attributeOr(element, "var", "i")] = "float";
    handler.beginBlock(header);
    walkStage(element, handler, table, depth + 1);
    handler.endBlock();
  } else if (name == "ShaderReturn") {
    const std::string value = numericLiteral(element.attribute("value").value());
    handler.addStatement(value.empty() ? "return;" : "return " + value + ";");
  } else if (name == "ShaderCode") {
    const std::string_view code = element.attribute("code").value();
    std::size_t start = 0;
    while (start <= code.size()) {
      const std::size_t end = std::min(code.find('\n', start), code.size());
      const std::string_view line = ShaderText::trimmed(code.substr(start, end - start));
      if (!line.empty()) handler.addStatement(std::string(line));
      start = end + 1;
    }
  } else {
    handler.addStatement("// unsupported block: " + std::string(name));
  }
}

// An `ElseIf` or `Else` closes the branch before it and opens its own, so a
// chain nested inside one another gives the same blocks as siblings do.
void ShaderStatementWalker::walkBranchBody(const pugi::xml_node& branch, ShaderDefinitionHandler& handler,
                                           TypeTable& table, int depth) {
  for (const pugi::xml_node& child : branch.children()) {
    const bool elseIf = isNamed(child, "ElseIf");
    if (!elseIf && !isNamed(child, "Else")) {
      walkStatement(child, handler, table, depth);
      continue;
    }
    if (depth >= maxNestingDepth) {
      reportTooDeep(child, handler);
      continue;
    }
    handler.endBlock();
    handler.beginBlock(elseIf ? "else if (" + conditionText(child) + ")" : "else");
    walkBranchBody(child, handler, table, depth + 1);
  }
}

void ShaderStatementWalker::walkStage(const pugi::xml_node& element, ShaderDefinitionHandler& handler,
                                      TypeTable& table, int depth) {
  for (const pugi::xml_node& child : element.children()) walkStatement(child, handler, table, depth);
}

std::string ShaderStatementWalker::forHeader(const pugi::xml_node& loop) {
  const std::string var = attributeOr(loop, "var", "i");
  std::string from = numericLiteral(attributeOr(loop, "from", "0"));
  std::string to = numericLiteral(attributeOr(loop, "to", "0"));
  std::string step = numericLiteral(loop.attribute("step").value());
  if (step.empty()) step = "1.0";
  std::string comparison = "<=";

  // Numeric bounds are made safe to run: the step points from "from" toward
  // "to" and the count is capped. Names and expressions stay as written.
  float fromValue = 0.0f;
  float toValue = 0.0f;
  float stepValue = 0.0f;
  if (parseFloat(from, fromValue) && parseFloat(to, toValue) && parseFloat(step, stepValue)) {
    const bool descending = fromValue > toValue;
    if (descending) comparison = ">=";
    if (stepValue == 0.0f) {
      stepValue = descending ? -1.0f : 1.0f;
    } else if ((stepValue > 0.0f) == descending) {
      stepValue = -stepValue;
    }
    // Compared as a float, not converted to an integer: the quotient of
    // extreme bounds does not fit one.
    if (std::fabs(toValue - fromValue) / std::fabs(stepValue) >= maxLoopIterations) {
      toValue = fromValue + (maxLoopIterations - 1.0f) * stepValue;
    }
    from = ShaderText::formatGlslFloat(fromValue);
    to = ShaderText::formatGlslFloat(toValue);
    step = ShaderText::formatGlslFloat(stepValue);
  }

  return "for (float " + var + " = " + from + "; " + var + " " + comparison + " " + to + "; " + var + " += " + step +
         ")";
}

}  // namespace Zorvane3D
