// Key references, the configured provider list and the preferences: the
// AI service's entries of the key-value store.
#include "utils/ai/AIChatService.h"

#include "utils/ai/AiJson.h"
#include "utils/storage/DataPersist.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Zorvane3D {

namespace {

constexpr const char* kTokenKeyPrefix = "zorvane3d_ai_token_";
constexpr const char* kProviderIdsKey = "zorvane3d_ai_provider_ids";
constexpr const char* kPrefsKey = "zorvane3d_ai_prefs";
constexpr const char* kLegacyAiTokenKey = "zorvane3d_ai_token";

// Compact, keys in sorted order. Text that is not UTF-8 (an id or a
// preference typed as such) is written with replacement characters rather
// than failing the write.
std::string compact(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool containsId(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

std::string AIChatService::tokenKey(const std::string& providerId) { return kTokenKeyPrefix + providerId; }

std::string AIChatService::loadToken(const std::string& providerId) {
  std::string reference;
  DataPersist::LoadPersistText(tokenKey(providerId), reference);
  return reference;
}

bool AIChatService::hasKey(const std::string& providerId) const { return DataPersist::DataExists(tokenKey(providerId)); }

std::vector<std::string> AIChatService::configuredProviders() const {
  std::vector<std::string> ids;
  std::string text;
  nlohmann::json list;
  if (!DataPersist::LoadPersistText(kProviderIdsKey, text) || text.empty() || !AiJson::parse(text, list) ||
      !list.is_array()) {
    return ids;
  }
  for (const nlohmann::json& id : list) {
    // A list written by another hand: what was read before a bad entry counts.
    if (!id.is_string()) break;
    if (hasKey(id.get<std::string>())) ids.push_back(id.get<std::string>());
  }
  return ids;
}

bool AIChatService::hasAnyKey() const { return !configuredProviders().empty(); }

void AIChatService::addConfiguredProvider(const std::string& providerId) {
  std::vector<std::string> ids = configuredProviders();
  if (!containsId(ids, providerId)) ids.push_back(providerId);
  DataPersist::SavePersistText(kProviderIdsKey, compact(ids));
}

void AIChatService::removeConfiguredProvider(const std::string& providerId) {
  std::vector<std::string> ids = configuredProviders();
  ids.erase(std::remove(ids.begin(), ids.end(), providerId), ids.end());
  DataPersist::SavePersistText(kProviderIdsKey, compact(ids));
}

AIChatService::KeyGeneration AIChatService::keyGeneration(const std::string& providerId) const {
  const auto found = keyGenerations.find(providerId);
  return {allKeysGeneration, found == keyGenerations.end() ? 0 : found->second};
}

void AIChatService::forgetKey(const std::string& providerId) {
  plaintextKeys.erase(providerId);
  ++keyGenerations[providerId];
}

void AIChatService::clearKey(const std::string& providerId) {
  DataPersist::DeletePersistData(tokenKey(providerId));
  removeConfiguredProvider(providerId);
  forgetKey(providerId);
}

void AIChatService::clearAll() {
  // Every reference goes, listed or not: a list that was unreadable when a
  // provider was added no longer names the earlier ones.
  DataPersist::DeletePersistDataWithPrefix(kTokenKeyPrefix);
  DataPersist::DeletePersistData(kProviderIdsKey);
  DataPersist::DeletePersistData(kPrefsKey);
  DataPersist::DeletePersistData(kLegacyAiTokenKey);
  plaintextKeys.clear();
  ++allKeysGeneration;
}

AiPrefs AIChatService::loadPrefs() const {
  AiPrefs prefs;
  std::string text;
  nlohmann::json stored;
  if (!DataPersist::LoadPersistText(kPrefsKey, text) || text.empty() || !AiJson::parse(text, stored) ||
      !stored.is_object()) {
    return prefs;
  }
  // Members are read in a fixed order; the first of the wrong type ends the
  // reading, and what follows it keeps its default.
  const auto readBool = [&stored](const char* key, bool& field) {
    const auto member = stored.find(key);
    if (member == stored.end()) return true;
    if (!member->is_boolean()) return false;
    field = member->get<bool>();
    return true;
  };
  const auto readString = [&stored](const char* key, std::string& field) {
    const auto member = stored.find(key);
    if (member == stored.end()) return true;
    if (!member->is_string()) return false;
    field = member->get<std::string>();
    return true;
  };
  if (!readBool("auto", prefs.automatic) || !readString("provider", prefs.provider) ||
      !readString("model", prefs.model) || !readString("effort", prefs.effort) ||
      !readBool("deep_think", prefs.deepThink) || !readBool("allow_training", prefs.allowTraining)) {
    return prefs;
  }
  const auto priority = stored.find("priority");
  if (priority != stored.end() && priority->is_array()) {
    for (const nlohmann::json& id : *priority) {
      if (!id.is_string()) break;
      prefs.priority.push_back(id.get<std::string>());
    }
  }
  return prefs;
}

void AIChatService::savePrefs(const AiPrefs& prefs) {
  const nlohmann::json stored = {
      {"allow_training", prefs.allowTraining},
      {"auto", prefs.automatic},
      {"deep_think", prefs.deepThink},
      {"effort", prefs.effort},
      {"model", prefs.model},
      {"priority", prefs.priority},
      {"provider", prefs.provider},
  };
  DataPersist::SavePersistText(kPrefsKey, compact(stored));
}

std::string AIChatService::buildProviderPostData() const {
  const AiPrefs prefs = loadPrefs();
  std::string data;
  if (!prefs.automatic && !prefs.provider.empty() && hasKey(prefs.provider)) {
    data = "&mode=fixed" + formField("provider", prefs.provider);
    if (!prefs.model.empty()) data += formField("model", prefs.model);
    data += formField("ai_token", loadToken(prefs.provider));
  } else {
    std::vector<std::string> order;
    for (const std::string& id : prefs.priority) {
      if (hasKey(id) && !containsId(order, id)) order.push_back(id);
    }
    for (const std::string& id : configuredProviders()) {
      if (!containsId(order, id)) order.push_back(id);
    }
    nlohmann::json providers = nlohmann::json::array();
    for (const std::string& id : order) {
      providers.push_back({{"ai_token", loadToken(id)}, {"provider", id}});
    }
    data = "&mode=auto" + formField("providers", compact(providers));
  }
  if (!prefs.effort.empty()) data += formField("effort", prefs.effort);
  if (prefs.deepThink) data += "&deep_think=1";
  if (!prefs.allowTraining) data += "&allow_training=0";
  return data;
}

}  // namespace Zorvane3D
