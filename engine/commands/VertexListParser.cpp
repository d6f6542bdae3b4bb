#include "engine/commands/VertexListParser.h"

#include "utils/storage/Zorvane3DUtils.h"

#include <charconv>
#include <cmath>

namespace Zorvane3D {

ScriptResult VertexListParser::getScript(std::string, pugi::xml_node& element) {
  std::string text;
  for (const pugi::xml_node& vertex : element.children("Vertex")) {
    const float x = vertex.attribute("x").as_float();
    const float y = vertex.attribute("y").as_float();
    const float z = vertex.attribute("z").as_float();
    // "nan" or "inf" would be read back by Lua as an unset name.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) continue;
    // `pos` counts coordinates: three per vertex, truncated toward zero.
    text += "safeCall(function() model:setCustomVertex(" + std::to_string(vertex.attribute("num").as_int()) + ", " +
            std::to_string(vertex.attribute("pos").as_int() / 3) + ", " + Zorvane3DUtils::sixDecimals(x) + ", " + Zorvane3DUtils::sixDecimals(y) +
            ", " + Zorvane3DUtils::sixDecimals(z) + ") end)\n";
  }
  if (!text.empty()) text += "safeCall(function() model:updateCustomVertices() end)\n";
  ScriptResult result;
  result.script = std::move(text);
  return result;
}

}  // namespace Zorvane3D
