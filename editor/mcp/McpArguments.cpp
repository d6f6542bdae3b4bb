#include "editor/mcp/McpArguments.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace Zorvane3D::McpArguments {

using nlohmann::json;

namespace {

template <class Int>
Int toInteger(const json& value) {
  using Limits = std::numeric_limits<Int>;
  switch (value.type()) {
    case json::value_t::number_integer: {
      const std::int64_t wide = value.get<std::int64_t>();
      return static_cast<Int>(std::clamp<std::int64_t>(wide, Limits::min(), Limits::max()));
    }
    case json::value_t::number_unsigned: {
      const std::uint64_t wide = value.get<std::uint64_t>();
      return wide > static_cast<std::uint64_t>(Limits::max()) ? Limits::max() : static_cast<Int>(wide);
    }
    case json::value_t::number_float: {
      // The range's ends as doubles: the minimum is exact, the maximum of a
      // 64-bit type rounds up to 2^63, which is itself out of range.
      const double number = value.get<double>();
      if (number >= static_cast<double>(Limits::max())) return Limits::max();
      if (number <= static_cast<double>(Limits::min())) return Limits::min();
      return static_cast<Int>(number);
    }
    case json::value_t::boolean:
      return value.get<bool>() ? 1 : 0;
    default:
      return value.get<Int>();
  }
}

}  // namespace

int toInt(const json& value) { return toInteger<int>(value); }

std::int64_t toInt64(const json& value) { return toInteger<std::int64_t>(value); }

int intArgument(const json& arguments, const char* key, int fallback) {
  if (!arguments.is_object()) return arguments.value(key, fallback);
  const auto found = arguments.find(key);
  return found == arguments.end() ? fallback : toInt(*found);
}

float floatArgument(const json& arguments, const char* key, float fallback, float low, float high) {
  if (!arguments.is_object()) return arguments.value(key, fallback);
  const auto found = arguments.find(key);
  if (found == arguments.end()) return fallback;
  return static_cast<float>(std::clamp(found->get<double>(), static_cast<double>(low), static_cast<double>(high)));
}

OgreBites::ButtonType buttonArgument(const json& arguments) {
  const std::string button = arguments.value("button", std::string("left"));
  if (button == "middle") return OgreBites::BUTTON_MIDDLE;
  if (button == "right") return OgreBites::BUTTON_RIGHT;
  return OgreBites::BUTTON_LEFT;
}

int clampToInt(std::int64_t value) {
  return static_cast<int>(
      std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace Zorvane3D::McpArguments
