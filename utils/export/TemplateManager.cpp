/*
 * Gets a platform's export template into the cache and reports its folder. ensureUpToDate turns
 * the platform into a tag and the tag into a versioned folder, then either answers at once from
 * the cache or hands the address, the folder and the callbacks to ComponentManager. The
 * application version is part of both the folder and the address, so a new version looks in a new
 * place. No state is kept here, and the path helpers pass on an empty string when there is no tag
 * or no cache folder.
 */
#include "utils/export/TemplateManager.h"

#include "utils/account/ApiConfig.h"
#include "utils/core/AppVersion.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/FileManager.h"

namespace Zorvane3D {

namespace {

constexpr const char* kDisplayName = "template (first time only)";

}  // namespace

void TemplateManager::ensureUpToDate(ExportService::Platform platform, std::shared_ptr<MyHttpClient> client,
                                     ComponentManager::Progress progress, ComponentManager::Done done) {
  const std::string tag = platformTag(platform);
  // Comes first because an empty tag would leave an empty folder and a gap in the address.
  if (tag.empty()) {
    if (done) done(false, "Local templates exist only for Windows, Android and Web exports.");
    return;
  }
  const std::string root = getTemplateRoot(platform);
  // The client is not touched on this path, and progress is reported before done.
  if (isCachedVersionCurrent(platform)) {
    logMessage(std::string("template up to date (v") + kAppVersion + ") at " + root);
    if (progress) progress(1.0f, "Template ready");
    if (done) done(true, root);
    return;
  }
  const std::string url =
      ApiConfig::getUpdatesBaseUrl() + "/" + tag + "/templates/v" + kAppVersion + "/" + remoteZipName(platform);
  // What is missing and from where: a local export cannot start without
  // the service's template of its platform.
  const auto downloadFailure = [url, platform = std::string(ExportService::platformLabel(platform))](std::int32_t status) {
    // Status 0 means that no HTTP reply came: 404 reads "(HTTP 404)", 0 reads "(no answer)". The
    // address and label are held as copies, so the text can still be built after ensureUpToDate
    // has returned.
    return "Could not download the " + platform + " export template from " + url + " (" +
           (status == 0 ? std::string("no answer") : "HTTP " + std::to_string(status)) +
           "). A local export needs the service's template of its platform once; it is kept for later exports.";
  };
  // The root can be empty here, when the cache folder cannot be made; the install then fails
  // through done without a request.
  ComponentManager::installVersionedZip(url, root, kAppVersion, "", kDisplayName, std::move(client),
                                        std::move(progress), std::move(done), downloadFailure);
}

bool TemplateManager::isCachedVersionCurrent(ExportService::Platform platform) {
  return ComponentManager::isInstalledVersionCurrent(getTemplateRoot(platform), kAppVersion);
}

std::string TemplateManager::getTemplateRoot(ExportService::Platform platform) {
  const std::string base = templatesBaseDir(platform);
  // An empty base stays empty; appending to it would give a path such as "/v2.2.1" at the top of
  // the file system.
  return base.empty() ? std::string() : base + "/v" + kAppVersion;
}

std::string TemplateManager::templatesBaseDir(ExportService::Platform platform) {
  const std::string tag = platformTag(platform);
  return tag.empty() ? std::string() : FileManager::getCacheSubpath("Zorvane3D", "templates/" + tag);
}

std::string TemplateManager::remoteZipName(ExportService::Platform platform) {
  // Windows and web archives share a name and are told apart by the tag in the address.
  return platform == ExportService::Platform::android ? "template.zip" : "ZrvExportedPlayer.zip";
}

std::string TemplateManager::platformTag(ExportService::Platform platform) {
  switch (platform) {
    case ExportService::Platform::win:
    case ExportService::Platform::web:
    case ExportService::Platform::android:
      return ExportService::platformTag(platform);
    default:
      return "";
  }
}

void TemplateManager::logMessage(const std::string& message) { ZrvLog::message("TemplateManager: " + message); }

}  // namespace Zorvane3D
