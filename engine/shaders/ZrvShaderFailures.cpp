// What a shader says when it cannot be built: the whole story (both
// sources, OGRE's words) in the normal log, and one line of reason on the
// road of the game's errors, which marks the shader's block in the editor;
// both once for each failure said.
#include "engine/shaders/ZrvShader.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/script/ZrvScriptErrors.h"
#include "utils/core/ZrvLog.h"

#include <string_view>
#include <unordered_set>

namespace Zorvane3D {

std::string ZrvShader::compileFailureReason(const std::string& compilerLines, const std::string& where) {
  // The compiler writes "0:LINE(COL): error: what"; the first one says most,
  // the rest are often its echoes.
  constexpr std::string_view kError = "error:";
  const std::string said = "the shader does not compile" + (where.empty() ? "" : " " + where);
  std::string_view rest = compilerLines;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const std::size_t at = line.find(kError);
    if (at == std::string_view::npos) continue;
    line.remove_prefix(at + kError.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.remove_suffix(1);
    if (!line.empty()) return said + ": " + std::string(line);
  }
  return said;
}

void ZrvShader::judgeBuildAfresh() const {
  // What the last build of this block failed at is forgotten, so the same
  // failure now is said and marked again, and a build that works leaves no
  // mark.
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  if (engine && xmlId >= 0) engine->getScriptErrors().forgetBlocks(std::unordered_set<std::int64_t>{xmlId});
}

void ZrvShader::reportFailure(const std::string& detail, const std::string& reason) const {
  const std::string story = "ZrvShader [" + name + "] " + detail;
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  // Without a block the reason names the shader itself.
  const std::string said = xmlId >= 0 ? reason : "Shader '" + ZrvLog::printable(name) + "': " + reason;
  if (engine) {
    // The story is told with the reason: once, when it is said.
    engine->getScriptErrors().reportFailure(xmlId, said, story);
  } else {
    ZrvLog::message(story);
    ZrvLog::critical(said);
  }
}

}  // namespace Zorvane3D
