#include "engine/script/LevelParser.h"

namespace Zorvane3D {

ScriptResult LevelParser::getScript(std::string, pugi::xml_node& element) { return parseXmlChilds(element, 1); }

}  // namespace Zorvane3D
