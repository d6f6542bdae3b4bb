#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D {

class MyHttpClient;

// Asks the service to build a game's export in the cloud: one multipart
// POST with the game document, the options and the user's token to the
// resources endpoint; the reply names the download URL. Also the platform
// and options types the whole export pipeline shares.
class ExportService {
 public:
  enum class Platform : std::uint8_t { win = 0, mac = 1, web = 2, android = 3 };

  struct Options {
    bool fullScreen = false;
    std::uint8_t androidFormat = 0;  // 0 APK, 1 AAB
    std::int32_t versionCode = 1;
    std::string versionName = "1.0";
    std::uint8_t windowsFormat = 0;  // 0 ZIP folder, 1 installer
    bool desktopShortcut = true;
    std::vector<std::uint8_t> iconJpeg;  // empty: no icon
  };

  // (success, download URL or one sentence)
  using Callback = std::function<void(bool success, const std::string& text)>;

  ExportService() = delete;

  // "win", "mac", "web", "android"; empty for any other value.
  static const char* platformTag(Platform platform);
  // "Windows", "macOS", "Web", "Android" as the user reads them; "Unknown"
  // for any other value.
  static const char* platformLabel(Platform platform);

  // Reports once through `callback`: at once for bad input, else from the
  // client's poll. Only an http or https download URL is reported.
  static void exportGame(std::shared_ptr<MyHttpClient> client, Platform platform, const std::string& appName,
                         const std::string& projectXml, const Options& options, Callback callback);
};

}  // namespace Zorvane3D
