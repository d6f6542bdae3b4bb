#include "utils/account/ApiConfig.h"

#include "utils/net/UrlUtils.h"

#include <OgreLogManager.h>

#include <cstdlib>

namespace Zorvane3D {

namespace {

constexpr const char* kServiceBaseUrl = "https://www.zorvane3d.com";
constexpr const char* kRelayUrl = "wss://relay.zorvane3d.com";

// A base URL is a scheme and an authority only. Plain (unencrypted) schemes
// are accepted for the loopback stand-ins of tests, never for a remote host,
// so a stray setting cannot send passwords in the clear.
std::string checkedBaseUrl(std::string value, const char* secureScheme, const char* plainScheme) {
  while (!value.empty() && value.back() == '/') value.pop_back();
  if (!UrlUtils::isSafeBaseUrl(value, secureScheme, plainScheme)) return "";
  if (value.find_first_of("/?#", value.find("://") + 3) != std::string::npos) return "";
  return value;
}

std::string fromEnvironment(const char* name, const char* builtIn, const char* secureScheme, const char* plainScheme) {
  const char* value = std::getenv(name);
  if (!value) return builtIn;
  const std::string checked = checkedBaseUrl(value, secureScheme, plainScheme);
  return checked.empty() ? builtIn : checked;
}

const std::string& base() {
  return ApiConfig::currentEnvironment == ApiConfig::PRODUCTION ? ApiConfig::prodApiBaseUrl : ApiConfig::devApiBaseUrl;
}

const char* nameOf(ApiConfig::Environment environment) {
  return environment == ApiConfig::DEV ? "DEV" : "PRODUCTION";
}

}  // namespace

ApiConfig::Environment ApiConfig::currentEnvironment = ApiConfig::PRODUCTION;
std::string ApiConfig::devApiBaseUrl = fromEnvironment("ZRV_API_URL", kServiceBaseUrl, "https://", "http://");
std::string ApiConfig::prodApiBaseUrl = devApiBaseUrl;
std::string ApiConfig::relayUrlOverride;
std::string ApiConfig::productionRelayUrl = fromEnvironment("ZRV_RELAY_URL", kRelayUrl, "wss://", "ws://");

void ApiConfig::init(const std::string&) {
  logMessage("ApiConfig: Release build \xE2\x80\x94 using compiled-in PRODUCTION endpoints");
  logMessage(std::string("ApiConfig initialized: Environment=") + nameOf(currentEnvironment) + " BaseUrl=" + base());
}

ApiConfig::Environment ApiConfig::getEnvironment() { return currentEnvironment; }

void ApiConfig::setEnvironment(Environment environment) {
  currentEnvironment = environment;
  logMessage(std::string("ApiConfig environment changed to: ") + nameOf(environment));
}

bool ApiConfig::isWebDevHost() { return false; }

std::string ApiConfig::getApiBaseUrl() { return base(); }
std::string ApiConfig::getLoginUrl() { return base() + "/api/login_api.php"; }
std::string ApiConfig::getLogoutUrl() { return base() + "/index.php?option=com_users&task=user.logout"; }
std::string ApiConfig::getGoogleAuthUrl() { return base() + "/index.php?option=com_slogin&task=auth&plugin=google"; }
std::string ApiConfig::getGoogleLoginBridgeUrl() { return base() + "/google_login_bridge.php"; }
std::string ApiConfig::getResourceUrl(const std::string&) { return base() + "/api/resources.php"; }
std::string ApiConfig::getResourcesListUrl() { return base() + "/api/resources.php"; }
std::string ApiConfig::getTexturesUrl() { return base() + "/api/resources.php"; }
std::string ApiConfig::getAiUrl() { return base() + "/api/ai.php"; }
std::string ApiConfig::getUpdatesBaseUrl() { return base() + "/updates"; }
std::string ApiConfig::getEndpoint(const std::string& path) { return base() + path; }
std::string ApiConfig::getAssetsBaseUrl() { return prodApiBaseUrl + "/editor/"; }

std::string ApiConfig::getCompiledGameUrl(const std::string& userId, const std::string& resourceId) {
  return getAssetsBaseUrl() + "data/" + userId + "/" + resourceId + "/" + "bin64.dat";
}

std::string ApiConfig::getRelayBaseUrl() {
  if (!relayUrlOverride.empty()) return relayUrlOverride;
  return currentEnvironment == PRODUCTION ? productionRelayUrl : "";
}

void ApiConfig::logMessage(const std::string& text) {
  if (auto* manager = Ogre::LogManager::getSingletonPtr()) {
    manager->logMessage(text, Ogre::LML_NORMAL);
  }
}

}  // namespace Zorvane3D
