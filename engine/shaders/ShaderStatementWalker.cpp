#include "engine/shaders/ShaderStatementWalker.h"

#include "engine/shaders/ShaderDefinitionHandler.h"
#include "engine/shaders/ShaderText.h"
#include "utils/storage/FileManager.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace Zorvane3D {

namespace {

std::string attributeOr(const pugi::xml_node& node, const char* name, const char* fallback) {
  const pugi::xml_attribute attribute = node.attribute(name);
  return attribute ? attribute.value() : fallback;
}

bool isNamed(const pugi::xml_node& node, std::string_view name) { return name == node.name(); }

// A channel's picture by the name the asset loader stores it under, as
// every asset attribute reaches the engine ("local:checker.png" is
// "local_checker.png"). A name with no such place stays as written, so the
// shader's load refuses it aloud.
std::string channelPicture(const pugi::xml_node& channel) {
  const std::string written = channel.attribute("picture").value();
  const std::string stored = FileManager::resolveAssetCacheName(written);
  return stored.empty() ? written : stored;
}

enum class Bound { Number, Expression, NotFinite };

// A bound that is a number as a whole text (a float literal, or one that
// does not fit a float), or an expression for the shader to work out.
// Names that read as numbers ("inf", "nan") stay expressions.
Bound readBound(const std::string& text, float& value) {
  std::size_t digit = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
  if (digit < text.size() && text[digit] == '.') ++digit;
  if (digit >= text.size() || !std::isdigit(static_cast<unsigned char>(text[digit]))) return Bound::Expression;
  char* end = nullptr;
  value = std::strtof(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return Bound::Expression;
  return std::isfinite(value) ? Bound::Number : Bound::NotFinite;
}

// How many times a loop from `from` toward `to` by `step` (non-zero, pointing
// toward `to`) runs, at most the cap. The quotient is taken in double and
// given a millionth of slack, so bounds meant as whole steps apart ("0" to
// "0.3" by "0.1") count their last step although float rounding falls short
// of it.
int tripCount(float from, float to, float step) {
  const double steps = std::fabs(static_cast<double>(to) - from) / std::fabs(static_cast<double>(step));
  const double cap = ShaderStatementWalker::maxLoopIterations;
  if (!(steps < cap)) return ShaderStatementWalker::maxLoopIterations;
  return static_cast<int>(std::min(std::floor(steps * (1.0 + 1e-6)) + 1.0, cap));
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
                         channelPicture(child), child.attribute("shader").value());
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
    const Loop loop = forLoop(element, depth);
    if (!loop.error.empty()) handler.reportError(loop.error);
    table[attributeOr(element, "var", "i")] = "float";
    handler.beginBlock(loop.header);
    for (const std::string& statement : loop.opening) handler.addStatement(statement);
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

// Every loop counts with an integer whose end is known before it starts, so
// no bound can keep it running: a float counter stops growing at 2^24 and
// an expression may never be reached. The author's variable is a float
// worked out from the count at the top of the body.
ShaderStatementWalker::Loop ShaderStatementWalker::forLoop(const pugi::xml_node& loop, int depth) {
  const std::string var = attributeOr(loop, "var", "i");
  const std::string counter = "zrv_loop" + std::to_string(depth);
  std::string texts[3] = {numericLiteral(attributeOr(loop, "from", "0")), numericLiteral(attributeOr(loop, "to", "0")),
                          numericLiteral(loop.attribute("step").value())};
  if (texts[2].empty()) texts[2] = "1.0";
  const char* const names[3] = {"from", "to", "step"};
  float values[3] = {0.0f, 0.0f, 0.0f};
  Bound kinds[3];
  for (int index = 0; index < 3; ++index) kinds[index] = readBound(texts[index], values[index]);

  Loop result;
  const auto counted = [&](int count, const std::string& from, const std::string& step) {
    result.header = "for (int " + counter + " = 0; " + counter + " < " + std::to_string(count) + "; ++" + counter + ")";
    result.opening.push_back("float " + var + " = " + from + " + float(" + counter + ") * " + step + ";");
  };
  for (int index = 0; index < 3; ++index) {
    if (kinds[index] != Bound::NotFinite) continue;
    result.error = "For loop '" + var + "': \"" + names[index] + "\" is " + texts[index] + ", not a finite number";
    counted(0, "0.0", "1.0");
    return result;
  }

  if (kinds[0] == Bound::Number && kinds[1] == Bound::Number && kinds[2] == Bound::Number) {
    // The step points from "from" toward "to"; a zero step is one unit.
    const float from = values[0];
    const float to = values[1];
    float step = values[2];
    const bool descending = from > to;
    if (step == 0.0f) {
      step = descending ? -1.0f : 1.0f;
    } else if ((step > 0.0f) == descending) {
      step = -step;
    }
    counted(tripCount(from, to, step), ShaderText::formatGlslFloat(from), ShaderText::formatGlslFloat(step));
    return result;
  }

  // Known only when the shader runs: the loop goes on while the variable is
  // at most "to", and never more than the cap.
  counted(maxLoopIterations, "(" + texts[0] + ")", "(" + texts[2] + ")");
  result.opening.push_back("if (!(" + var + " <= (" + texts[1] + "))) break;");
  return result;
}

}  // namespace Zorvane3D
