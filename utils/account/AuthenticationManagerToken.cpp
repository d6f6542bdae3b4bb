// The saved session: key "zorvane3d_token" of the key-value store.
#include "utils/account/AuthenticationManager.h"

#include "utils/account/AccountReply.h"
#include "utils/net/Base64.h"
#include "utils/storage/DataPersist.h"

namespace Zorvane3D {

namespace {

constexpr const char* kTokenKey = "zorvane3d_token";

}  // namespace

void AuthenticationManager::saveToken(const std::string& token, std::int64_t expiry, std::int64_t refresh) {
  // A '|' would split the token when the record is read back.
  if (token.empty() || expiry <= 0 || token.find('|') != std::string::npos) {
    return;
  }
  const std::string record = token + "|" + std::to_string(expiry) + "|" + std::to_string(refresh);
  const std::string stored =
      base64_encode(reinterpret_cast<const unsigned char*>(record.data()), static_cast<std::uint32_t>(record.size()));
  DataPersist::SavePrivateText(kTokenKey, stored);
}

AuthenticationManager::SavedToken AuthenticationManager::loadTokenFromFile() const {
  std::vector<std::uint8_t> stored;
  if (!DataPersist::LoadPersistData(kTokenKey, stored)) {
    return {};
  }
  const std::vector<unsigned char> decoded = base64_decode(std::string(stored.begin(), stored.end()));
  const std::string record(decoded.begin(), decoded.end());
  const std::size_t first = record.find('|');
  if (first == std::string::npos) {
    return {};
  }
  const std::size_t second = record.find('|', first + 1);
  if (first + 1 >= record.size() || second == std::string::npos) {
    return {};
  }
  SavedToken saved;
  saved.token = record.substr(0, first);
  if (!AccountReply::parseLeadingInt64(record.substr(first + 1, second - first - 1), saved.expiry) ||
      !AccountReply::parseLeadingInt64(record.substr(second + 1), saved.refreshAfter)) {
    return {};
  }
  return saved;
}

std::string AuthenticationManager::getSavedToken() const { return loadTokenFromFile().token; }

void AuthenticationManager::clearSavedToken() { DataPersist::DeletePersistData(kTokenKey); }

}  // namespace Zorvane3D
