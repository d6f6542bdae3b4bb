/*
 * Generates a block that loads a stored value, falls back when it is nil and assigns the result to
 * the target. The fallback depends on the target's type, which targetClass and the schema
 * determine together.
 */
#include "engine/commands/LoadParser.h"

#include "engine/commands/SaveFileArguments.h"
#include "engine/document/CodeSchema.h"
#include "engine/script/ScriptParser.h"

namespace Zorvane3D {

namespace {

// The enclosing object's element type or the main variable's, whose schema
// says what type the target property has.
std::string targetClass(CommandBase& command, ScriptParser& parser, pugi::xml_node& element,
                        const std::string& target, std::string& property) {
  // For "a.b.c" the owner is the variable "a.b" and the property "c". A name without a dot, or
  // with only a leading one as in ".x", belongs to the enclosing object; outside any object the
  // owner stays empty.
  property = target;
  const std::size_t dot = target.rfind('.');
  if (dot != std::string::npos && dot > 0) {
    property = target.substr(dot + 1);
    return parser.getMainVariableType(target.substr(0, dot));
  }
  if (dot != std::string::npos) property = target.substr(dot + 1);
  const ContextInfo& context = command.contextOf(element);
  return context.insideObject ? context.className : std::string();
}

}  // namespace

ScriptResult LoadParser::getScript(std::string name, pugi::xml_node& element) {
  const SaveFileArguments load = SaveFileArguments::read(*this, element, name);
  const std::string target = getValue(element, name, "target", Code, "");
  ScriptResult result;
  if (load.file.empty() || load.key.empty() || target.empty()) return result;

  std::string property;
  // The attribute's raw text is split here, not the generated code in target.
  const std::string owner = targetClass(*this, *parser, element, element.attribute("target").value(), property);
  const std::string type = owner.empty() ? std::string() : schema->getAttributeType(owner, property);
  // A string target falls back to itself, so the final assignment leaves its value unchanged.
  const std::string fallback = isStringSchemaType(type) ? target : "0";
  // Its own block: a local per Load would add up in the enclosing block.
  result.script = "do\n"
                  "local loadedValue = engine.saveLoad:loadValue(" + load.file + ", " + load.key + ", " +
                  load.crossProject + ")\n"
                  "if loadedValue == nil then loadedValue = " + fallback + " end\n" +
                  target + " = loadedValue\n"
                  "end\n";
  return result;
}

}  // namespace Zorvane3D
