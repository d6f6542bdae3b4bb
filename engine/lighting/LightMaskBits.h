#pragma once

#include <cstdint>

namespace Zorvane3D {

// The light-mask bits handed out to light names: one bit each for the first
// 31 names, all ones once they are taken. A bit is never handed out twice
// until the next reset: entities picked for a light that left may still
// carry its bit, and a newcomer must not light them. Counted unsigned: bit
// 31 is never handed out alone.
class LightMaskBits {
 public:
  static constexpr std::uint32_t kAllLights = 0xFFFFFFFFu;
  static constexpr std::uint32_t kLastSingleBit = 0x40000000u;

  // The next unused bit, else all ones.
  std::uint32_t take() {
    if (next == 0) return kAllLights;
    const std::uint32_t bit = next;
    next = bit == kLastSingleBit ? 0 : bit << 1;
    return bit;
  }
  void reset() { next = 1; }

 private:
  // 0 once bit 30 is taken.
  std::uint32_t next = 1;
};

}  // namespace Zorvane3D
