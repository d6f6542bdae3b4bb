#pragma once

#include <cstddef>

namespace Zorvane3D::Testing {

// The process's resident memory and its peak since the last reset, read from
// /proc/self/status. Resetting the peak (Linux 4.0 and later) lets a test
// bound what one call needs even after earlier steps grew the process.
class PeakMemory {
 public:
  // False when the kernel does not let the peak be reset.
  static bool reset();
  static std::size_t currentBytes();
  static std::size_t peakBytes();
};

}  // namespace Zorvane3D::Testing
