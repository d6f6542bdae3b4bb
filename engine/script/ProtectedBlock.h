#pragma once

#include <pugixml.hpp>

#include <string>

namespace Zorvane3D {

class ScriptResult;
class ScriptText;

// Each block of the document runs in a protected call of its own, which
// names the block to the error report: a block that fails at run time
// costs only itself, and the blocks and objects after it are still made.
namespace ProtectedBlock {

// "_zrv_runBlock(<id>, function()\n": the block's element id, nil when it
// has none.
std::string opening(const pugi::xml_node& element);
// What closes the opening.
inline constexpr const char* kClosing = "end)\n";

// The element's text inside the block's protected call.
ScriptText wrap(const pugi::xml_node& element, ScriptText&& text);
// The same for an element's result that has one line record per line: the
// two lines get records of the element, so a failed compile check comments
// them out with the rest.
void wrap(const pugi::xml_node& element, ScriptResult& result);

}  // namespace ProtectedBlock

}  // namespace Zorvane3D
