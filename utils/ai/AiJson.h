#pragma once

// Reading JSON that arrives from outside (service replies, model output,
// conversation history) for the AI services. Internal to utils/ai.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace Zorvane3D::AiJson {

// Deeper values are refused: parsing is iterative, but copying a value and
// writing it out again recurse once per level.
constexpr int kMaxDepth = 100;

// Strict JSON without comments. False, with `out` null, when the text does
// not parse or nests deeper than kMaxDepth; a refused text costs time and
// memory in proportion to its length only.
bool parse(std::string_view text, nlohmann::json& out);

// The member `key` of an object when it is a string; `fallback` otherwise.
std::string jsonStr(const nlohmann::json& value, const char* key, const std::string& fallback);

// The member `key` of an object when it is a boolean; false otherwise (the
// string "true" and the number 1 too).
bool jsonBool(const nlohmann::json& value, const char* key);

}  // namespace Zorvane3D::AiJson
