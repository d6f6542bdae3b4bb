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

// Whether a block runs in the edit view too, or only while the game plays.
enum class Runs { always, onlyInPlay };

// "_zrv_runBlock(<id>, function()\n": the block's element id, nil when it
// has none. A block that runs only in play returns at once on the same line
// while the game does not run (`isRunning()`, false while the edit view,
// an undo, a Stop or an opened project builds the scene).
std::string opening(const pugi::xml_node& element, Runs runs = Runs::always);
// What closes the opening.
inline constexpr const char* kClosing = "end)\n";

// The element's text inside the block's protected call.
ScriptText wrap(const pugi::xml_node& element, ScriptText&& text, Runs runs);
// The same for an element's result that has one line record per line: the
// two lines get records of the element, so a failed compile check comments
// them out with the rest.
void wrap(const pugi::xml_node& element, ScriptResult& result, Runs runs);

}  // namespace ProtectedBlock

}  // namespace Zorvane3D
