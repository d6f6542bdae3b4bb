/*
 * Turns stop signals and in-process requests into one atomic flag plus an optional listener call.
 * Both ways go through setAndTell, which sets the flag before it calls the listener, so the
 * listener already finds it set. The flag then stays set until clearForTest.
 */
#include "utils/core/ZrvStopSignal.h"

#include <atomic>
#include <csignal>

namespace Zorvane3D::ZrvStopSignal {

namespace {

// Lock-free, so the handler may set and read them.
std::atomic<bool> stopRequested{false};
std::atomic<void (*)()> stopListener{nullptr};
// An atomic built on a lock could deadlock when the handler interrupts the thread that holds it.
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<void (*)()>::is_always_lock_free);

void setAndTell() {
  stopRequested.store(true, std::memory_order_seq_cst);
  if (void (*listener)() = stopListener.load()) listener();
}

void onStopSignal(int) { setAndTell(); }

}  // namespace

void install() {
  struct sigaction action {};
  action.sa_handler = &onStopSignal;
  sigemptyset(&action.sa_mask);
  // Restartable system calls that a signal interrupts resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

bool requested() { return stopRequested.load(std::memory_order_relaxed); }

void request() { setAndTell(); }

void clearForTest() { stopRequested.store(false, std::memory_order_relaxed); }

void setListener(void (*listener)()) { stopListener.store(listener); }

}  // namespace Zorvane3D::ZrvStopSignal
