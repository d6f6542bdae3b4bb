#pragma once

#include <pugixml.hpp>

#include <string>

namespace Zorvane3D {

class ScriptResult;

// Appends a block generator's own Lua to its result with one line record
// per line. The records of a block then cover its own lines as well as its
// children's, so a block whose Lua does not compile is commented out or
// rolled back as a whole, never only its children's lines.
void appendOwnLines(ScriptResult& result, const pugi::xml_node& element, const std::string& text);
// Appends the children's text, line records and errors straight after the
// block's own lines, without the line break the result-append puts first.
void appendChildLines(ScriptResult& result, ScriptResult&& children);

}  // namespace Zorvane3D
