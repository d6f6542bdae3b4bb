#pragma once

// When the game's Lua must be stopped, arms the states that run it (see
// LuaRunningStates) from a signal handler on the thread that runs them: a
// watcher thread sleeps until the running entry's deadline and signals that
// thread if the same entry still runs then; a stop signal (ZrvStopSignal)
// signals it at once. Until then no hook is set, so Lua runs at full speed.

#include <chrono>
#include <cstdint>

#include <signal.h>

namespace Zorvane3D {

class LuaWatchdogAlarm {
 public:
  // The signal that arms the running states (its default action is to
  // ignore it, so one from elsewhere does no harm).
  static const int kSignal;

  // Installs the handler and the stop listener and starts the watcher, once
  // per process.
  static void install();

  // The deadline of the entry that holds the running states now (the first
  // one of a chain, or one that moved it); the watcher looks at the clock
  // again then.
  static void watchUntil(std::chrono::steady_clock::time_point deadline);

  // How many times the watcher has woken and looked (tests bound it).
  static std::uint64_t watcherLooks();
  // Whether it sleeps with no limit now, so the next entry wakes it (tests).
  static bool watcherSleepsWithoutLimit();

  // While one lives, the arming signal waits, so a look at the limits and a
  // disarm that follows it are one step for the handler.
  class Held {
   public:
    Held();
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

   private:
    sigset_t before;
  };
};

}  // namespace Zorvane3D
