// Where the player's package comes from: the published build, or a build
// the service compiles on demand.
#include "player/ZrvPlayer.h"

#include "utils/account/ApiConfig.h"
#include "utils/core/ZrvLog.h"
#include "utils/export/GamePackage.h"
#include "utils/net/HttpRequestData.h"
#include "utils/net/MyHttpClient.h"

namespace Zorvane3D {

void ZrvPlayer::downloadGamePackage() {
  if (clearCache) {
    ZrvLog::message("ZrvPlayer: clearCache=1, skipping cache");
    requestCompilation(0);
    return;
  }
  ZrvRuntime::downloadGamePackage();
}

void ZrvPlayer::onDownloadFailed(const std::string& error) {
  ZrvLog::message("ZrvPlayer: bin not found (" + error + "), requesting on-demand compilation...");
  requestCompilation(0);
}

void ZrvPlayer::onVersionMismatch(std::int32_t packageVersion) {
  ZrvLog::message("ZrvPlayer: Compiler version mismatch (package=" + std::to_string(packageVersion) +
                  ", expected=" + std::to_string(GamePackage::kCompilerVersion) + "), requesting recompilation...");
  requestCompilation(packageVersion);
}

void ZrvPlayer::requestCompilation(std::int32_t packageVersion) {
  const std::shared_ptr<MyHttpClient> client = getHttpClient();
  if (!client) {
    onLoadFailed("compilation", "HTTP client not available");
    return;
  }
  const std::string url = ApiConfig::getResourceUrl("");
  // Published ids hold only letters, digits, "-" and "_": nothing to encode.
  std::string body = "action=compileResource&resource_id=" + resourceId + "&arch=64";
  if (packageVersion > 0) body += "&package_version=" + std::to_string(packageVersion);
  if (clearCache) body += "&clear_cache=1";
  ZrvLog::message("ZrvPlayer: Requesting compilation from " + url);
  // The answer is a whole game package: it gets the package's cap, not
  // the cap of the service's ordinary replies.
  client->httpPostWithin(
      url.c_str(), body, GamePackage::kMaxPackageBytes,
      [this, load = currentLoadNumber()](std::shared_ptr<HttpRequestData> reply) {
        if (!isCurrentLoad(load)) return;
        if (reply && reply->success && !reply->responseBody.empty()) {
          ZrvLog::message("ZrvPlayer: On-demand compilation succeeded (" + std::to_string(reply->responseBody.size()) +
                          " bytes)");
          onPackageDownloaded(reply->responseBody);
          return;
        }
        onLoadFailed("compilation", replyError(reply));
      },
      1, 30000);
}

}  // namespace Zorvane3D
