#include "runtime/ZrvRuntime.h"

#include "utils/account/ApiConfig.h"
#include "utils/account/PidUtils.h"
#include "utils/core/ZrvLog.h"
#include "utils/net/Utf8Cut.h"

namespace Zorvane3D {

namespace {
constexpr std::size_t kShownPidLength = 64;
}  // namespace

ZrvRuntime::ZrvRuntime(const std::string& name) : Zorvane3DEngine(name) {}

void ZrvRuntime::setup() {
  Zorvane3DEngine::setup();
  // An empty path: the compiled-in service addresses and their ZRV_...
  // overrides.
  ApiConfig::init("");
  clearServerLog();
}

void ZrvRuntime::parsePid(const std::string& pid) {
  ParsedPid parsed;
  std::string error;
  if (!PidUtils::parse(pid, parsed, &error)) {
    ZrvLog::message("ZrvRuntime: " + ZrvLog::printable(error));
    return;
  }
  userId = parsed.userId;
  resourceId = parsed.resourceId;
  ZrvLog::message("ZrvRuntime: PID=" + pid + " -> userId=" + userId + ", resourceId=" + resourceId);
}

void ZrvRuntime::loadGameByPid() {
  versionMismatchHandled = false;
  parsePid(gamePid);
  if (userId.empty() || resourceId.empty()) {
    ZrvLog::message("ZrvRuntime: No valid game PID set");
    // Without any id there is nothing to explain: an empty window.
    if (!gamePid.empty()) {
      loadFailureStage = "pid";
      // A link's text: shown printable and short.
      std::string shown = ZrvLog::printable(gamePid);
      if (shown.size() > kShownPidLength) shown = std::string(utf8Prefix(shown, kShownPidLength)) + "...";
      loadFailure = "\"" + shown + "\" is not a game id";
    }
    return;
  }
  beginLoad();
  downloadGamePackage();
}

void ZrvRuntime::beginLoad() {
  loadTicket = newReloadTicket();
  loading = true;
  loadFailureStage.clear();
  loadFailure.clear();
  setLoaderProgress(0.0);
  showLoader(true);
}

void ZrvRuntime::onDownloadFailed(const std::string& error) {
  ZrvLog::message("ZrvRuntime: Download failed - " + error);
  onLoadFailed("download", error);
}

void ZrvRuntime::onLoadFailed(const std::string& stage, const std::string& message) {
  ZrvLog::message("ZrvRuntime: Load failed at step '" + stage + "': " + message);
  loadFailureStage = stage;
  loadFailure = message;
  loading = false;
  showLoader(false);
  if (loadTicket) loadTicket->finish();
}

void ZrvRuntime::onVersionMismatch(std::int32_t packageVersion) {
  ZrvLog::message("ZrvRuntime: No recompilation handler, proceeding with version " + std::to_string(packageVersion));
  loadAssets(true);
}

void ZrvRuntime::setAssetLoadingProgress(double fraction) { setLoaderProgress(0.5 * fraction); }

}  // namespace Zorvane3D
