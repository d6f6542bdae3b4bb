// Error reporting of the generator: generation errors go to the engine's
// log, once each at critical level naming their block, and to the
// listener; a failed compile check names the attribute that broke it, and
// an attribute naming a function no Function holds is an error too.
#include "engine/script/ScriptParser.h"

#include "engine/document/CodeSchema.h"
#include "engine/script/FunctionNameCheck.h"
#include "engine/script/LuaChunkCheck.h"
#include "engine/script/ScriptErrorLine.h"

#include <cstring>

namespace Zorvane3D {

namespace {

// The `line`th line of `text`, counted from 1; empty past its end.
std::string_view lineOf(std::string_view text, long long line) {
  std::size_t start = 0;
  for (long long at = 1; at < line; ++at) {
    start = text.find('\n', start);
    if (start == std::string_view::npos) return {};
    ++start;
  }
  if (line < 1 || start > text.size()) return {};
  const std::size_t end = text.find('\n', start);
  return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// Whether `value` stands in `line` once at least outside a string: a text
// the generator quoted is no expression, and breaks nothing.
bool appearsUnquoted(std::string_view line, std::string_view value) {
  for (std::size_t at = line.find(value); at != std::string_view::npos; at = line.find(value, at + 1)) {
    if (at == 0 || (line[at - 1] != '"' && line[at - 1] != '\'')) return true;
  }
  return false;
}

}  // namespace

void ScriptParser::handleErrors(ScriptResult& result) {
  for (const ScriptError& error : result.errors) {
    ScriptErrorLine::say(ScriptErrorLine::kCompileError, ScriptErrorLine::blockOf(error.node), error.message);
  }
}

bool ScriptParser::validateAndRecover(ScriptResult& result, const std::string&, int) {
  return validator->validateGenerated(result.script);
}

ScriptError ScriptParser::compileError(pugi::xml_node& element, const ScriptText& text, const std::string& message) {
  const LuaChunkCheck::Message parts = LuaChunkCheck::splitMessage(message);
  ScriptError error(element, parts.text);
  error.attribute = failedAttribute(element, parts.line > 0 ? lineOf(text.str(), parts.line) : std::string_view());
  return error;
}

std::string ScriptParser::failedAttribute(const pugi::xml_node& element, std::string_view line) {
  // Numbers go into the Lua as typed, so one that is no expression breaks
  // it wherever Lua notices (an unfinished long string only at the end).
  for (const pugi::xml_attribute attribute : element.attributes()) {
    if (*attribute.value() == '\0') continue;
    const std::string type = schema->getAttributeType(element.name(), attribute.name());
    if (type != "number" && type != "int") continue;
    if (!validator->validateScript(std::string("return ") + attribute.value())) return attribute.name();
  }
  // Of the values the failing line holds as typed, one that is no
  // expression on its own broke it (the "1 +" of "if (score == 1 +) then"),
  // not the longer one beside it; else the longest.
  std::string found;
  std::size_t foundLength = 0;
  bool foundBroken = false;
  for (const pugi::xml_attribute attribute : element.attributes()) {
    const std::size_t length = std::strlen(attribute.value());
    if (length == 0 || line.find(attribute.value()) == std::string_view::npos) continue;
    const bool broken = appearsUnquoted(line, attribute.value()) &&
                        !validator->validateScript(std::string("return ") + attribute.value());
    if (broken != foundBroken ? broken : length > foundLength) {
      found = attribute.name();
      foundLength = length;
      foundBroken = broken;
    }
  }
  return found;
}

void ScriptParser::reportErrors(pugi::xml_node scope, ScriptResult& result) {
  // A pass checked aside is generated again should a check fail; its
  // errors are not yet all known, and are said once, by the pass that
  // knows them.
  if (validator->isDeferring()) return;
  // Said of every generation, whatever form: a rename elsewhere in the
  // document changes what a caller finds.
  if (scope) FunctionNameCheck(*schema, scope).addErrorsWithin(scope, result.errors);
  handleErrors(result);
  if (errorsListener) errorsListener(scope, result.errors);
}

}  // namespace Zorvane3D
