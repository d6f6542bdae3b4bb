#pragma once

#include <string_view>

namespace Zorvane3D {

// Throws std::runtime_error naming `operation` and OpenAL's error text when
// the current context has an error pending; clears it either way.
void throwOnOpenAlError(std::string_view operation);

}  // namespace Zorvane3D
