#pragma once

#include <cstdint>

namespace Zorvane3D {

// When a listener of the event bus is called. Only the frame event is fired
// with the game-running flag cleared, so GameRunning matters for it alone.
enum class ZrvListenerMode : std::int32_t {
  Always = 0,
  GameRunning = 1,
};

}  // namespace Zorvane3D
