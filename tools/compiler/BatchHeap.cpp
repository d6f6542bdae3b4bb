#include "tools/compiler/BatchHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace Zorvane3D {

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

}  // namespace

void prepareBatchHeap(std::size_t expectedBytes) {
  // Large buffers come from the heap too, so their pages are reused after
  // a free instead of being unmapped and faulted in again.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  mallopt(M_TOP_PAD, static_cast<int>(expectedBytes));
  // A first large block grows the heap by itself and the pad; that range
  // takes huge pages when the kernel gives them on request (transparent
  // huge pages in "madvise" or "always" mode), and stays in the heap once
  // freed.
  void* probe = std::malloc(expectedBytes / 2);
  if (!probe) return;
  const auto begin = (reinterpret_cast<std::uintptr_t>(probe) + kHugePage - 1) & ~(kHugePage - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(kHugePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  std::free(probe);
}

}  // namespace Zorvane3D
