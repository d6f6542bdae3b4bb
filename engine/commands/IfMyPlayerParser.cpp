/*
 * Wraps the children in a test of whether model belongs to the local player.
 */
#include "engine/commands/IfMyPlayerParser.h"

namespace Zorvane3D {

ScriptResult IfMyPlayerParser::getScript(std::string, pugi::xml_node& element) {
  return conditionBlock(element, "if engine.multiplayer:isMyPlayer(model) then\n", "end\n");
}

}  // namespace Zorvane3D
