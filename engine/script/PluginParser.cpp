#include "engine/script/PluginParser.h"

namespace Zorvane3D {

ScriptResult PluginParser::getScript(std::string, pugi::xml_node& element) { return parseXmlChilds(element, 1); }

}  // namespace Zorvane3D
