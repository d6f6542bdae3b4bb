/*
 * Answers with an empty result and never visits the element's children.
 */
#include "engine/script/CommentParser.h"

namespace Zorvane3D {

ScriptResult CommentParser::getScript(std::string, pugi::xml_node&) { return {}; }

}  // namespace Zorvane3D
