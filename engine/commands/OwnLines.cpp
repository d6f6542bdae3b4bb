#include "engine/commands/OwnLines.h"

#include "engine/script/ScriptResult.h"

#include <iterator>
#include <utility>

namespace Zorvane3D {

void appendOwnLines(ScriptResult& result, const pugi::xml_node& element, const std::string& text) {
  const std::int32_t offset = sourceOffsetOf(element);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    result.lines.push_back({text.substr(start, end - start), false, element.name(), offset, ""});
    start = end + 1;
  }
  result.script += text;
}

void appendChildLines(ScriptResult& result, ScriptResult&& children) {
  result.script.append(std::move(children.script));
  std::move(children.lines.begin(), children.lines.end(), std::back_inserter(result.lines));
  std::move(children.errors.begin(), children.errors.end(), std::back_inserter(result.errors));
}

}  // namespace Zorvane3D
