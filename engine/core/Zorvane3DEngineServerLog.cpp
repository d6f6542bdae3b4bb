// The service's diagnostic log, written to only in the development
// environment.
#include "engine/core/Zorvane3DEngine.h"

#include "utils/account/ApiConfig.h"
#include "utils/net/MyHttpClient.h"

#include <nlohmann/json.hpp>

namespace Zorvane3D {

namespace {

void postToServerLog(MyHttpClient* client, const nlohmann::json& body) {
  if (!client || ApiConfig::getEnvironment() != ApiConfig::DEV) return;
  const std::string url = ApiConfig::getEndpoint("/api/logger_api.php");
  // Throws for text that is not UTF-8: nothing is sent then.
  const std::string text = body.dump();
  client->httpPost(url.c_str(), text, [](const auto&...) {}, 1, false, 30000);
}

}  // namespace

void Zorvane3DEngine::logToServer(const std::string& message) {
  postToServerLog(httpClient.get(), nlohmann::json{{"message", message}});
}

void Zorvane3DEngine::clearServerLog() { postToServerLog(httpClient.get(), nlohmann::json{{"clear", true}}); }

}  // namespace Zorvane3D
