#pragma once

#include <cstdint>

namespace Zorvane3D {

// The engine's play status as agents read it: "stopped", "playing",
// "paused", "loading", else "unknown".
const char* playStatusName(std::int32_t status);

}  // namespace Zorvane3D
