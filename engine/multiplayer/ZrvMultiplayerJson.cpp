#include "engine/multiplayer/ZrvMultiplayerJson.h"

#include "engine/script/SaveLoadJson.h"

#include <nlohmann/json.hpp>

namespace Zorvane3D {

nlohmann::json parseRelayJson(std::string_view text) {
  using json = nlohmann::json;
  bool tooDeep = false;
  // Refused while parsing, so a deep text costs no memory for its depth.
  const json::parser_callback_t limitDepth = [&tooDeep](int depth, json::parse_event_t event, json&) {
    const bool opens = event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
    if (opens && depth >= SaveLoadJson::kMaxDepth) {
      tooDeep = true;
      return false;
    }
    return true;
  };
  json parsed = json::parse(text, limitDepth, /*allow_exceptions=*/false, /*ignore_comments=*/false);
  if (tooDeep || parsed.is_discarded()) return nullptr;
  return parsed;
}

std::string dumpRelayJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool readRelayString(const nlohmann::json& object, const char* name, std::string& into) {
  into.clear();
  const auto found = object.find(name);
  if (found == object.end()) return true;
  if (!found->is_string()) return false;
  into = found->get<std::string>();
  return true;
}

}  // namespace Zorvane3D
