#pragma once

#include <bit>
#include <cstdint>

namespace Zorvane3D {

// The light-mask bits handed out to light names: one bit each for the first
// 31 names, all ones once they are taken. A bit given back is handed out
// again, lowest first, so renaming lights does not use the bits up. Counted
// unsigned: bit 31 is never handed out alone.
class LightMaskBits {
 public:
  static constexpr std::uint32_t kAllLights = 0xFFFFFFFFu;
  static constexpr std::uint32_t kLastSingleBit = 0x40000000u;

  // The lowest bit given back, else the next unused one, else all ones;
  // `reused` tells a given-back bit, which entities may still carry.
  std::uint32_t take(bool& reused) {
    reused = freed != 0;
    if (reused) {
      const std::uint32_t bit = freed & (~freed + 1u);
      freed &= ~bit;
      return bit;
    }
    if (next == 0) return kAllLights;
    const std::uint32_t bit = next;
    next = bit == kLastSingleBit ? 0 : bit << 1;
    return bit;
  }
  // Single bits only: all ones belongs to no one.
  void giveBack(std::uint32_t mask) {
    if (std::has_single_bit(mask) && mask <= kLastSingleBit) freed |= mask;
  }
  void reset() {
    next = 1;
    freed = 0;
  }

 private:
  // 0 once bit 30 is taken.
  std::uint32_t next = 1;
  std::uint32_t freed = 0;
};

}  // namespace Zorvane3D
