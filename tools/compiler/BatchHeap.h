#pragma once

#include <cstddef>

namespace Zorvane3D {

// Sets the C heap up for one large compile: generation makes and frees
// millions of small strings and a few large buffers, and on a fresh heap most
// of the run goes to first-touch page faults. The heap grows in large steps
// that stay mapped and are reused (never returned to the system during the
// run), and the first step asks the kernel for huge pages, where it grants
// them on request. Call once, first thing in main; harmless where the kernel
// or the C library does not support a step.
void prepareBatchHeap(std::size_t expectedBytes);

}  // namespace Zorvane3D
