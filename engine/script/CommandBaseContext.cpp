// Conditions, context and event guards of the command generator base.
#include "engine/script/CommandBase.h"

#include "engine/script/ScriptParser.h"
#include "engine/script/ScriptUtils.h"
#include "utils/storage/XmlTreeWalk.h"
#include "utils/storage/XmlUtils.h"

#include <cstring>
#include <string_view>

namespace Zorvane3D {

namespace {

struct Comparison {
  const char* attribute;
  const char* luaOperator;
};

// Less-than is "ls"; "lt" is no comparison.
constexpr Comparison kComparisons[] = {{"ls", " < "},  {"le", " <= "}, {"eq", " == "},
                                       {"ge", " >= "}, {"gt", " > "},  {"ne", " ~= "}};

const char* comparisonOperator(const char* attribute) {
  for (const Comparison& comparison : kComparisons) {
    if (std::strcmp(comparison.attribute, attribute) == 0) return comparison.luaOperator;
  }
  return nullptr;
}

bool startsWithCamera(const char* text) { return std::string_view(text).rfind("camera.", 0) == 0; }

}  // namespace

ContextInfo CommandBase::analyzeContext(pugi::xml_node& element) {
  const ScriptParser::GenerationScope scope(*parser);
  return contextOf(element);
}

const ContextInfo& CommandBase::contextOf(pugi::xml_node& element) {
  // An element's scope depends on its parent alone: the parent's own scope
  // plus what the parent itself declares. Scopes are kept per parent, so
  // the children of one parent, however many, share one walk.
  return parser->scopeBelow(element.parent(), [this](pugi::xml_node parent, const ContextInfo* outer) {
    ContextInfo context;
    if (isModelType(parent.name())) {
      context.className = parent.name();
      context.insideObject = true;
    } else if (outer) {
      context.className = outer->className;
      context.insideObject = outer->insideObject;
    }
    std::vector<std::string> own;
    collectVariablesFromNode(parent, own);
    for (const std::string& name : own) context.addVariable(name);
    if (outer) {
      for (const std::string& name : outer->variables) context.addVariable(name);
    }
    return context;
  });
}

void CommandBase::collectVariablesFromNode(pugi::xml_node& node, std::vector<std::string>& variables) {
  for (pugi::xml_node child : node.children("Var")) {
    const std::string name = child.attribute("var").value();
    if (!name.empty()) variables.push_back(name);
  }
  if (std::strcmp(node.name(), "For") == 0) {
    const std::string name = node.attribute("var").value();
    if (!name.empty()) variables.push_back(name);
  }
}

std::string CommandBase::getConditionScript(pugi::xml_node& element, const std::string& attributeName) {
  const std::string command = element.name();
  std::string left;
  if (!XmlUtils::getAttributeByName(element, attributeName.c_str()).empty()) {
    left = getValue(element, command, attributeName, Code, "");
  }
  std::string condition;
  for (const pugi::xml_attribute& attribute : XmlUtils::getAttributesExcludingName(element, attributeName.c_str())) {
    const char* luaOperator = comparisonOperator(attribute.name());
    if (!luaOperator) continue;
    if (!condition.empty()) condition += " or ";
    condition += left + luaOperator + getValue(element, command, attribute.name(), Value, "");
  }
  return condition;
}

bool CommandBase::isInsideLoop(pugi::xml_node& element) {
  for (pugi::xml_node ancestor = element.parent(); ancestor; ancestor = ancestor.parent()) {
    if (parser->GetCommandName(ancestor) == "Loop") return true;
  }
  return false;
}

bool CommandBase::hasCameraManipulation(const pugi::xml_node& element) {
  bool found = false;
  XmlTreeWalk::preOrder(element, [&](pugi::xml_node node) {
    if (node == element) return XmlTreeWalk::Step::Into;
    if (node.type() != pugi::node_element) return XmlTreeWalk::Step::Over;
    const std::string_view name = node.name();
    found = name == "SetCamera" || name == "MoveCamera" ||
            ((name == "Set" || name == "Increment") && startsWithCamera(node.attribute("var").value())) ||
            (name == "Animate" && startsWithCamera(node.attribute("property").value()));
    return found ? XmlTreeWalk::Step::Stop : XmlTreeWalk::Step::Into;
  });
  return found;
}

std::string CommandBase::getLoopSafeEventStart(const std::string& eventKey) {
  // Keyed by the object itself, not its document id: clones of one element
  // share the id but each registers its own listener. The table holds its
  // objects weakly, so a removed object's keys go with it. No locals: a
  // loop body may hold any number of these. The key sits in a Lua string:
  // escaped, an odd key cannot break out of it.
  const std::string key = "['" + ScriptUtils::formatStringValue(eventKey) + "']";
  return "if not _G._mouseEvents then _G._mouseEvents = setmetatable({}, {__mode = 'k'}) end\n"
         "if model and not (_G._mouseEvents[model] or {})" + key + " then\n"
         "_G._mouseEvents[model] = _G._mouseEvents[model] or {}\n"
         "_G._mouseEvents[model]" + key + " = true\n";
}

}  // namespace Zorvane3D
