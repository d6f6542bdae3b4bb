// Restoring a saved session, refreshing its token and asking the service
// who the session belongs to.
#include "utils/account/AuthenticationManager.h"

#include "utils/account/AccountReply.h"
#include "utils/account/ApiConfig.h"
#include "utils/net/HttpRequestData.h"
#include "utils/net/MyHttpClient.h"
#include "utils/net/UrlUtils.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace Zorvane3D {

namespace {

// Retries come on top of the first attempt: a refresh sends at most four requests, a check at most
// two.
constexpr int kRefreshRetries = 3;
constexpr int kCheckRetries = 1;

std::int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// "success" read strictly: only the boolean true counts, and a value of
// another type is a JSON type error.
bool strictSuccess(const nlohmann::json& reply) {
  return reply.is_object() && reply.contains("success") && reply.at("success").get<bool>();
}

// The reply's "error" text, or `fallback` when the reply has none; an
// "error" that is not a string is a JSON type error.
std::string errorText(const nlohmann::json& reply, const char* fallback) {
  if (reply.is_object() && reply.contains("error")) return reply.at("error").get<std::string>();
  return fallback;
}

}  // namespace

// The tests run in a fixed order: no token, expired, refresh due, then the check. The first two
// report before this returns; with a client, the others wait for its reply.
void AuthenticationManager::loadSavedToken(Callback callback) {
  const SavedToken saved = loadTokenFromFile();
  if (saved.token.empty()) {
    report(callback, false, "No saved token found");
    return;
  }
  // A saved session is one the user asked to keep: its refreshes are kept too.
  rememberMe = true;
  const std::int64_t now = nowSeconds();
  // An expiry equal to now is already over. This comes before the refresh test, so an expired
  // token is not sent to the service even when its refresh time has passed too.
  if (saved.expiry > 0 && now >= saved.expiry) {
    clearSavedToken();
    report(callback, false, "Token expired");
    return;
  }
  if (saved.refreshAfter > 0 && now >= saved.refreshAfter) {
    // On success handleRefreshReply has already stored the new token. On failure, ending the
    // session here covers the two cases that report without ending it: no client and a null reply.
    refreshToken(saved.token, [this, callback](bool success, const std::string& message) {
      if (success) {
        authenticated = true;
        report(callback, true, "Token refreshed and validated");
      } else {
        endSession(false);
        report(callback, false, "Token refresh failed: " + message);
      }
    });
    return;
  }
  // The token is held before the service has judged it, but authenticated is not set until the
  // reply approves. A failed check empties the token again through endSession(true).
  sessionToken = saved.token;
  tokenExpiry = saved.expiry;
  refreshAfter = saved.refreshAfter;
  if (!httpClient) {
    authenticated = true;
    report(callback, true, "Token loaded (no validation)");
    return;
  }
  httpClient->httpPost(
      (ApiConfig::getApiBaseUrl() + "/api/validate_token_api.php").c_str(), "token=" + UrlUtils::urlEncode(saved.token),
      [this, callback](std::shared_ptr<HttpRequestData> reply) { handleTokenCheckReply(reply, callback); },
      kCheckRetries, true, AccountReply::kRequestTimeoutMs);
}

void AuthenticationManager::handleTokenCheckReply(const std::shared_ptr<HttpRequestData>& reply,
                                                  const Callback& callback) {
  std::string message = "Token validation failed";
  bool valid = false;
  if (reply && reply->statusCode == 200) {
    try {
      const nlohmann::json parsed = nlohmann::json::parse(reply->responseText());
      if (strictSuccess(parsed)) {
        // Set before the rest is read, so a later type error must be undone: with "username":5 the
        // id is already applied when get throws, valid stays false and endSession below clears
        // both.
        authenticated = true;
        AccountReply::applyUserId(parsed, userId);
        const auto user = parsed.find("user");
        if (user != parsed.end() && user->is_object() && user->contains("username")) {
          username = user->at("username").get<std::string>();
        }
        // Only the time in memory changes; the saved record keeps the expiry it was written with.
        if (parsed.contains("expiry")) {
          tokenExpiry = AccountReply::readTimeField(parsed, "expiry");
        }
        valid = true;
      } else {
        message = errorText(parsed, "Token validation failed");
      }
    } catch (const nlohmann::json::exception&) {
      message = "Failed to parse server response";
    } catch (const std::exception&) {
      message = "Token validation error";
    }
  }
  if (valid) {
    report(callback, true, "Token validated");
    return;
  }
  endSession(true);
  // Without a network, or while the service has trouble, the token could
  // not be judged: the saved session stays for the next start.
  const bool unanswered = !reply || MyHttpClient::isServerOrNetworkFailure(reply->statusCode);
  // Other answers count as a judgement: a 401, or a 200 that is not JSON, deletes the record,
  // while a 503 or a dropped connection keeps it.
  if (!unanswered) {
    clearSavedToken();
  }
  report(callback, false, message);
}

void AuthenticationManager::refreshToken(const std::string& token, Callback callback) {
  if (!httpClient) {
    report(callback, false, "HTTP client not initialized");
    return;
  }
  httpClient->httpPost(
      (ApiConfig::getApiBaseUrl() + "/api/refresh_token_api.php").c_str(), "token=" + UrlUtils::urlEncode(token),
      [this, callback](std::shared_ptr<HttpRequestData> reply) { handleRefreshReply(reply, callback); },
      kRefreshRetries, true, AccountReply::kRequestTimeoutMs);
}

void AuthenticationManager::handleRefreshReply(const std::shared_ptr<HttpRequestData>& reply,
                                               const Callback& callback) {
  // Leaves the session as it was for a direct caller; loadSavedToken ends it in its own callback.
  if (!reply) {
    report(callback, false, "No response from server");
    return;
  }
  // Unlike a refused check, a failed refresh leaves the saved record alone, so a later start can
  // try again.
  if (reply->statusCode != 200) {
    endSession(false);
    report(callback, false, "Token refresh request failed");
    return;
  }
  std::string message;
  bool refreshed = false;
  try {
    const nlohmann::json parsed = nlohmann::json::parse(reply->responseText());
    if (strictSuccess(parsed)) {
      // A field the reply leaves out keeps its present value. A restore does not store the saved
      // token before refreshing, so a bare {"success":true} can leave sessionToken empty.
      if (parsed.contains("token")) sessionToken = parsed.at("token").get<std::string>();
      if (parsed.contains("expiry")) tokenExpiry = AccountReply::readTimeField(parsed, "expiry");
      if (parsed.contains("refresh_after")) refreshAfter = AccountReply::readTimeField(parsed, "refresh_after");
      refreshed = true;
    } else {
      message = errorText(parsed, "Token refresh failed");
    }
  } catch (const nlohmann::json::exception&) {
    message = "Failed to parse server response";
  } catch (const std::exception&) {
    message = "Error parsing server response";
  }
  if (refreshed) {
    // Must follow the assignments above, since it keeps the token they set.
    keepSessionToken();
    authenticated = true;
    report(callback, true, "Token refreshed successfully");
    return;
  }
  endSession(false);
  report(callback, false, message);
}

}  // namespace Zorvane3D
