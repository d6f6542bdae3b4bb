#include "engine/script/LevelParser.h"

#include "engine/commands/OwnLines.h"
#include "engine/script/ScriptParser.h"
#include "engine/script/ScriptUtils.h"

namespace Zorvane3D {

// Each child is whole once made: a failure keeps the children made before it.
ScriptResult LevelParser::getScript(std::string, pugi::xml_node& element) {
  return generateClosingOnFailure(element, true, [&](ScriptResult& result) {
    // Protected as the object lines are: a runtime without the call (an
    // older player) plays the level's content as before.
    const std::string level = "engine.addLevel(\"" + parser->getNodeLevel(element) + "\")";
    const std::string id = ScriptUtils::luaIdText(element.attribute("id").value());
    appendOwnLines(result, element,
                   "safeCall(function() " + (id.empty() ? level : "objects[" + id + "] = " + level) + " end)\n");
    for (int pass = 0; pass < 3; ++pass) parser->parseChildrens(element, result, pass);
  });
}

}  // namespace Zorvane3D
