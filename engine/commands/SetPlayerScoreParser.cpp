#include "engine/commands/SetPlayerScoreParser.h"

namespace Zorvane3D {

ScriptResult SetPlayerScoreParser::getScript(std::string name, pugi::xml_node& element) {
  std::string score = getValue(element, name, "score", Value, "");
  // Without a schema default the call still gets an argument.
  if (score.empty()) score = "0";
  ScriptResult result;
  result.script = "engine.multiplayer:setPlayerScore(" + score + ")\n";
  return result;
}

}  // namespace Zorvane3D
