#include "engine/script/PluginParser.h"

#include "engine/script/ScriptParser.h"

namespace Zorvane3D {

// Each child is whole once made: a failure keeps the children made before it.
ScriptResult PluginParser::getScript(std::string, pugi::xml_node& element) {
  return generateClosingOnFailure(element, true, [&](ScriptResult& result) {
    parser->parseBlock(element, result);
  });
}

}  // namespace Zorvane3D
