#pragma once

// Numbers in agents' tool arguments. A JSON number may hold any magnitude
// (1e30, -1e30): converting such a value to an integer or a float by a cast
// is undefined, so every handler reads numbers here, held to the type's range
// first, before its own limits apply.

#include <OgreInput.h>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>

namespace Zorvane3D::McpArguments {

// Fractions are cut toward zero and values past the range stop at its ends;
// booleans read 1 and 0; any other JSON type throws the library's type error.
int toInt(const nlohmann::json& value);
std::int64_t toInt64(const nlohmann::json& value);

// `key` of `arguments` through toInt, or `fallback` when absent; `arguments`
// that is not an object throws the library's error as `value()` does.
int intArgument(const nlohmann::json& arguments, const char* key, int fallback);

// `key` as a float held to low..high; `fallback` (not clamped) when absent.
float floatArgument(const nlohmann::json& arguments, const char* key, float fallback, float low, float high);

// `button` of `arguments`: "middle", "right", else (also when absent, and
// for any other spelling) the left button.
OgreBites::ButtonType buttonArgument(const nlohmann::json& arguments);

// A wide integer held to the range of int.
int clampToInt(std::int64_t value);

}  // namespace Zorvane3D::McpArguments
