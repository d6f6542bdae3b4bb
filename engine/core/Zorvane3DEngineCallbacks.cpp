// Calls from the engine into game Lua outside the per-frame loops:
// completion callbacks with a table argument and the on-ready actions run
// once a loaded script is ready.
#include "engine/core/Zorvane3DEngine.h"

#include "engine/script/ZrvScriptErrors.h"
#include "engine/script/binding/LuaBinding.h"
#include "utils/core/ZrvLog.h"

namespace Zorvane3D {

void Zorvane3DEngine::callScriptCallback(const LuaFunction& function, const LuaTable& argument,
                                         const std::string& context) {
  if (auto result = function.call(argument); !result) scriptErrors->report(-1, context, result.error);
}

void Zorvane3DEngine::registerOnReady(const LuaFunction& function) {
  if (function.isNil()) return;
  onReadyActions.push_back(function);
}

void Zorvane3DEngine::runOnReadyActions() {
  if (onReadyActions.empty()) return;
  // Taken out first: actions registered by these ones belong to the next load.
  const std::vector<LuaFunction> actions = std::move(onReadyActions);
  onReadyActions.clear();
  for (const auto& action : actions) {
    try {
      if (auto result = action.call(); !result) ZrvLog::critical("Error in OnReady action: " + result.error);
    } catch (const std::exception& error) {
      ZrvLog::critical(std::string("Exception in OnReady action: ") + error.what());
    } catch (...) {
      ZrvLog::critical("Unknown exception in OnReady action");
    }
  }
}

}  // namespace Zorvane3D
