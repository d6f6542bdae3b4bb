#pragma once

#include <functional>
#include <string>

namespace Zorvane3D {

class IMyHttpClient;

// Checks the service's appcast feed for a newer release of the running
// program and reports it: a log line after the silent start-up check, a
// message to the user after a check on demand. Nothing is downloaded or run.
// The answer arrives through the given client's pollEvents; main thread only.
class ZrvAutoUpdater {
 public:
  ZrvAutoUpdater() = delete;

  // Shows a message to the user: a title and a text.
  using Notifier = std::function<void(const std::string& title, const std::string& text)>;

  // Remembers the client (which must outlive cleanup), the feed and the
  // running program, and starts a check without user interface.
  static void init(IMyHttpClient& client, const std::string& appcastUrl, const std::string& appName,
                   const std::string& appVersion);
  // A check whose outcome, whatever it is, is shown to the user.
  static void checkForUpdatesManual();
  // Forgets the client; answers still on their way are ignored.
  static void cleanup();
  // This build can check for updates.
  static bool isAvailable() { return true; }

  // Replaces the message box (tests); empty restores SDL's.
  static void setNotifier(Notifier notifier);
};

}  // namespace Zorvane3D
