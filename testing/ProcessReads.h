#pragma once

#include <cstdint>

namespace Zorvane3D::Testing {

// What this process has read so far by the kernel's count, from every file,
// pipe and socket ("rchar" of /proc/self/io): a test bounds what one step
// read even of a file it cannot watch otherwise.
std::uint64_t processBytesRead();

}  // namespace Zorvane3D::Testing
