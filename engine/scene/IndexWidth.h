#pragma once

#include <cstdint>

namespace Zorvane3D {

// GL3Plus turns on fixed-index primitive restart from GL 4.3 on (llvmpipe
// offers 4.5), so the 16-bit index 0xFFFF ends a primitive instead of naming
// a vertex. Every mesh the engine builds whose largest index reaches it takes
// 32-bit indices.
constexpr bool needs32BitIndices(std::uint64_t largestIndex) { return largestIndex >= 0xFFFF; }

}  // namespace Zorvane3D
