// The service actions behind keys and the catalogue: aiSetKey, aiGetKey and
// aiProviders.
#include "utils/ai/AIChatService.h"

#include "utils/ai/AiJson.h"
#include "utils/core/ZrvLog.h"
#include "utils/net/HttpRequestData.h"
#include "utils/storage/DataPersist.h"

#include <nlohmann/json.hpp>

namespace Zorvane3D {

namespace {

constexpr int kKeyTimeoutMs = 90000;
constexpr int kCatalogueTimeoutMs = 30000;

// Present with another type than asked: the reply is not what the service
// sends.
bool wrongType(const nlohmann::json& reply, const char* key, nlohmann::json::value_t type) {
  const auto member = reply.find(key);
  return member != reply.end() && member->type() != type;
}

}  // namespace

void AIChatService::setApiKey(const std::string& providerId, const std::string& apiKey, KeyCallback callback) {
  if (!httpClient) {
    if (callback) callback(false, "no_client", "HTTP client not initialized");
    return;
  }
  // An answer to an earlier aiSetKey or aiGetKey for this provider no
  // longer counts.
  ++keyGenerations[providerId];
  const KeyGeneration sent = keyGeneration(providerId);
  const std::string body = "action=aiSetKey" + formField("provider", providerId) + formField("api_key", apiKey) +
                           tokenField();
  post("setApiKey", body, kKeyTimeoutMs,
       [this, providerId, sent, callback](const std::shared_ptr<HttpRequestData>& reply) {
         handleSetKeyReply(providerId, sent, reply, callback);
       });
}

void AIChatService::handleSetKeyReply(const std::string& providerId, const KeyGeneration& sent,
                                      const std::shared_ptr<HttpRequestData>& reply, const KeyCallback& callback) {
  const auto report = [&callback](bool ok, const std::string& code, const std::string& message) {
    if (callback) callback(ok, code, message);
  };
  if (!(keyGeneration(providerId) == sent)) {
    // Cleared (sign-out, clearKey) or set again since: writing this
    // reference back would hand the key to whoever uses the machine next.
    report(false, "cancelled", "The key was changed or cleared before the service answered");
    return;
  }
  if (isNoResponse(reply)) {
    report(false, "no_response", "No response from server");
    return;
  }
  nlohmann::json body;
  const bool usable = AiJson::parse(reply->responseText(), body) && body.is_object() &&
                      !wrongType(body, "success", nlohmann::json::value_t::boolean) &&
                      !wrongType(body, "ai_token", nlohmann::json::value_t::string) &&
                      !wrongType(body, "error", nlohmann::json::value_t::string) &&
                      !wrongType(body, "detail", nlohmann::json::value_t::string);
  if (!usable) {
    logMessage("AIChatService::setApiKey: invalid JSON - ");
    report(false, "invalid_json", "Invalid JSON response");
    return;
  }
  if (AiJson::jsonBool(body, "success") && body.contains("ai_token")) {
    if (!DataPersist::SavePrivateText(tokenKey(providerId), body["ai_token"].get<std::string>())) {
      report(false, "storage_failed", "The key reference could not be saved");
      return;
    }
    addConfiguredProvider(providerId);
    forgetKey(providerId);
    report(true, "", "");
    return;
  }
  report(false, AiJson::jsonStr(body, "error", "Server error"), AiJson::jsonStr(body, "detail", ""));
}

void AIChatService::ensurePlaintextKey(const std::string& providerId, PlaintextKeyCallback callback) {
  if (!callback) return;
  const auto cached = plaintextKeys.find(providerId);
  if (cached != plaintextKeys.end()) {
    callback(true, cached->second, "");
    return;
  }
  if (!httpClient) {
    callback(false, "", "no_client");
    return;
  }
  const std::string reference = loadToken(providerId);
  if (reference.empty()) {
    callback(false, "", "api_key_required");
    return;
  }
  const KeyGeneration sent = keyGeneration(providerId);
  const std::string body =
      "action=aiGetKey" + formField("provider", providerId) + formField("ai_token", reference) + tokenField();
  post("ensurePlaintextKey", body, kKeyTimeoutMs,
       [this, providerId, sent, callback](const std::shared_ptr<HttpRequestData>& reply) {
         handleGetKeyReply(providerId, sent, reply, callback);
       });
}

void AIChatService::handleGetKeyReply(const std::string& providerId, const KeyGeneration& sent,
                                      const std::shared_ptr<HttpRequestData>& reply,
                                      const PlaintextKeyCallback& callback) {
  if (!(keyGeneration(providerId) == sent)) {
    // The key was cleared or replaced while this answer travelled: answer
    // as the stored state says now (no reference, or the new key's).
    ensurePlaintextKey(providerId, callback);
    return;
  }
  const int status = reply ? reply->statusCode : 0;
  if (isNoResponse(reply) || status == 429 || status == 502 || status == 503 || status == 504) {
    callback(false, "", "server_busy");
    return;
  }
  nlohmann::json body;
  if (!AiJson::parse(reply->responseText(), body) || !body.is_object() ||
      wrongType(body, "success", nlohmann::json::value_t::boolean) ||
      wrongType(body, "error", nlohmann::json::value_t::string)) {
    callback(false, "", "invalid_response");
    return;
  }
  const auto key = body.find("api_key");
  if (AiJson::jsonBool(body, "success") && key != body.end() && key->is_string()) {
    plaintextKeys[providerId] = key->get<std::string>();
    callback(true, key->get<std::string>(), "");
    return;
  }
  callback(false, "", AiJson::jsonStr(body, "error", "api_key_invalid"));
}

void AIChatService::fetchProviders(ProvidersCallback callback) {
  if (!httpClient) {
    if (callback) callback(false, nlohmann::json::array(), "HTTP client not initialized");
    return;
  }
  post("fetchProviders", "action=aiProviders" + tokenField(), kCatalogueTimeoutMs,
       [this, callback](const std::shared_ptr<HttpRequestData>& reply) { handleProvidersReply(reply, callback); });
}

void AIChatService::handleProvidersReply(const std::shared_ptr<HttpRequestData>& reply,
                                         const ProvidersCallback& callback) {
  const auto report = [&callback](bool ok, const nlohmann::json& providers, const std::string& error) {
    if (callback) callback(ok, providers, error);
  };
  if (isNoResponse(reply)) {
    report(false, nlohmann::json::array(), "No response from server");
    return;
  }
  const std::string text = reply->responseText();
  nlohmann::json body;
  if (!AiJson::parse(text, body) || !body.is_object() ||
      wrongType(body, "success", nlohmann::json::value_t::boolean) ||
      wrongType(body, "error", nlohmann::json::value_t::string)) {
    logMessage("AIChatService::fetchProviders: invalid JSON - " + ZrvLog::printable(text.substr(0, kLoggedReplyBytes)));
    report(false, nlohmann::json::array(), "Invalid JSON response");
    return;
  }
  const auto providers = body.find("providers");
  if (AiJson::jsonBool(body, "success") && providers != body.end() && providers->is_array()) {
    *providerCatalogue = *providers;
    report(true, *providerCatalogue, "");
    return;
  }
  report(false, nlohmann::json::array(), AiJson::jsonStr(body, "error", "Server error"));
}

}  // namespace Zorvane3D
