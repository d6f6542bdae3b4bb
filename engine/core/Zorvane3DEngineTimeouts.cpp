// One-shot time-outs armed by games and periodic timers they poll.
#include "engine/core/Zorvane3DEngine.h"

#include "engine/script/binding/LuaBinding.h"
#include "utils/core/ZrvGuarded.h"
#include "utils/core/ZrvLog.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Zorvane3D {

namespace {

// Delays beyond a century are clamped so the due time stays within the
// clock's range (and a NaN counts as no delay): converting such a float to
// an integer would be undefined.
constexpr float kLongestDelayMillis = 100.0f * 365.0f * 24.0f * 3600.0f * 1000.0f;

std::chrono::milliseconds delayMillis(float seconds) {
  const float millis = 1000.0f * seconds;
  if (std::isnan(millis)) return std::chrono::milliseconds(0);
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::clamp(millis, -kLongestDelayMillis, kLongestDelayMillis)));
}

}  // namespace

void Zorvane3DEngine::setTimeOut(const LuaTable& target, float seconds) {
  if (!running) return;
  TimeoutData timeout{target, steadyNow() + delayMillis(seconds), seconds, playStatus == Starting};
  (inTimeoutPass ? timeoutsToAdd : timeouts).push_back(std::move(timeout));
}

bool Zorvane3DEngine::everySeconds(float seconds, int id) {
  const auto now = steadyNow();
  auto [entry, first] = periodicTimers.try_emplace(id, now);
  if (first) return true;
  // Measured from the last firing, not from an ideal schedule.
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - entry->second).count();
  if (static_cast<float>(elapsed) > seconds * 1000.0f) {
    entry->second = now;
    return true;
  }
  return false;
}

void Zorvane3DEngine::handleTimeouts() {
  // Time-outs fire while paused too; only loading holds them back.
  if (!running || playStatus == Starting) return;
  guarded("handleTimeouts", [this] {
    const auto now = steadyNow();
    for (auto& timeout : timeouts) {
      if (!timeout.armedWhileStarting) continue;
      timeout.armedWhileStarting = false;
      timeout.dueTime = now + delayMillis(timeout.delaySeconds);
    }

    inTimeoutPass = true;
    std::size_t index = 0;
    while (index < timeouts.size()) {
      if (now < timeouts[index].dueTime) {
        ++index;
        continue;
      }
      // Taken out before the call, so whatever the Lua code does to the
      // list cannot touch the entry being handled.
      const LuaTable target = std::move(timeouts[index].targetTable);
      timeouts.erase(timeouts.begin() + static_cast<std::ptrdiff_t>(index));
      try {
        const auto event = target.get<LuaValue>("event");
        if (!event.isNil()) {
          lua_State* L = target.state();
          LuaStackGuard stack(L);
          event.push(L);
          callScriptCallback(LuaFunction(L, -1), target, "timeout");
        }
      } catch (const std::exception& error) {
        ZrvLog::message(std::string("Error executing timeout: ") + error.what());
      }
    }
    inTimeoutPass = false;
    timeouts.insert(timeouts.end(), std::make_move_iterator(timeoutsToAdd.begin()),
                    std::make_move_iterator(timeoutsToAdd.end()));
    timeoutsToAdd.clear();
  });
  // After a failed pass new time-outs go straight to the list again; any
  // already parked join it at the end of the next pass.
  inTimeoutPass = false;
}

void Zorvane3DEngine::clearTimeouts() {
  timeouts.clear();
  timeoutsToAdd.clear();
}

}  // namespace Zorvane3D
