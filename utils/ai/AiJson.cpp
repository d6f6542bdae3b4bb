#include "utils/ai/AiJson.h"

#include "utils/core/JsonNesting.h"

namespace Zorvane3D::AiJson {

bool parse(std::string_view text, nlohmann::json& out) {
  out = nullptr;
  if (JsonNesting::deeperThan(text, kMaxDepth)) return false;
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/false);
  if (parsed.is_discarded()) return false;
  out = std::move(parsed);
  return true;
}

std::string jsonStr(const nlohmann::json& value, const char* key, const std::string& fallback) {
  if (!value.is_object()) return fallback;
  const auto member = value.find(key);
  if (member == value.end() || !member->is_string()) return fallback;
  return member->get<std::string>();
}

bool jsonBool(const nlohmann::json& value, const char* key) {
  if (!value.is_object()) return false;
  const auto member = value.find(key);
  return member != value.end() && member->is_boolean() && member->get<bool>();
}

}  // namespace Zorvane3D::AiJson
