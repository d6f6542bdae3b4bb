#include "utils/account/ApiConfig.h"

#include "testing/HeadlessOgre.h"
#include "utils/account/AccountTestFixture.h"
#include "utils/account/SavedSessionProbeRun.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

using namespace Zorvane3D;
using Zorvane3D::Testing::ServiceAt;

namespace {

using Env = std::map<std::string, std::optional<std::string>>;

std::vector<std::string> probeAddresses(const Env& environment) {
  return Testing::runSavedSessionProbe("addresses", environment).lines;
}

const Env kBuiltIn = {{"ZRV_API_URL", std::nullopt}, {"ZRV_RELAY_URL", std::nullopt}};

}  // namespace

TEST(ApiConfig, everyRoleIsItsPathOnTheCurrentBase) {
  ServiceAt service("https://svc.example");
  const std::vector<std::pair<std::string, std::string>> roles = {
      {ApiConfig::getApiBaseUrl(), "https://svc.example"},
      {ApiConfig::getLoginUrl(), "https://svc.example/api/login_api.php"},
      {ApiConfig::getLogoutUrl(), "https://svc.example/index.php?option=com_users&task=user.logout"},
      {ApiConfig::getGoogleAuthUrl(), "https://svc.example/index.php?option=com_slogin&task=auth&plugin=google"},
      {ApiConfig::getGoogleLoginBridgeUrl(), "https://svc.example/google_login_bridge.php"},
      {ApiConfig::getResourceUrl("42"), "https://svc.example/api/resources.php"},
      {ApiConfig::getResourceUrl(""), "https://svc.example/api/resources.php"},
      {ApiConfig::getResourcesListUrl(), "https://svc.example/api/resources.php"},
      {ApiConfig::getTexturesUrl(), "https://svc.example/api/resources.php"},
      {ApiConfig::getAiUrl(), "https://svc.example/api/ai.php"},
      {ApiConfig::getUpdatesBaseUrl(), "https://svc.example/updates"},
      {ApiConfig::getEndpoint(""), "https://svc.example"},
      {ApiConfig::getEndpoint("x"), "https://svc.examplex"},
      {ApiConfig::getAssetsBaseUrl(), "https://svc.example/editor/"},
      {ApiConfig::getCompiledGameUrl("abc", "1234"), "https://svc.example/editor/data/abc/1234/bin64.dat"},
  };
  for (const auto& [actual, expected] : roles) EXPECT_EQ(actual, expected);
  EXPECT_EQ(ApiConfig::getLogoutUrl().size() - ApiConfig::getApiBaseUrl().size(), 44u);
  EXPECT_EQ(ApiConfig::getGoogleAuthUrl().size() - ApiConfig::getApiBaseUrl().size(), 52u);
}

TEST(ApiConfig, devEnvironmentKeepsPublicAssetsAndGamesOnProduction) {
  ServiceAt service("https://prod.example");
  ApiConfig::devApiBaseUrl = "https://dev.example";
  ApiConfig::setEnvironment(ApiConfig::DEV);
  EXPECT_EQ(ApiConfig::getEnvironment(), ApiConfig::DEV);
  EXPECT_EQ(ApiConfig::getLoginUrl(), "https://dev.example/api/login_api.php");
  EXPECT_EQ(ApiConfig::getAssetsBaseUrl(), "https://prod.example/editor/");
  EXPECT_EQ(ApiConfig::getCompiledGameUrl("u", "r"), "https://prod.example/editor/data/u/r/bin64.dat");
  EXPECT_EQ(ApiConfig::getRelayBaseUrl(), "");
  ApiConfig::relayUrlOverride = "wss://mine.example";
  EXPECT_EQ(ApiConfig::getRelayBaseUrl(), "wss://mine.example");
  ApiConfig::setEnvironment(ApiConfig::PRODUCTION);
  EXPECT_EQ(ApiConfig::getRelayBaseUrl(), "wss://mine.example");
  ApiConfig::relayUrlOverride.clear();
}

TEST(ApiConfig, startUpAndEnvironmentChangesAreLogged) {
  Testing::HeadlessOgre ogre;
  ServiceAt service("https://svc.example");
  ogre.log().clear();
  ApiConfig::init("ignored.json");
  ApiConfig::setEnvironment(ApiConfig::DEV);
  ApiConfig::setEnvironment(ApiConfig::PRODUCTION);
  EXPECT_EQ(ogre.log().lines(),
            (std::vector<std::string>{"ApiConfig: Release build \xE2\x80\x94 using compiled-in PRODUCTION endpoints",
                                      "ApiConfig initialized: Environment=PRODUCTION BaseUrl=https://svc.example",
                                      "ApiConfig environment changed to: DEV",
                                      "ApiConfig environment changed to: PRODUCTION"}));
}

TEST(ApiConfig, builtInAddressesAreHttpsAndWssHostsWithoutPath) {
  const auto lines = probeAddresses(kBuiltIn);
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& [line, scheme] : {std::pair{lines[0], std::string("https://")}, {lines[1], std::string("wss://")}}) {
    ASSERT_EQ(line.rfind(scheme, 0), 0u) << line;
    EXPECT_EQ(line.find('/', scheme.size()), std::string::npos) << line;
  }
}

TEST(ApiConfig, environmentVariablesOverrideTheAddressesWhenTheyAreSafe) {
  const auto builtIn = probeAddresses(kBuiltIn);
  ASSERT_EQ(builtIn.size(), 2u);
  struct Case {
    std::string base;
    std::string relay;
    std::string expectedBase;
    std::string expectedRelay;
  };
  const std::vector<Case> cases = {
      {"https://staging.example/", "wss://relay.staging.example", "https://staging.example",
       "wss://relay.staging.example"},
      {"http://127.0.0.1:8081", "ws://localhost:9000", "http://127.0.0.1:8081", "ws://localhost:9000"},
      // Passwords never go in the clear to a remote host; a base is a host only.
      {"http://evil.example", "ws://evil.example", builtIn[0], builtIn[1]},
      {"https://a.example/path", "ftp://x", builtIn[0], builtIn[1]},
      {"", "", builtIn[0], builtIn[1]},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(probeAddresses({{"ZRV_API_URL", c.base}, {"ZRV_RELAY_URL", c.relay}}),
              (std::vector<std::string>{c.expectedBase, c.expectedRelay}))
        << c.base << " " << c.relay;
  }
}