/*
 * Reads fields out of catalogue JSON that may have any shape, so that a wrong type ends in a
 * fallback, an empty list or null and not in an exception. isUsable is the gate that find applies
 * before it compares ids, while text and texts check just the one key they are asked for.
 */
#include "editor/aichat/ProviderCatalogue.h"

#include "utils/core/ZrvLog.h"

#include <nlohmann/json.hpp>


namespace Zorvane3D::ProviderCatalogue {

bool isUsable(const nlohmann::json& entry) {
  if (!entry.is_object()) return false;
  for (const char* key : {"id", "label", "note", "instructions", "signup_url", "signup_label"}) {
    const auto found = entry.find(key);
    // An absent key passes; only a present one of the wrong type fails. {"id":"a","models":5} is
    // therefore usable, and texts then yields no models for it.
    if (found != entry.end() && !found->is_string()) return false;
  }
  for (const char* key : {"free_tier", "deep_think"}) {
    const auto found = entry.find(key);
    if (found != entry.end() && !found->is_boolean()) return false;
  }
  return true;
}

std::string text(const nlohmann::json& entry, const char* key, const std::string& fallback) {
  const auto found = entry.find(key);
  return found != entry.end() && found->is_string() ? found->get<std::string>() : fallback;
}

std::vector<std::string> texts(const nlohmann::json& entry, const char* key) {
  std::vector<std::string> result;
  const auto found = entry.find(key);
  if (found == entry.end() || !found->is_array()) return result;
  for (const nlohmann::json& item : *found) {
    if (item.is_string()) result.push_back(item.get<std::string>());
  }
  return result;
}

const nlohmann::json* find(const nlohmann::json& catalogue, const std::string& id) {
  if (!catalogue.is_array()) return nullptr;
  for (const nlohmann::json& entry : catalogue) {
    // The result points into the catalogue, so it is valid only while that JSON value lives
    // unchanged.
    if (isUsable(entry) && text(entry, "id") == id) return &entry;
  }
  return nullptr;
}

void reportUnusable(const nlohmann::json& entry, std::set<std::string>& reported) {
  // The default error handler throws on invalid UTF-8; this one writes a replacement character.
  // The set keeps the full dump, so entries that differ only after the 200 logged bytes still get
  // a line each.
  const std::string dumped = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (!reported.insert(dumped).second) return;
  ZrvLog::message("AISettingsDialog: Skipped provider entry with a value of the wrong type: " + dumped.substr(0, 200));
}

}  // namespace Zorvane3D::ProviderCatalogue
