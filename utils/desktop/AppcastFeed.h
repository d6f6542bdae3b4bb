#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Zorvane3D {

// One release offered by an appcast feed.
struct AppcastItem {
  std::string version;         // what versions are compared by (sparkle:version)
  std::string displayVersion;  // what users are shown (sparkle:shortVersionString, else version)
  std::string title;
};

// Reads an appcast: an RSS feed whose items carry Sparkle's version
// attributes, on the enclosure or as elements of their own. The text comes
// from the network and is only read, never acted upon.
class AppcastFeed {
 public:
  AppcastFeed() = delete;

  // The items that name a version; nullopt when the text is no RSS feed.
  static std::optional<std::vector<AppcastItem>> parse(const std::string& xml);
  // The item with the highest version; nullopt for none.
  static std::optional<AppcastItem> newest(const std::vector<AppcastItem>& items);
};

}  // namespace Zorvane3D
