/*
 * Parks the engine after a stretch without activity and wakes it on input, on a request or on a
 * queued single-instance message. `parkIfIdle` is meant to be called repeatedly: it returns true
 * while parked, and each further parked call polls events and then either wakes or sleeps briefly.
 * A simulation that was playing is paused on parking and resumed on waking.
 */
#include "editor/shell/ZrvStandbyController.h"

#include "engine/core/Zorvane3DEngine.h"
#include "utils/core/ZrvLog.h"
#include "utils/desktop/ZrvSingleInstance.h"
#include "utils/storage/TimeUtils.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>
#include <utility>

namespace Zorvane3D {

namespace {

void sleepOneIteration() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

}  // namespace

ZrvStandbyController::ZrvStandbyController(Zorvane3DEngine& owner, Clock clock, Sleep sleep)
    : owner(owner),
      now(clock ? std::move(clock) : Clock(TimeUtils::monotonicMs)),
      sleep(sleep ? std::move(sleep) : Sleep(sleepOneIteration)) {}

void ZrvStandbyController::setEnabled(bool on) {
  enabled = on;
  lastActivityMs = now();
}

void ZrvStandbyController::setIdleTimeoutMinutes(double minutes) {
  // Written as a negation so that NaN is turned away along with zero and negative values.
  if (!(minutes > 0)) return;
  // A time-out past the integer range (or infinite) never parks.
  const double milliseconds = minutes * 60 * 1000;
  idleTimeoutMs = milliseconds < 9.2e18 ? static_cast<std::int64_t>(milliseconds)
                                        : std::numeric_limits<std::int64_t>::max();
}

void ZrvStandbyController::requestWake() {
  // The activity time first: a main thread that sees the request also sees
  // the new time, so no request is lost between its check and parking.
  lastActivityMs = now();
  wakeRequested = true;
}

std::int64_t ZrvStandbyController::lastInputMs() const { return owner.getLastInputActivityMs(); }

bool ZrvStandbyController::parkIfIdle() {
  if (!parked) {
    if (!enabled || owner.getPlayStatus() == Starting) return false;
    // Cleared before the activity time is read: an earlier request has already renewed that time,
    // and a later one stays set and wakes the first parked call.
    wakeRequested = false;
    const std::int64_t idle = now() - std::max<std::int64_t>(lastActivityMs, lastInputMs());
    if (idle <= idleTimeoutMs) return false;
    if (owner.getPlayStatus() == Playing) {
      owner.pause();
      pausedByStandby = true;
    }
    parked = true;
    // Any different stamp counts as new input, so no clock is compared while parked.
    parkedInputStamp = lastInputMs();
    ZrvLog::message("Standby: idle timeout reached, rendering and physics parked");
    return true;
  }
  const auto wakeDue = [this] {
    return wakeRequested || lastInputMs() != parkedInputStamp || ZrvSingleInstance::hasQueuedMessage();
  };
  // Polling may itself bring in the input that wakes, hence the second check before sleeping.
  if (!wakeDue()) owner.pollEvents();
  if (wakeDue()) {
    wake();
    return false;
  }
  sleep();
  return true;
}

void ZrvStandbyController::wake() {
  // Resumes only what standby paused, so a pause made by someone else stays.
  if (pausedByStandby) {
    owner.resume();
    pausedByStandby = false;
  }
  parked = false;
  warmupFrames = 1;
  wakeRequested = false;
  lastActivityMs = now();
  ZrvLog::message("Standby: woke up, rendering resumed");
}

bool ZrvStandbyController::consumeWarmupFrame() {
  if (warmupFrames <= 0) return false;
  --warmupFrames;
  return true;
}

}  // namespace Zorvane3D
