/*
 * Puts an element's Lua between an opening and a closing line, for bare text or for a result with
 * line records. The result form delegates its text to the other, so both produce the same Lua.
 */
#include "engine/script/ProtectedBlock.h"

#include "engine/script/ScriptResult.h"
#include "engine/script/ScriptUtils.h"

#include <string_view>
#include <utility>

namespace Zorvane3D::ProtectedBlock {

std::string opening(const pugi::xml_node& element, Runs runs) {
  const std::string id = ScriptUtils::luaIdText(element.attribute("id").value());
  return "_zrv_runBlock(" + (id.empty() ? std::string("nil") : id) + ", function()" +
         (runs == Runs::onlyInPlay ? " if not isRunning() then return end" : "") + "\n";
}

ScriptText wrap(const pugi::xml_node& element, ScriptText&& text, Runs runs) {
  ScriptText wrapped(opening(element, runs));
  // Unended code would share its last line with the closing, and a trailing Lua comment would
  // swallow it.
  const bool lineEnded = text.empty() || text.endsWithLineBreak();
  wrapped.append(std::move(text));
  if (!lineEnded) wrapped += '\n';
  wrapped += kClosing;
  return wrapped;
}

void wrap(const pugi::xml_node& element, ScriptResult& result, Runs runs) {
  const std::int32_t offset = sourceOffsetOf(element);
  std::string head = opening(element, runs);
  // Records hold lines without their break, so it is cut here and from the closing.
  head.pop_back();
  const std::string_view tail(kClosing, std::string_view(kClosing).size() - 1);
  result.lines.push_front({std::move(head), false, element.name(), offset, ""});
  result.lines.push_back({std::string(tail), false, element.name(), offset, ""});
  result.script = wrap(element, std::move(result.script), runs);
}

}  // namespace Zorvane3D::ProtectedBlock
