#pragma once

#include "utils/core/ZrvLog.h"

#include <exception>
#include <string_view>

namespace Zorvane3D {

// Runs `step`, catching every failure and logging it in the one form of the
// system ("Error in " + operation + ": " + message, or "Unknown error in " +
// operation). Returns whether the step ran to its end. Frame hooks, set-up
// steps and service entry points wrap their work in it so nothing escapes
// into the frame loop.
template <class F>
bool guarded(std::string_view operation, F&& step) noexcept {
  try {
    step();
    return true;
  } catch (const std::exception& error) {
    ZrvLog::error(operation, error.what());
  } catch (...) {
    ZrvLog::unknownError(operation);
  }
  return false;
}

}  // namespace Zorvane3D
