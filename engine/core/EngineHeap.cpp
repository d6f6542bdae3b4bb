#include "engine/core/EngineHeap.h"

#include <malloc.h>

namespace Zorvane3D {

void keepFreedBuffersMapped() {
  // The largest shape's buffers take a few megabytes each.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

}  // namespace Zorvane3D
