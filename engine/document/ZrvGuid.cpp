#include "engine/document/ZrvGuid.h"

#include <cstdint>
#include <cstdio>
#include <random>

namespace Zorvane3D {

std::string ZrvGuid::generate() {
  thread_local std::random_device device;
  thread_local std::uniform_int_distribution<std::uint64_t> distribution;
  std::uint64_t high = distribution(device);
  std::uint64_t low = distribution(device);
  high = (high & ~std::uint64_t{0xF000}) | std::uint64_t{0x4000};
  low = (low & ~(std::uint64_t{0x3} << 62)) | (std::uint64_t{0x2} << 62);

  char text[37];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(high >> 32),
                static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
  return text;
}

}  // namespace Zorvane3D
