#pragma once

#include <nlohmann/json_fwd.hpp>

#include <set>
#include <string>
#include <vector>

namespace Zorvane3D::ProviderCatalogue {

// Reads of the service's provider catalogue that the chat panel and the AI
// settings dialog share. The catalogue comes from outside: an entry whose
// known keys have the wrong JSON type is not shown at all.

// Whether `entry` is an object whose text and flag keys have their types.
bool isUsable(const nlohmann::json& entry);
// The entry's text under `key`, or `fallback` when absent.
std::string text(const nlohmann::json& entry, const char* key, const std::string& fallback = {});
// The text elements of the array under `key`; none when it is no array.
std::vector<std::string> texts(const nlohmann::json& entry, const char* key);
// The first usable entry of the catalogue (when it is an array) with that
// id, or null.
const nlohmann::json* find(const nlohmann::json& catalogue, const std::string& id);
// Logs "Skipped provider entry ..." unless `reported` already holds the
// entry, which it then does: drawn every frame, an entry is logged once.
void reportUnusable(const nlohmann::json& entry, std::set<std::string>& reported);

}  // namespace Zorvane3D::ProviderCatalogue
