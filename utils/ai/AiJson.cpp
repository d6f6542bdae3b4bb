#include "utils/ai/AiJson.h"

namespace Zorvane3D::AiJson {

namespace {

// True when brackets outside strings open more than kMaxDepth levels. For
// valid JSON this is the nesting depth of the value; other text fails the
// parse that follows anyway. (nlohmann's parse callback could stop deep
// values too, but it searches the parent container after every object,
// which makes a long array of objects quadratic.)
bool nestsTooDeep(std::string_view text) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

}  // namespace

bool parse(std::string_view text, nlohmann::json& out) {
  out = nullptr;
  if (nestsTooDeep(text)) return false;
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
