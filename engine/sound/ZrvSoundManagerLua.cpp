// The Lua type "ZrvSoundManager" and the global `soundManager`. Its methods
// take the manager's own units and convert without checks, as scripts
// written for it expect: flags follow Lua truthiness (0 is true) and a
// fractional loop count is rounded.
#include "engine/sound/ZrvSoundManager.h"

#include "engine/script/binding/LuaBinding.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace Zorvane3D {

namespace {

bool isTruthy(const LuaValue& value) {
  const LuaType type = value.type();
  if (type == LuaType::Nil || type == LuaType::None) return false;
  return type != LuaType::Boolean || value.as<bool>();
}

int roundedLoops(double loops) {
  if (std::isnan(loops)) return 0;
  return static_cast<int>(std::clamp(std::round(loops), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// The manager behind a script's copy of `soundManager`, refused once the
// engine has replaced it (the error becomes a Lua error).
ZrvSoundManager& live(ZrvSoundManager& manager) {
  if (manager.isRetired()) {
    throw std::runtime_error("this soundManager was replaced by the engine's new one; use the global soundManager");
  }
  return manager;
}

template <class Result, class... Args>
auto onLive(Result (ZrvSoundManager::*method)(Args...)) {
  return [method](ZrvSoundManager& manager, Args... args) { return (live(manager).*method)(args...); };
}

template <class Result, class... Args>
auto onLive(Result (ZrvSoundManager::*method)(Args...) const) {
  return [method](ZrvSoundManager& manager, Args... args) { return (live(manager).*method)(args...); };
}

}  // namespace

void ZrvSoundManager::initLua(lua_State* L) {
  LuaClass<ZrvSoundManager>(L, "ZrvSoundManager")
      .method("loadSound", onLive(&ZrvSoundManager::loadSound))
      .method("playSound",
              [](ZrvSoundManager& manager, const std::string& name, float volume, float startTime, double loops,
                 const LuaValue& allowMultiple, const LuaValue& allowInterrupt, const LuaValue& fadeIn,
                 float fadeInDuration, const LuaValue& fadeOut, float fadeOutDuration) {
                live(manager).playSound(name, volume, startTime, roundedLoops(loops), isTruthy(allowMultiple),
                                   isTruthy(allowInterrupt), isTruthy(fadeIn), fadeInDuration, isTruthy(fadeOut),
                                   fadeOutDuration);
              })
      .method("setVolume", onLive(&ZrvSoundManager::setVolume))
      .method("stopSound", onLive(&ZrvSoundManager::stopSound))
      .method("stopAll", onLive(&ZrvSoundManager::stopAll))
      .method("pauseAll", onLive(&ZrvSoundManager::pauseAll))
      .method("resumeAll", onLive(&ZrvSoundManager::resumeAll))
      .method("hasSound", onLive(&ZrvSoundManager::hasSound));
}

void ZrvSoundManager::publish(lua_State* L, const std::shared_ptr<ZrvSoundManager>& manager) {
  if (manager) LuaTable::globals(L).set("soundManager", manager);
  else LuaTable::globals(L).set("soundManager", LuaValue{});
}

}  // namespace Zorvane3D
