/*
 * Turns OpenAL's pending error into an exception whose message ends in the library's text, or in
 * the error number without one.
 */
#include "engine/sound/OpenAlError.h"

#include <AL/al.h>

#include <stdexcept>
#include <string>

namespace Zorvane3D {

void throwOnOpenAlError(std::string_view operation) {
  const ALenum error = alGetError();
  if (error == AL_NO_ERROR) return;
  const char* text = alGetString(error);
  throw std::runtime_error(std::string(operation) + ": " + (text ? text : "OpenAL error " + std::to_string(error)));
}

}  // namespace Zorvane3D
