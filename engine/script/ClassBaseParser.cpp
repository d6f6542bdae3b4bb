#include "engine/script/ClassBaseParser.h"

#include "engine/document/CodeSchema.h"
#include "engine/script/ElementLuaType.h"
#include "engine/script/ScriptParser.h"
#include "engine/script/ScriptUtils.h"
#include "utils/storage/Zorvane3DUtils.h"

namespace Zorvane3D {

namespace {

std::string assignment(const std::string& attributeName, const std::string& value) {
  return "safeCall(function() model" + ScriptUtils::luaMemberAccess(attributeName) + " = " + value + " end)\n";
}

// What is said when a number attribute gives no number, but the value
// that stays: `mass on the Cube named "Box" is "heavy", which is not a
// number: the mass was not set`.
std::string notANumber(const std::string& elementName, const pugi::xml_node& element, const std::string& attributeName,
                       const std::string& text) {
  const std::string name = element.attribute("name").value();
  const std::string owner = name.empty() ? "a " + elementName : "the " + elementName + " named \"" + name + "\"";
  return attributeName + " on " + owner + " is \"" + text + "\", which is not a number: the " + attributeName +
         " was not set";
}

// The assignment of a number attribute whose text is a name or an
// expression: only a number is given to the object. Anything else (a word
// that names nothing reads as nil) leaves the object's value as it was and
// is said with the attribute, the object and the text as the user wrote
// them, and the value that stays where the object lets it be read.
std::string checkedNumberAssignment(const std::string& attributeName, const std::string& value,
                                    const std::string& said) {
  const std::string member = "model" + ScriptUtils::luaMemberAccess(attributeName);
  return "safeCall(function() local value = " + value + " if type(value) == \"number\" then " + member +
         " = value else local read, kept = pcall(function() return " + member + " end) error(\"" + said +
         "\" .. (read and type(kept) == \"number\" and string.format(\" and stays %g\", kept) or \"\"), 0) end "
         "end)\n";
}

}  // namespace

ScriptResult ClassBaseParser::getScript(std::string elementName, pugi::xml_node& element) {
  if (!schema->getCommand(elementName)) return {};
  return generateClosingOnFailure(element, false,
                                  [&](ScriptResult& result) { generateClass(elementName, element, result); });
}

void ClassBaseParser::generateClass(const std::string& elementName, pugi::xml_node& element, ScriptResult& result) {
  const std::string className = elementName + Zorvane3DUtils::getNextIdStr();
  const std::string xmlId = element.attribute("id").value();
  const std::string level = parser->getNodeLevel(element);
  const std::vector<pugi::xml_attribute> attributes = getNodeAttributes(element);

  emitClassHeader(className, elementName, level, xmlId, result);

  std::string guid = element.attribute("guidId").value();
  if (guid.empty()) guid = element.attribute("guid").value();
  const std::string escapedGuid = escapeQuotes(guid);
  if (!guid.empty()) {
    const char* instance = element.attribute("multiPlayerInstance").as_bool() ? "true" : "false";
    result.script += "safeCall(function() engine.multiplayer:setObjectGuid(model, guid or \"\", \"" + escapedGuid +
                     "\", " + instance + ") end)\n";
    result.script += "safeCall(function() engine.multiplayer:setObjectPlayerGuid(model, playerGuid or \"\") end)\n";
  }

  emitAttributes(elementName, element, attributes, result, false);
  emitGizmo(result);
  emitInitAndAddToScene(result);
  emitChildren(element, result);
  emitAttributes(elementName, element, attributes, result, true);
  result.script += "end\n}\n";

  if (!guid.empty()) {
    result.script += "multiplayerTemplates[\"" + escapedGuid + "\"] = {classObj = " + className + "}\n";
  }
  result.script += "safeCall(" + className + ".init, " + className + ", self)\n";
}

void ClassBaseParser::emitClassHeader(const std::string& className, const std::string& elementName,
                                      const std::string& level, const std::string& xmlId, ScriptResult& result) {
  result.script = className + " = {\n";
  result.script +=
      "init = function(self, parent, guid, playerGuid)\n"
      "self.parent = parent\n"
      "if parent and parent.getNode then\n"
      "self.parentNode = parent:getNode()\n"
      "elseif parent and parent.model then\n"
      "self.parentNode = parent.model:getNode()\n"
      "elseif parent and parent.parentNode then\n"
      "self.parentNode = parent.parentNode\n"
      "else\n"
      "self.parentNode = nil\n"
      "end\n";
  result.script += "local model = " + luaTypeOfElement(elementName) + ".new()\n";
  result.script += "self.model = model\n";
  result.script += "main." + className + "Model = model\n";
  result.script += "model.level = \"" + level + "\"\n";
  const std::string id = ScriptUtils::luaIdText(xmlId);
  if (!id.empty()) {
    result.script += "model.xmlId = " + id + "\n";
    result.script += "objects[" + id + "] = model\n";
  }
}

void ClassBaseParser::emitAttributes(const std::string& elementName, pugi::xml_node& element,
                                     const std::vector<pugi::xml_attribute>& attributes, ScriptResult& result,
                                     bool afterChildren) {
  for (const pugi::xml_attribute& attribute : attributes) {
    const std::string name = attribute.name();
    pugi::xml_node schemaAttribute = schema->getAttribute(elementName, name);
    if (!schemaAttribute) continue;
    if (getBoolAttribute(schemaAttribute, "hidden", false)) continue;
    if (getBoolAttribute(schemaAttribute, "applyAfterChildren", false) != afterChildren) continue;
    const std::string preferred = getStringAttribute(schemaAttribute, "prefer", "");
    if (!preferred.empty() && *element.attribute(preferred.c_str()).value() != '\0') continue;

    const std::string value = attribute.value();
    const std::string lua = getValueByTypeWithPropertyResolution(
        value, element, schemaAttribute, getBoolAttribute(schemaAttribute, "hasAssets", false));
    const std::string type = getStringAttribute(schemaAttribute, "type", "");
    // A blank number or other untyped value renders as nothing; assigning
    // nothing would not compile and take the whole object out of the game,
    // so the property keeps the object's own default instead.
    if (!lua.empty()) {
      // A number as it stands (what the user typed, rendered) needs no check
      // when the game runs.
      const bool checked = (type == "number" || type == "int") && !readsAsWholeNumber(lua);
      result.script += checked ? checkedNumberAssignment(name, lua, escapeQuotes(notANumber(elementName, element, name, value)))
                               : assignment(name, lua);
    }

    if (name == "name") {
      pugi::xml_node command = schema->getCommand(elementName);
      if (!getBoolAttribute(command, "noMainVariable", false)) {
        // Escaped like every other reference to the name, so a quote in a
        // name neither breaks the object nor changes the key.
        result.script += "safeCall(function() main.globalVars[\"" + escapeQuotes(value) + "\"] = model end)\n";
      }
    }
  }
  emitAssetDefaults(elementName, element, result, afterChildren);
}

void ClassBaseParser::emitAssetDefaults(const std::string& elementName, pugi::xml_node& element,
                                        ScriptResult& result, bool afterChildren) {
  for (pugi::xml_node schemaAttribute : schema->getAssetsAttributes(elementName)) {
    const std::string name = schemaAttribute.attribute("name").value();
    const std::string fallback = schemaAttribute.attribute("default").value();
    if (name.empty() || fallback.empty()) continue;
    if (getBoolAttribute(schemaAttribute, "applyAfterChildren", false) != afterChildren) continue;
    if (element.attribute(name.c_str())) continue;
    const std::string lua = getValueByTypeWithPropertyResolution(fallback, element, schemaAttribute, true);
    if (!lua.empty()) result.script += assignment(name, lua);
  }
}

void ClassBaseParser::emitGizmo(ScriptResult& result) {
  result.script += "model.gizmoEnabled = isRunning() and 0 or 1\n";
}

void ClassBaseParser::emitInitAndAddToScene(ScriptResult& result) {
  result.script +=
      "model:init()\n"
      "model:addToScene(self.parentNode)\n";
}

void ClassBaseParser::emitChildren(pugi::xml_node& element, ScriptResult& result) {
  result += parseXmlChilds(element, 1);
}

}  // namespace Zorvane3D
