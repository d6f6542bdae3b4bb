#pragma once

#include <string>

namespace Zorvane3D {

// Where the web service lives: the environment, the base URL of each
// environment and the URL of every service role. The base URLs are built in
// and can be overridden when the program starts by the environment
// variables ZRV_API_URL (service) and ZRV_RELAY_URL (multiplayer relay);
// nothing is read from files, so no downloaded asset can redirect sign-ins.
class ApiConfig {
 public:
  enum Environment { DEV = 0, PRODUCTION = 1 };

  ApiConfig() = delete;

  // Process-wide state, set when the library loads.
  static Environment currentEnvironment;
  static std::string devApiBaseUrl;
  static std::string prodApiBaseUrl;
  static std::string relayUrlOverride;

  // Writes the start-up lines naming the environment and base URL; the
  // argument is not read.
  static void init(const std::string& configPath);
  static Environment getEnvironment();
  static void setEnvironment(Environment environment);
  static bool isWebDevHost();

  static std::string getApiBaseUrl();
  static std::string getLoginUrl();
  static std::string getLogoutUrl();
  static std::string getGoogleAuthUrl();
  static std::string getGoogleLoginBridgeUrl();
  // Every resource is loaded through the one endpoint: the id goes in the body.
  static std::string getResourceUrl(const std::string& resourceId);
  static std::string getResourcesListUrl();
  static std::string getTexturesUrl();
  static std::string getAiUrl();
  static std::string getUpdatesBaseUrl();
  // The base URL followed directly by `path` (no separator added).
  static std::string getEndpoint(const std::string& path);
  // Public assets and published games always come from production.
  static std::string getAssetsBaseUrl();
  static std::string getCompiledGameUrl(const std::string& userId, const std::string& resourceId);
  // The override when set, else production's relay; empty in DEV.
  static std::string getRelayBaseUrl();

  // One line to OGRE's log when a log manager exists; nothing otherwise.
  static void logMessage(const std::string& text);

 private:
  static std::string productionRelayUrl;
};

}  // namespace Zorvane3D
