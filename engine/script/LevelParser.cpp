#include "engine/script/LevelParser.h"

#include "engine/script/ScriptParser.h"

namespace Zorvane3D {

// Each child is whole once made: a failure keeps the children made before it.
ScriptResult LevelParser::getScript(std::string, pugi::xml_node& element) {
  return generateClosingOnFailure(element, true, [&](ScriptResult& result) {
    for (int pass = 0; pass < 3; ++pass) parser->parseChildrens(element, result, pass);
  });
}

}  // namespace Zorvane3D
