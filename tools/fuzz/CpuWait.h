#pragma once

#include <cstdint>

#include <sys/types.h>

namespace Zorvane3D::Fuzz {

// What the kernel's scheduler says of one thread of this process.
struct ThreadSchedule {
  // Nanoseconds spent ready to run but waiting for a CPU. The kernel adds a
  // wait when the thread next gets a CPU, so a wait still under way is not
  // in it yet.
  std::int64_t waitNs = 0;
  // Times the thread has been given a CPU.
  std::uint64_t slices = 0;
  // Running or ready to run (not sleeping or blocked).
  bool runnable = false;
};

// Zeros where the kernel does not keep the statistics. Safe on a watchdog
// thread or in a signal handler: no allocation, only open(2) and read(2).
ThreadSchedule threadSchedule(pid_t thread);

}  // namespace Zorvane3D::Fuzz
