// The status and log tools that agents poll while asynchronous work goes on.
#include "editor/mcp/ZrvMcpTools.h"

#include "editor/mcp/McpJson.h"
#include "editor/shell/Zorvane3DEditor.h"
#include "editor/shell/ZrvLogRingBuffer.h"
#include "engine/core/Zorvane3DEngine.h"

namespace Zorvane3D {

using nlohmann::json;

namespace {

const char* logLevelName(Ogre::LogMessageLevel level) {
  switch (static_cast<int>(level)) {
    case 1: return "trivial";
    case 3: return "warning";
    case 4: return "critical";
    default: return "normal";
  }
}

// Exact words only; anything else filters as "normal".
Ogre::LogMessageLevel minLevelNamed(const std::string& name) {
  if (name == "trivial") return Ogre::LML_TRIVIAL;
  if (name == "warning") return Ogre::LML_WARNING;
  if (name == "critical") return Ogre::LML_CRITICAL;
  return Ogre::LML_NORMAL;
}

}  // namespace

json ZrvMcpTools::getStatus(const json&) {
  const std::string text = currentXmlWithIds();
  const Ogre::Vector2 size = engine->getWindowSize();
  const json status{{"inputActive", engine->isSyntheticInputActive()},
                    {"lastLogId", logRingBuffer.lastId()},
                    {"loadInFlight", loadInFlight()},
                    {"playStatus", playStatusText()},
                    {"projectName", editor ? editor->project.projectName : std::string()},
                    {"resourceId", editor ? editor->project.resourceId : std::string()},
                    {"revision", revisionOf(text)},
                    {"windowHeight", static_cast<int>(size.y)},
                    {"windowWidth", static_cast<int>(size.x)}};
  // The project name need not be UTF-8.
  return textResult(McpJson::write(status, 2));
}

json ZrvMcpTools::getLogs(const json& arguments) {
  const auto sinceId = arguments.value("sinceId", std::uint64_t{0});
  const auto maxLines = arguments.value("maxLines", std::uint32_t{200});
  const Ogre::LogMessageLevel minLevel = minLevelNamed(arguments.value("minLevel", std::string("normal")));
  // One hold of the lock: a line logged after the snapshot has an id above
  // the one reported, so polling from it misses nothing.
  const ZrvLogRingBuffer::Snapshot taken = logRingBuffer.snapshotWithLastId(sinceId, maxLines, minLevel);
  std::string text = "lastLogId: " + std::to_string(taken.lastId) + "  (pass as sinceId next time)\n";
  if (taken.lines.empty()) text += "(no matching log lines)";
  for (const ZrvLogRingBuffer::Line& line : taken.lines) {
    text += "[" + std::to_string(line.id) + "][" + logLevelName(line.level) + "] " + line.text + "\n";
  }
  return textResult(text);
}

}  // namespace Zorvane3D
