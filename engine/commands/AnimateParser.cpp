/*
 * Turns an Animate element into Lua for a table with two functions: init asks the engine to start
 * the tween, and onComplete holds the children's code. The call hands the table over as self. A
 * missing property or endValue yields an error and no script. Member targets are animated
 * directly, while a variable is first wrapped in a proxy table so that both kinds use the same
 * engine call.
 */
#include "engine/commands/AnimateParser.h"

#include "engine/commands/OwnLines.h"
#include "engine/script/ScriptUtils.h"

namespace Zorvane3D {

ScriptResult AnimateParser::getScript(std::string name, pugi::xml_node& element) {
  ScriptResult result;
  const std::string property = getStringAttribute(element, "property", "");
  if (property.empty()) {
    result.errors.emplace_back(element, "Animate: property attribute is required");
    return result;
  }
  const PropertyTarget target = resolvePropertyTarget(property, element);
  std::string endValue = getValue(element, name, "endValue", Value, "");
  const std::string increment = getBoolValue(element, name, "increment", "0");
  const std::string seconds = getValue(element, name, "seconds", Value, "1");
  const std::string transition = getValue(element, name, "transition", Value, "linear");
  const std::string repeatCount = getValue(element, name, "repeatCount", Value, "1");
  const std::string goBack = getBoolValue(element, name, "goBack", "0");
  if (endValue.empty()) {
    result.errors.emplace_back(element, "Animate: endValue attribute is required");
    return result;
  }

  const bool variable = isLocalVariable(target.owner, property);
  // The sum is written into the script rather than computed here, so an endValue of 10 adds to
  // whatever the target holds when init runs.
  if (increment == "1") {
    endValue = (variable ? property : target.owner + ScriptUtils::luaMemberAccess(target.property)) + " + " + endValue;
  }
  const std::string table = getClassName(element, "");

  std::string start = table + " = {}\n" + table + ".init = function(self)\n";
  if (variable) {
    // The proxy is local to init, so its definition has to come before the call that names it.
    start += createAnimationWrapper(property) +
             generatePlayAnimationCall("_animWrapper_" + property, "value", endValue, transition, seconds,
                                       repeatCount, goBack);
  } else {
    start += generatePlayAnimationCall(target.owner, target.property, endValue, transition, seconds, repeatCount,
                                       goBack);
  }
  // onComplete is left open here; the children's lines become its body and the next own lines
  // close it. init is started last, when onComplete is already in the table.
  start += "end\n" + table + ".onComplete = function(self)\n";
  appendOwnLines(result, element, start);
  appendChildLines(result, parseXmlChilds(element, 1));
  appendOwnLines(result, element, "end\nsafeCall(" + table + ".init, " + table + ")\n\n");
  return result;
}

std::string AnimateParser::createAnimationWrapper(const std::string& variable) {
  // getScript builds the same name for the call, so the prefix must stay equal in both places.
  const std::string wrapper = "_animWrapper_" + variable;
  // The metamethods' parameters carry the prelude's prefix: named plainly,
  // a variable of the same name (v, k, t) would be hidden by them.
  return "  local " + wrapper + " = {}\n"
         "  setmetatable(" + wrapper + ", {\n"
         "    __index = function(_zrvT, _zrvK)\n"
         "      if _zrvK == 'value' then return " + variable + " end\n"
         "    end,\n"
         "    __newindex = function(_zrvT, _zrvK, _zrvV)\n"
         "      if _zrvK == 'value' then " + variable + " = _zrvV end\n"
         "    end\n"
         "  })\n";
}

std::string AnimateParser::generatePlayAnimationCall(const std::string& target, const std::string& key,
                                                     const std::string& endValue, const std::string& transition,
                                                     const std::string& seconds, const std::string& repeatCount,
                                                     const std::string& goBack) {
  // The key is written as a quoted Lua string, the other arguments bare, so an expression such as
  // 5 / 2 for repeatCount is evaluated by Lua.
  return "  if engine.PlayAnimation then\n"
         "    engine.PlayAnimation(" + target + ", '" + ScriptUtils::formatStringValue(key) + "', " + endValue + ", " +
         transition + ", " + seconds + ", " + repeatCount + ", self, " + goBack + ")\n"
         "  end\n";
}

}  // namespace Zorvane3D
