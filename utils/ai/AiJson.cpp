#include "utils/ai/AiJson.h"

namespace Zorvane3D::AiJson {

bool parse(std::string_view text, nlohmann::json& out) {
  bool tooDeep = false;
  // A container that opens past the limit is dropped while parsing, with
  // everything inside it, so a deep text builds nothing deep.
  const nlohmann::json::parser_callback_t limitDepth = [&tooDeep](int depth, nlohmann::json::parse_event_t event,
                                                                  nlohmann::json&) {
    const bool opens =
        event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start;
    if (opens && depth >= kMaxDepth) {
      tooDeep = true;
      return false;
    }
    return true;
  };
  out = nlohmann::json::parse(text, limitDepth, /*allow_exceptions=*/false, /*ignore_comments=*/false);
  if (tooDeep || out.is_discarded()) {
    out = nullptr;
    return false;
  }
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
