#pragma once

#include "utils/export/ComponentManager.h"
#include "utils/export/ExportService.h"

#include <memory>
#include <string>

namespace Zorvane3D {

class MyHttpClient;

// The platform templates a local export starts from, downloaded from the
// service on a platform's first export and kept in the cache root under
// "templates/<tag>/v<application version>". The install is
// ComponentManager's versioned install, without a digest: the service
// publishes none. A template is only unpacked by the safe extractor and
// read by the packagers, never run here.
class TemplateManager {
 public:
  TemplateManager() = delete;

  static void ensureUpToDate(ExportService::Platform platform, std::shared_ptr<MyHttpClient> client,
                             ComponentManager::Progress progress, ComponentManager::Done done);
  static bool isCachedVersionCurrent(ExportService::Platform platform);
  static std::string getTemplateRoot(ExportService::Platform platform);
  static std::string templatesBaseDir(ExportService::Platform platform);
  static std::string remoteZipName(ExportService::Platform platform);
  // "win", "web" or "android"; empty for platforms without a template.
  static std::string platformTag(ExportService::Platform platform);
  static void logMessage(const std::string& message);
};

}  // namespace Zorvane3D
