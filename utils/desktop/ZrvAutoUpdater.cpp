/*
 * Fetches the appcast feed, compares its newest version with the running one and reports the
 * outcome to the log and, for a check on demand, to the user. init and checkForUpdatesManual both
 * go through startCheck, whose callback passes the answer to handleAnswer. The withUi flag travels
 * along and decides in notify whether anything is shown. The settings are shared by the whole
 * process and have no lock.
 */
#include "utils/desktop/ZrvAutoUpdater.h"

#include "utils/core/ZrvLog.h"
#include "utils/desktop/AppcastFeed.h"
#include "utils/desktop/VersionCompare.h"
#include "utils/net/IMyHttpClient.h"
#include "utils/net/ServiceReach.h"

#include <SDL.h>

#include <memory>

namespace Zorvane3D {

namespace {

constexpr const char* dialogTitle = "Check for Updates";

struct UpdaterState {
  IMyHttpClient* client = nullptr;
  std::string appcastUrl;
  std::string appName;
  std::string appVersion;
  // Bumped by init and cleanup, so an answer to an older setting is dropped.
  unsigned generation = 0;
  ZrvAutoUpdater::Notifier notifier;
};

UpdaterState& state() {
  static UpdaterState instance;
  return instance;
}

// The one place where text reaches the user. A silent check returns at once, so callers need not
// ask withUi themselves.
void notify(bool withUi, const std::string& text) {
  if (!withUi) {
    return;
  }
  const UpdaterState& s = state();
  if (s.notifier) {
    s.notifier(dialogTitle, text);
  } else if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, dialogTitle, text.c_str(), nullptr) != 0) {
    ZrvLog::message(std::string("ZrvAutoUpdater: cannot show the message: ") + SDL_GetError());
  }
}

// The reason is logged even for a silent check; the user gets the shorter text.
void reportFailure(bool withUi, const std::string& reason, const std::string& shown = "The update feed could not be read.") {
  ZrvLog::error("ZrvAutoUpdater::checkForUpdates", reason);
  notify(withUi, shown);
}

void handleAnswer(bool withUi, const HttpRequestData& answer) {
  const UpdaterState& s = state();
  if (!answer.success) {
    // Nothing answered: the user is told so, not that a feed was unreadable.
    const std::string unreached = ServiceReach::unreachedBy(&answer);
    // An empty text means that something did answer, so the status code is reported instead.
    if (!unreached.empty()) {
      reportFailure(withUi, unreached, unreached + ".");
    } else {
      reportFailure(withUi, "HTTP " + std::to_string(answer.statusCode) + " from " + s.appcastUrl);
    }
    return;
  }
  const auto items = AppcastFeed::parse(answer.responseText());
  if (!items) {
    reportFailure(withUi, "the answer from " + s.appcastUrl + " is no appcast feed");
    return;
  }
  const auto newest = AppcastFeed::newest(*items);
  // Compares version but prints displayVersion, as the two may differ. A feed without a newest
  // item counts as up to date.
  if (newest && VersionCompare::compare(newest->version, s.appVersion) > 0) {
    ZrvLog::message("ZrvAutoUpdater: " + s.appName + " " + newest->displayVersion + " is available (running " +
                    s.appVersion + ")");
    notify(withUi, s.appName + " " + newest->displayVersion + " is available. You are running " + s.appVersion + ".");
    return;
  }
  notify(withUi, s.appName + " " + s.appVersion + " is up to date.");
}

void startCheck(bool withUi) {
  UpdaterState& s = state();
  if (s.client == nullptr) {
    ZrvLog::message("ZrvAutoUpdater: no update feed is configured");
    notify(withUi, "Updates cannot be checked: no update feed is configured.");
    return;
  }
  // Captured by value: if a check starts at generation 1 and cleanup raises it to 2, the late
  // answer no longer matches and is dropped.
  const unsigned generation = s.generation;
  s.client->httpGet(s.appcastUrl.c_str(), [withUi, generation](std::shared_ptr<HttpRequestData> answer) {
    if (generation == state().generation && answer) {
      handleAnswer(withUi, *answer);
    }
  }, false);
}

}  // namespace

void ZrvAutoUpdater::init(IMyHttpClient& client, const std::string& appcastUrl, const std::string& appName,
                          const std::string& appVersion) {
  UpdaterState& s = state();
  s.client = &client;
  s.appcastUrl = appcastUrl;
  s.appName = appName;
  s.appVersion = appVersion;
  // Must come before startCheck, or the new check would carry the old number.
  ++s.generation;
  startCheck(false);
}

void ZrvAutoUpdater::checkForUpdatesManual() { startCheck(true); }

void ZrvAutoUpdater::cleanup() {
  UpdaterState& s = state();
  s.client = nullptr;
  ++s.generation;
}

void ZrvAutoUpdater::setNotifier(Notifier notifier) { state().notifier = std::move(notifier); }

}  // namespace Zorvane3D
