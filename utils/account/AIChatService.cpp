#include "utils/account/AIChatService.h"

#include "utils/storage/DataPersist.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Zorvane3D {

namespace {

constexpr const char* kProviderIdsKey = "zorvane3d_ai_provider_ids";
constexpr const char* kTokenKeyPrefix = "zorvane3d_ai_token_";

}  // namespace

AIChatService& AIChatService::getInstance() {
  static AIChatService instance;
  return instance;
}

void AIChatService::clearAll() {
  // The provider list is a JSON array of ids; an unreadable list, or a
  // non-string entry, ends the walk with what was read before it.
  std::string list;
  if (DataPersist::LoadPersistText(kProviderIdsKey, list) && !list.empty()) {
    const nlohmann::json ids = nlohmann::json::parse(list, nullptr, false);
    if (ids.is_array()) {
      for (const auto& id : ids) {
        if (!id.is_string()) break;
        DataPersist::DeletePersistData(kTokenKeyPrefix + id.get<std::string>());
      }
    }
  }
  DataPersist::DeletePersistData(kProviderIdsKey);
  DataPersist::DeletePersistData("zorvane3d_ai_prefs");
  DataPersist::DeletePersistData("zorvane3d_ai_token");
}

}  // namespace Zorvane3D
