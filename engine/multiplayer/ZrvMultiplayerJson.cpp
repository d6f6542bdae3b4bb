#include "engine/multiplayer/ZrvMultiplayerJson.h"

#include "engine/script/SaveLoadJson.h"
#include "utils/core/JsonNesting.h"
#include "utils/net/Utf8Cut.h"

#include <nlohmann/json.hpp>

namespace Zorvane3D {

nlohmann::json parseRelayJson(std::string_view text) {
  // Refused before parsing, so a deep text costs no memory for its depth,
  // and the parse itself runs in time linear in the text.
  if (JsonNesting::deeperThan(text, SaveLoadJson::kMaxDepth)) return nullptr;
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/false);
  if (parsed.is_discarded()) return nullptr;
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

std::string cutRelayText(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  constexpr std::string_view kMark = "...";
  return std::string(utf8Prefix(text, maxBytes > kMark.size() ? maxBytes - kMark.size() : 0)).append(kMark);
}

}  // namespace Zorvane3D
