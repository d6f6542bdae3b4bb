// Script loops: Lua functions the engine calls every frame, or at most
// `maxFps` times a second on a shared 60 Hz tick, while a game simulates.
#include "engine/core/Zorvane3DEngine.h"

#include "engine/scene/ZrvBase3D.h"
#include "engine/script/ZrvScriptErrors.h"
#include "engine/script/binding/LuaBinding.h"
#include "utils/core/ZrvGuarded.h"
#include "utils/core/ZrvLog.h"

#include <algorithm>
#include <iterator>

namespace Zorvane3D {

namespace {

constexpr std::int64_t kTickMicros = 16666;
constexpr float kSecondsPerMicro = 0.000001f;

bool isEligible(const LoopData& loop) { return !loop.removed && !loop.suspended && !loop.function.isNil(); }

// Whether `owner` is `object` or lies anywhere below it.
bool isSelfOrDescendant(const ZrvBase3D* owner, const ZrvBase3D& object) {
  if (owner == &object) return true;
  std::vector<std::shared_ptr<ZrvBase3D>> pending(object.getChilds());
  while (!pending.empty()) {
    const auto child = std::move(pending.back());
    pending.pop_back();
    if (!child) continue;
    if (child.get() == owner) return true;
    auto grandChildren = child->getChilds();
    pending.insert(pending.end(), grandChildren.begin(), grandChildren.end());
  }
  return false;
}

}  // namespace

void Zorvane3DEngine::addScriptLoop(const LuaFunction& function, const std::string& name, int maxFps,
                                    int ownerXmlId) {
  LoopData loop;
  loop.function = function;
  loop.name = name;
  loop.maxFps = maxFps;
  if (ownerXmlId >= 1) {
    if (ZrvBase3D* owner = getObjByXmlId(ownerXmlId)) loop.owner = owner->weak_from_this();
  }
  loopFunctionsToAdd.push_back(std::move(loop));
}

void Zorvane3DEngine::removeObjectLoops(ZrvBase3D* object) {
  if (!object) return;
  try {
    const auto owned = [object](const LoopData& loop) {
      const auto owner = loop.owner.lock();
      return owner && isSelfOrDescendant(owner.get(), *object);
    };
    for (auto& loop : loopFunctions) {
      if (!owned(loop)) continue;
      loop.removed = true;
      loop.owner.reset();
    }
    std::erase_if(loopFunctionsToAdd, owned);
  } catch (const std::exception& error) {
    ZrvLog::message("⚠️ Error removing loops for object '" + object->getName() + "': " + error.what());
  } catch (...) {
    ZrvLog::message("⚠️ Unknown error removing loops for object '" + object->getName() + "'");
  }
}

void Zorvane3DEngine::removeScriptLoop(const std::string& name) {
  for (auto& loop : loopFunctions) {
    if (loop.name == name) loop.removed = true;
  }
  std::erase_if(loopFunctionsToAdd, [&name](const LoopData& loop) { return loop.name == name; });
}

void Zorvane3DEngine::handleFunctions() {
  if (!running || paused || playStatus == Starting) return;
  guarded("handleFunctions", [this] {
    const LuaTable engineTable = LuaTable::globals(lua.get()).get<LuaTable>("engine");
    const std::int64_t frame = frameElapsedMicros;
    const std::int64_t total = frame + loopTickAccumulatorMicros;
    const bool tick = total > kTickMicros - 1;
    if (tick) {
      ++loopTickCount;
      // At most one tick is carried: below 60 Hz ticks never catch up.
      loopTickAccumulatorMicros = std::min(total - kTickMicros, kTickMicros);
    } else {
      loopTickAccumulatorMicros = total;
    }

    // Loop functions may add or remove loops: that only appends to the
    // pending list or sets flags here, so indices stay valid.
    for (std::size_t index = 0; index < loopFunctions.size(); ++index) {
      LoopData& loop = loopFunctions[index];
      if (!isEligible(loop)) continue;
      loop.elapsedMicros += frame;
      float delta = 0.0f;
      if (loop.maxFps <= 0) {
        delta = static_cast<float>(loop.elapsedMicros) * kSecondsPerMicro;
      } else {
        if (!tick) continue;
        const std::int64_t period = std::max(60 / loop.maxFps, 1);
        if (loopTickCount % period != 0) continue;
        delta = static_cast<float>(static_cast<std::int64_t>(loop.maxFps) * loop.elapsedMicros) * kSecondsPerMicro;
      }
      engineTable.set("deltaTime", static_cast<double>(delta));
      const LuaCallResult result = loop.function.call();
      if (index >= loopFunctions.size()) break;  // the game was torn down from Lua
      LoopData& called = loopFunctions[index];
      // Said once, with its count: a broken loop fails every frame.
      if (!result) scriptErrors->report(-1, "script loop '" + called.name + "'", result.error);
      called.elapsedMicros = 0;
    }
    // Later passes of the frame see the previous frame's value again.
    engineTable.set("deltaTime", static_cast<double>(deltaTime));

    std::erase_if(loopFunctions, [](const LoopData& loop) { return loop.removed; });
    loopFunctions.reserve(loopFunctions.size() + loopFunctionsToAdd.size());
    loopFunctions.insert(loopFunctions.end(), std::make_move_iterator(loopFunctionsToAdd.begin()),
                         std::make_move_iterator(loopFunctionsToAdd.end()));
    loopFunctionsToAdd.clear();
  });
}

void Zorvane3DEngine::clearLoops() {
  loopFunctions.clear();
  loopFunctionsToAdd.clear();
}

}  // namespace Zorvane3D
