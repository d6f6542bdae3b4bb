#include "utils/ai/AIChatService.h"

#include "utils/account/ApiConfig.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/core/ZrvLog.h"
#include "utils/net/HttpRequestData.h"
#include "utils/net/MyHttpClient.h"
#include "utils/net/UrlUtils.h"
#include "utils/storage/DataPersist.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace Zorvane3D {

namespace {

constexpr const char* kLegacyTokenKey = "zorvane3d_ai_token";
constexpr const char* kLegacyProvider = "gemini";

// Whatever program signs out (editor or player), the signed-out user's AI
// entries go with the session.
const bool kClearsAtSignOut = [] {
  AuthenticationManager::addSignOutHook([] { AIChatService::getInstance().clearAll(); });
  return true;
}();

}  // namespace

AIChatService& AIChatService::getInstance() {
  static AIChatService instance;
  return instance;
}

AIChatService::AIChatService() : providerCatalogue(std::make_unique<nlohmann::json>()) {}

AIChatService::~AIChatService() = default;

void AIChatService::init(std::shared_ptr<MyHttpClient> client) {
  if (client != httpClient) {
    clientLease = client ? std::make_shared<const int>(0) : nullptr;
  }
  httpClient = std::move(client);
  try {
    if (!DataPersist::DataExists(kLegacyTokenKey) || hasKey(kLegacyProvider)) return;
    std::string legacy;
    // The old reference goes only once its replacement is stored: a failed
    // read or write keeps it for the next start.
    if (!DataPersist::LoadPersistText(kLegacyTokenKey, legacy)) return;
    if (!legacy.empty()) {
      if (!DataPersist::SavePrivateText(tokenKey(kLegacyProvider), legacy)) {
        // Nothing was there before: what the failed write left goes, or it
        // would stand for the provider's key at the next start.
        DataPersist::DeletePersistData(tokenKey(kLegacyProvider));
        logMessage("AIChatService::init: could not store the AI key under its provider; the old one is kept");
        return;
      }
      addConfiguredProvider(kLegacyProvider);
    }
    DataPersist::DeletePersistData(kLegacyTokenKey);
  } catch (const std::exception& error) {
    logMessage(std::string("AIChatService::init exception: ") + error.what());
  }
}

void AIChatService::logMessage(const std::string& text) { ZrvLog::message(text); }

std::string AIChatService::getAuthToken() {
  const AuthenticationManager& account = AuthenticationManager::getInstance();
  std::string token = account.getSessionToken();
  if (token.empty()) token = account.getSavedToken();
  return token;
}

std::string AIChatService::formField(const char* name, const std::string& value) {
  return std::string("&") + name + "=" + UrlUtils::urlEncode(value);
}

std::string AIChatService::tokenField() {
  const std::string token = getAuthToken();
  return token.empty() ? std::string() : formField("token", token);
}

bool AIChatService::isNoResponse(const std::shared_ptr<HttpRequestData>& reply) {
  return !reply || (reply->statusCode == 0 && !reply->success);
}

void AIChatService::post(const char* operation, const std::string& body, int timeoutMs, ReplyHandler handler) {
  const std::weak_ptr<const int> lease = clientLease;
  httpClient->httpPost(
      ApiConfig::getAiUrl().c_str(), body,
      [lease, operation, handler = std::move(handler)](std::shared_ptr<HttpRequestData> reply) {
        // The service let go of this client (or is gone): nobody waits for
        // this answer any more.
        if (lease.expired()) return;
        try {
          handler(reply);
        } catch (const std::exception& error) {
          logMessage(std::string("AIChatService::") + operation + " exception: " + error.what());
        } catch (...) {
          logMessage(std::string("AIChatService::") + operation + " exception: unknown");
        }
      },
      /*retries=*/0, /*passThrough=*/true, timeoutMs);
}

}  // namespace Zorvane3D
