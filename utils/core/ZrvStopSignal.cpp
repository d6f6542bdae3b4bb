#include "utils/core/ZrvStopSignal.h"

#include <atomic>
#include <csignal>

namespace Zorvane3D::ZrvStopSignal {

namespace {

// Lock-free, so the handler may set it.
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void onStopSignal(int) { stopRequested.store(true, std::memory_order_relaxed); }

}  // namespace

void install() {
  struct sigaction action {};
  action.sa_handler = &onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

bool requested() { return stopRequested.load(std::memory_order_relaxed); }

void request() { stopRequested.store(true, std::memory_order_relaxed); }

void clearForTest() { stopRequested.store(false, std::memory_order_relaxed); }

}  // namespace Zorvane3D::ZrvStopSignal
