#include "engine/script/LevelParser.h"

#include "engine/commands/OwnLines.h"
#include "engine/script/ScriptParser.h"
#include "engine/script/ScriptUtils.h"

namespace Zorvane3D {

// Each child is whole once made: a failure keeps the children made before it.
ScriptResult LevelParser::getScript(std::string, pugi::xml_node& element) {
  return generateClosingOnFailure(element, true, [&](ScriptResult& result) {
    // Protected, so a runtime without the call (an older player) plays the
    // level's content as before; with no function of its own, so a level
    // costs none of the program's functions.
    const std::string level = "safeCall(engine.addLevel, \"" + parser->getNodeLevel(element) + "\")\n";
    const std::string id = ScriptUtils::luaIdText(element.attribute("id").value());
    appendOwnLines(result, element, id.empty() ? level : "objects[" + id + "] = " + level);
    parser->parseBlock(element, result);
  });
}

}  // namespace Zorvane3D
