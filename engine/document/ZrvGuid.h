#pragma once

#include <string>

namespace Zorvane3D {

// Random version 4 UUIDs (RFC 4122) as the game document's `guidId` values:
// 36 characters, lower-case hexadecimal in groups of 8-4-4-4-12.
class ZrvGuid {
 public:
  ZrvGuid() = delete;

  // Drawn from a generator of each thread's own, seeded from the platform's
  // non-deterministic random device.
  static std::string generate();
};

}  // namespace Zorvane3D
