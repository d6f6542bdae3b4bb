#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace Zorvane3D {

class Zorvane3DEngine;

// The editor's power-save standby. Asked before every frame, it parks the
// main loop once the editor has been idle longer than the time-out: no
// frame is rendered, so no physics, scripts, UI or agents' job pump run, and
// a playing game is paused. User input, an agent's request (requestWake, from
// any thread) or a second launch waiting in the single-instance queue wakes
// it; a game it paused is resumed, one the user paused stays paused.
class ZrvStandbyController {
 public:
  using Clock = std::function<std::int64_t()>;
  using Sleep = std::function<void()>;

  static constexpr std::int64_t defaultIdleTimeoutMs = 120000;

  // `clock`: monotonic milliseconds, the clock of the owner's last-input
  // time (empty: TimeUtils::monotonicMs). `sleep`: one parked iteration's
  // pause (empty: 50 ms).
  explicit ZrvStandbyController(Zorvane3DEngine& owner, Clock clock = {}, Sleep sleep = {});
  ZrvStandbyController(const ZrvStandbyController&) = delete;
  ZrvStandbyController& operator=(const ZrvStandbyController&) = delete;

  // Switching on counts as activity, so the idle time starts afresh.
  void setEnabled(bool on);
  bool isEnabled() const { return enabled; }
  // Only a time-out greater than 0 is taken; the fraction of a millisecond
  // is dropped.
  void setIdleTimeoutMinutes(double minutes);
  std::int64_t getIdleTimeoutMs() const { return idleTimeoutMs; }

  // Any thread: wakes a parked loop at its next iteration and restarts the
  // idle time.
  void requestWake();
  // Main thread, before every frame: true when this frame is to be skipped.
  bool parkIfIdle();
  bool isParked() const { return parked; }
  // Main thread, once a frame: true on the first frame after a wake-up, on
  // which the agents' job pump is skipped.
  bool consumeWarmupFrame();

 private:
  void wake();
  std::int64_t lastInputMs() const;

  Zorvane3DEngine& owner;
  Clock now;
  Sleep sleep;
  bool enabled = false;
  bool parked = false;
  bool pausedByStandby = false;
  int warmupFrames = 0;
  std::int64_t parkedInputStamp = 0;
  // Written by requestWake on other threads.
  std::atomic<bool> wakeRequested{false};
  std::atomic<std::int64_t> lastActivityMs{0};
  std::int64_t idleTimeoutMs = defaultIdleTimeoutMs;
};

}  // namespace Zorvane3D
