/*
 * Maps an engine status to a string literal, which needs no freeing; the Starting state reads as
 * loading, not starting.
 */
#include "editor/mcp/McpPlayStatus.h"

#include "engine/core/Zorvane3DEngine.h"

namespace Zorvane3D {

const char* playStatusName(std::int32_t status) {
  switch (status) {
    case Stopped:
      return "stopped";
    case Playing:
      return "playing";
    case Paused:
      return "paused";
    case Starting:
      return "loading";
    default:
      return "unknown";
  }
}

}  // namespace Zorvane3D
