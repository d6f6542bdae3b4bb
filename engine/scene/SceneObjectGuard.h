#pragma once

#include "utils/core/ZrvLog.h"

#include <exception>
#include <string>
#include <utility>

namespace Zorvane3D {

// The warning sign (U+26A0, U+FE0F) and a space that start the failure
// lines of scene objects.
inline constexpr const char* kSceneWarning = "\xE2\x9A\xA0\xEF\xB8\x8F ";

// Runs `step` for a scene object's operation; a failure is logged as
// `prefix` + its message, or as `unknown`, and goes no further. True when
// the step completed.
template <typename Step>
bool guardedStep(const std::string& prefix, const std::string& unknown, Step&& step) {
  try {
    step();
    return true;
  } catch (const std::exception& error) {
    ZrvLog::message(prefix + error.what());
  } catch (...) {
    ZrvLog::message(unknown);
  }
  return false;
}

// The common form "⚠️ Error <words> for object '<name>': <what>".
template <typename Step>
bool guardedObjectStep(const std::string& words, const std::string& objectName, Step&& step) {
  return guardedStep(kSceneWarning + std::string("Error ") + words + " for object '" + objectName + "': ",
                     kSceneWarning + std::string("Unknown error ") + words + " for object '" + objectName + "'",
                     std::forward<Step>(step));
}

}  // namespace Zorvane3D
