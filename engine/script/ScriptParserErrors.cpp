// Error reporting of the generator: generation errors go to the engine's
// log, each with its element's byte offset in the document.
#include "engine/script/ScriptParser.h"

#include "engine/script/LuaChunkCheck.h"
#include "utils/core/ZrvLog.h"

namespace Zorvane3D {

void ScriptParser::handleErrors(ScriptResult& result) {
  for (const ScriptError& error : result.errors) {
    ZrvLog::message("Error: " + error.message + " at line " + std::to_string(error.sourceOffset));
  }
}

bool ScriptParser::validateAndRecover(ScriptResult& result, const std::string&, int) {
  return validator->validateGenerated(result.script);
}

}  // namespace Zorvane3D
