#pragma once

#include <cstdint>

#include <sys/types.h>

namespace Zorvane3D::Fuzz {

// Nanoseconds the thread of this process has spent ready to run but waiting
// for a CPU, from the kernel's scheduler statistics; 0 where the kernel does
// not keep them. Safe on a watchdog thread or in a signal handler: no
// allocation, only open(2) and read(2).
std::int64_t cpuWaitNs(pid_t thread);

}  // namespace Zorvane3D::Fuzz
