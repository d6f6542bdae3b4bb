#pragma once

#include <string>

namespace Zorvane3D {

// The record of the last asynchronous operation that an MCP tool began;
// agents poll it with get_operation_status. Main thread only.
struct OperationSlot {
  // The tool that began it; empty before the first.
  std::string operation;
  // "idle" (only before the first), "running", "done" or "failed".
  std::string state = "idle";
  std::string result;
  std::string error;
  float progress = 0.0f;
  std::string phase;
};

}  // namespace Zorvane3D
