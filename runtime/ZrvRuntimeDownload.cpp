// The package of a published game, fetched from the service.
#include "runtime/ZrvRuntime.h"

#include "utils/account/ApiConfig.h"
#include "utils/core/ZrvLog.h"
#include "utils/export/GamePackage.h"
#include "utils/net/MyHttpClient.h"
#include "utils/net/ServiceReach.h"

namespace Zorvane3D {

// A missing client fails the load before anything is requested. Otherwise the reply callback ends
// in extractZipAndLoadAssets or onDownloadFailed, unless a newer load has made it stale.
void ZrvRuntime::downloadGamePackage() {
  const std::string url = ApiConfig::getCompiledGameUrl(userId, resourceId);
  ZrvLog::message("ZrvRuntime: Downloading game from " + url);
  const std::shared_ptr<MyHttpClient> client = getHttpClient();
  if (!client) {
    onLoadFailed("download", "HTTP client not available");
    return;
  }
  // The package is not cached: each load fetches it again. Its cap stops a
  // longer body while it arrives.
  client->httpGetWithin(
      url.c_str(), GamePackage::kMaxPackageBytes,
      [this, ticket = loadTicket](std::shared_ptr<HttpRequestData> reply) {
        // The ticket was copied when the request went out, so a late reply to an older load is
        // dropped here, before it can replace the package or report a failure.
        if (!isCurrent(ticket)) return;
        // An empty body counts as a failed download even with status 200, and is then reported as
        // "HTTP 200".
        if (reply && reply->success && !reply->responseBody.empty()) {
          ZrvLog::message("ZrvRuntime: Downloaded game package (" + std::to_string(reply->responseBody.size()) +
                          " bytes)");
          extractZipAndLoadAssets(reply->responseBody);
          return;
        }
        onDownloadFailed(replyError(reply));
      },
      3);
}

std::string ZrvRuntime::replyError(const std::shared_ptr<HttpRequestData>& reply) {
  if (!reply) return "no response";
  // Asked before the status code is used, since a request nobody answered has no HTTP status worth
  // reporting.
  if (ServiceReach::unanswered(reply.get())) return ServiceReach::unreachedBy(reply.get());
  std::string error = "HTTP " + std::to_string(reply->statusCode);
  if (!reply->clientError.empty()) error += ": " + reply->clientError;
  return error;
}

void ZrvRuntime::onPackageDownloaded(const std::vector<std::uint8_t>& bytes) { extractZipAndLoadAssets(bytes); }

}  // namespace Zorvane3D
