#include "engine/script/binding/LuaWatchdogAlarm.h"

#include "engine/script/binding/LuaRunningStates.h"
#include "utils/core/ZrvStopSignal.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <limits>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace Zorvane3D {

const int LuaWatchdogAlarm::kSignal = SIGURG;

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t ticks(Clock::time_point at) { return at.time_since_epoch().count(); }

void signalHolder() {
  const pthread_t holder = LuaRunningStates::holder();
  if (holder != 0 && LuaRunningStates::depth() > 0) pthread_kill(holder, LuaWatchdogAlarm::kSignal);
}

void onArmSignal(int) {
  const int savedErrno = errno;
  if (LuaRunningStates::depth() > 0 && LuaRunningStates::heldByThisThread()) LuaRunningStates::armAll();
  errno = savedErrno;
}

// From the stop signal's handler (any thread) or request().
void onStopRequested() {
  const int savedErrno = errno;
  // Pairs with the fence after an entry's push: either the entry sees the
  // flag or this sees the entry.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  signalHolder();
  errno = savedErrno;
}

class Watcher;
// Null again once the program's statics go.
Watcher* watcher = nullptr;

// Sleeps until the latest deadline while entries come and go; they come
// many times a frame but their deadlines only move later, so it is woken
// only when it sleeps with no deadline (no entry began since its last look)
// or one that came earlier.
class Watcher {
 public:
  static constexpr std::int64_t kAwake = std::numeric_limits<std::int64_t>::max();

  Watcher() : thread([this] { run(); }) {}
  ~Watcher() {
    watcher = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex);
      quit = true;
    }
    wake.notify_one();
    thread.join();
  }

  void watchUntil(Clock::time_point deadline) {
    deadlineTicks.store(ticks(deadline));
    serial.fetch_add(1);
    if (ticks(deadline) < sleepsUntil.load()) {
      { std::lock_guard<std::mutex> lock(mutex); }
      wake.notify_one();
    }
  }

 private:
  void run() {
    // Signals for this process reach the other threads.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    std::uint64_t signalled = 0;
    std::uint64_t looked = 0;
    std::unique_lock<std::mutex> lock(mutex);
    while (!quit) {
      looks.fetch_add(1, std::memory_order_relaxed);
      idle.store(false, std::memory_order_relaxed);
      // Awake: an entry that begins now wakes it again rather than trust a
      // sleep decided before it.
      sleepsUntil.store(kAwake);
      const std::uint64_t entry = serial.load();
      const std::int64_t deadline = deadlineTicks.load();
      const bool began = entry != looked;
      looked = entry;
      const bool running = LuaRunningStates::depth() > 0;
      // Sleeps with no limit only when no entry began since the last look:
      // one that did (and may have ended already) has others after it, so it
      // sleeps until the latest deadline instead of being woken by each.
      if (running ? entry == signalled : !began) {
        idle.store(true, std::memory_order_relaxed);
        wake.wait(lock);
        continue;
      }
      if (ticks(Clock::now()) < deadline) {
        sleepsUntil.store(deadline);
        wake.wait_until(lock, Clock::time_point(Clock::duration(deadline)));
        continue;
      }
      if (!running) {
        idle.store(true, std::memory_order_relaxed);
        wake.wait(lock);
        continue;
      }
      signalHolder();
      signalled = entry;
    }
  }

  std::mutex mutex;
  std::condition_variable wake;
  bool quit = false;
  std::atomic<std::int64_t> sleepsUntil{kAwake};
  std::atomic<std::int64_t> deadlineTicks{0};
  std::atomic<std::uint64_t> serial{0};

 public:
  std::atomic<std::uint64_t> looks{0};
  // Set as it sleeps with no limit (the next entry wakes it).
  std::atomic<bool> idle{false};

 private:
  // Last: it runs as soon as it is made.
  std::thread thread;
};

}  // namespace

void LuaWatchdogAlarm::install() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = &onArmSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(kSignal, &action, nullptr);
    ZrvStopSignal::setListener(&onStopRequested);
    // Ended and joined with the program's other statics.
    static Watcher instance;
    watcher = &instance;
  });
}

void LuaWatchdogAlarm::watchUntil(Clock::time_point deadline) {
  if (watcher) watcher->watchUntil(deadline);
}

std::uint64_t LuaWatchdogAlarm::watcherLooks() {
  return watcher ? watcher->looks.load(std::memory_order_relaxed) : 0;
}

bool LuaWatchdogAlarm::watcherSleepsWithoutLimit() {
  return watcher && watcher->idle.load(std::memory_order_relaxed);
}

LuaWatchdogAlarm::Held::Held() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, kSignal);
  pthread_sigmask(SIG_BLOCK, &set, &before);
}

LuaWatchdogAlarm::Held::~Held() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }

}  // namespace Zorvane3D
