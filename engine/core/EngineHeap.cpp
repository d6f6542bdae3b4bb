#include "engine/core/EngineHeap.h"

#include <malloc.h>

namespace Zorvane3D {

void keepFreedBuffersMapped() {
  // 32 MB is the largest threshold the C library accepts.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

}  // namespace Zorvane3D
