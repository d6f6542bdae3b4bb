#include "utils/account/AuthenticationManager.h"

#include "utils/account/AccountReply.h"
#include "utils/account/ApiConfig.h"
#include "utils/account/BrowserSignIn.h"
#include "utils/net/ServiceReach.h"
#include "utils/net/HttpRequestData.h"
#include "utils/net/MyHttpClient.h"
#include "utils/net/UrlUtils.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace Zorvane3D {

namespace {

constexpr int kLoginRetries = 3;
constexpr int kLogoutRetries = 3;
constexpr const char* kInvalidCredentials = "Invalid username or password";

// Reads a reply that is not JSON the way older services wrote it: the keys
// found as plain text.
struct ScannedLogin {
  std::string token;
  std::int64_t expiry = 0;
  std::int64_t refreshAfter = 0;
  bool hasRefreshAfter = false;
};

// The digits of the first run after `key`; false when there is none or it
// does not fit.
bool scanNumberAfter(const std::string& body, const std::string& key, std::int64_t& value) {
  const std::size_t at = body.find(key);
  if (at == std::string::npos) return false;
  std::size_t digits = at + key.size();
  while (digits < body.size() && !std::isdigit(static_cast<unsigned char>(body[digits]))) ++digits;
  std::size_t end = digits;
  while (end < body.size() && std::isdigit(static_cast<unsigned char>(body[end]))) ++end;
  if (end == digits) return false;
  errno = 0;
  const long long parsed = std::strtoll(body.substr(digits, end - digits).c_str(), nullptr, 10);
  if (errno == ERANGE) return false;
  value = parsed;
  return true;
}

ScannedLogin scanLoginBody(const std::string& body) {
  ScannedLogin scanned;
  const std::string tokenKey = "\"token\":\"";
  const std::size_t at = body.find(tokenKey);
  if (at != std::string::npos) {
    const std::size_t start = at + tokenKey.size();
    const std::size_t end = body.find('"', start);
    if (end != std::string::npos) scanned.token = body.substr(start, end - start);
  }
  scanNumberAfter(body, "\"expiry\":", scanned.expiry);
  scanned.hasRefreshAfter = scanNumberAfter(body, "\"refresh_after\":", scanned.refreshAfter);
  return scanned;
}

// Made on first use: hooks are added while the libraries load, in no set
// order.
std::vector<std::function<void()>>& signOutHooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}

}  // namespace

void AuthenticationManager::report(const Callback& callback, bool success, const std::string& message) {
  if (callback) callback(success, message);
}

AuthenticationManager& AuthenticationManager::getInstance() {
  // Never destroyed: a browser sign-in's waiter thread may still deliver
  // while the process exits.
  static AuthenticationManager* const instance = new AuthenticationManager();
  return *instance;
}

AuthenticationManager::AuthenticationManager() : browserOpener(UrlUtils::openUrl) {}

void AuthenticationManager::init(std::shared_ptr<MyHttpClient> client) { httpClient = std::move(client); }

void AuthenticationManager::login(const std::string& givenName, const std::string& password, Callback callback) {
  if (!httpClient) {
    report(callback, false, "HTTP client not initialized");
    return;
  }
  const std::string body = "username=" + UrlUtils::urlEncode(givenName) + "&password=" + UrlUtils::urlEncode(password);
  httpClient->httpPost(
      ApiConfig::getLoginUrl().c_str(), body,
      [this, givenName, callback](std::shared_ptr<HttpRequestData> reply) { handleLoginReply(reply, givenName, callback); },
      kLoginRetries, true, AccountReply::kRequestTimeoutMs);
}

void AuthenticationManager::handleLoginReply(const std::shared_ptr<HttpRequestData>& reply,
                                             const std::string& givenName, const Callback& callback) {
  if (!reply) {
    report(callback, false, "No response from server");
    return;
  }
  const int status = reply->statusCode;
  if (ServiceReach::unanswered(reply.get())) {
    // Nothing answered: the user's password was not the problem.
    report(callback, false, ServiceReach::unreachedSentence(ApiConfig::getApiBaseUrl()));
    return;
  }
  if (status != 200 && status != 400 && status != 401 && status != 500) {
    report(callback, false, "Login request failed");
    return;
  }
  if (status == 400 || status == 500) {
    report(callback, false, kInvalidCredentials);
    return;
  }
  const std::string body = reply->responseText();
  const auto succeed = [&] {
    authenticated = true;
    username = givenName;
    keepSessionToken();
    report(callback, true, "Login successful");
  };

  enum class Reading { Refused, SignedIn, ScanRaw } reading = Reading::Refused;
  try {
    const nlohmann::json parsed = nlohmann::json::parse(body);
    if (AccountReply::isTruthySuccess(parsed)) {
      AccountReply::applyUserId(parsed, userId);
      const auto token = parsed.find("token");
      if (token != parsed.end() && !token->is_string()) {
        reading = Reading::ScanRaw;
      } else {
        if (token != parsed.end()) sessionToken = token->get<std::string>();
        for (const auto& [key, field] :
             {std::pair{"expiry", &tokenExpiry}, std::pair{"refresh_after", &refreshAfter}}) {
          const auto value = parsed.find(key);
          if (value != parsed.end() && (value->is_number() || value->is_string())) {
            *field = AccountReply::toTime(*value);
          }
        }
        reading = Reading::SignedIn;
      }
    }
  } catch (const nlohmann::json::parse_error&) {
    reading = Reading::ScanRaw;
  } catch (const std::exception&) {
    reading = Reading::Refused;
  }

  if (reading == Reading::SignedIn) {
    succeed();
    return;
  }
  if (reading == Reading::ScanRaw) {
    if (status == 200) {
      // Only a token this reply itself carries counts: a session held from
      // before must not turn an unreadable reply into a sign-in.
      const ScannedLogin scanned = scanLoginBody(body);
      if (!scanned.token.empty() && scanned.expiry > 0) {
        sessionToken = scanned.token;
        tokenExpiry = scanned.expiry;
        if (scanned.hasRefreshAfter) refreshAfter = scanned.refreshAfter;
        succeed();
        return;
      }
    }
    if (body.find("\"success\":true") != std::string::npos) {
      succeed();
      return;
    }
  }
  report(callback, false, kInvalidCredentials);
}

void AuthenticationManager::setBrowserOpener(BrowserOpener opener) {
  browserOpener = opener ? std::move(opener) : BrowserOpener(UrlUtils::openUrl);
}

void AuthenticationManager::googleLogin(Callback callback) {
  BrowserSignIn::begin(BrowserSignIn::Options{}, std::move(callback), browserOpener,
                       [this](GoogleLoginResult result) { deliverGoogleResult(std::move(result)); });
}

void AuthenticationManager::deliverGoogleResult(GoogleLoginResult result) {
  std::lock_guard lock(resultsMutex);
  pendingGoogleResults.push_back(std::move(result));
}

void AuthenticationManager::update() {
  std::vector<GoogleLoginResult> results;
  {
    std::lock_guard lock(resultsMutex);
    results.swap(pendingGoogleResults);
  }
  for (GoogleLoginResult& result : results) {
    if (result.success) {
      sessionToken = result.token;
      tokenExpiry = result.expiry;
      refreshAfter = result.refreshAfter;
      userId = result.userId;
      username = result.username;
      authenticated = true;
      keepSessionToken();
    }
    report(result.callback, result.success, result.message);
  }
}

void AuthenticationManager::keepSessionToken() {
  if (!rememberMe) {
    // A session the user did not ask to keep lives in memory only, and
    // an earlier remembered one is not left behind for the next start.
    clearSavedToken();
    return;
  }
  if (!sessionToken.empty() && tokenExpiry > 0) saveToken(sessionToken, tokenExpiry, refreshAfter);
}

void AuthenticationManager::logout() {
  if (httpClient) {
    httpClient->httpGet(
        ApiConfig::getLogoutUrl().c_str(), [this](std::shared_ptr<HttpRequestData>) { endSession(true); }, false,
        kLogoutRetries, true, false, {});
  } else {
    // Without a client there is no answer to wait for: the session ends now.
    endSession(true);
  }
  clearSavedToken();
  for (const auto& hook : signOutHooks()) hook();
}

void AuthenticationManager::addSignOutHook(std::function<void()> hook) {
  if (hook) signOutHooks().push_back(std::move(hook));
}

void AuthenticationManager::endSession(bool clearToken) {
  authenticated = false;
  username.clear();
  userId.clear();
  if (clearToken) {
    sessionToken.clear();
    tokenExpiry = 0;
    refreshAfter = 0;
  }
}

}  // namespace Zorvane3D
