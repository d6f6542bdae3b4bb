#pragma once

#include "engine/engineui/ZrvImguiUiTracker.h"

namespace Zorvane3D {

// A tool that reads the UI capture consumes it: the recorder is disarmed on
// every way out, a thrown type error included, so a later call needs a fresh
// capture and the recorder never keeps recording for nobody.
class McpCaptureGuard {
 public:
  explicit McpCaptureGuard(ZrvImguiUiTracker& tracker) : tracker(tracker), wasArmed(tracker.armed) {}
  ~McpCaptureGuard() { tracker.armed = false; }
  McpCaptureGuard(const McpCaptureGuard&) = delete;
  McpCaptureGuard& operator=(const McpCaptureGuard&) = delete;

  // Whether the server's capture armed the recorder before this call.
  bool armed() const { return wasArmed; }

 private:
  ZrvImguiUiTracker& tracker;
  bool wasArmed;
};

}  // namespace Zorvane3D
