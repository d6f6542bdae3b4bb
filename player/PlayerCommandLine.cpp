/*
 * Turns launch arguments into one map of keys and values, which either sets up the player in this
 * process or becomes the text for one already running.
 */
#include "player/PlayerCommandLine.h"

#include "player/ZrvPlayer.h"
#include "utils/desktop/ZrvSingleInstance.h"
#include "utils/net/UrlUtils.h"

#include <map>
#include <string_view>

namespace Zorvane3D {

namespace {

constexpr std::string_view kScheme = "zorvane3dplayer://";

bool startsWithScheme(std::string_view text) {
  if (text.size() < kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    char c = text[i];
    // Only the argument is lowered, and by ASCII letters alone, so kScheme itself has to stay in
    // lower case.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kScheme[i]) return false;
  }
  return true;
}

}  // namespace

std::unordered_map<std::string, std::string> parseCommandLineArgs(int argc, const char* const* argv) {
  std::unordered_map<std::string, std::string> args;
  for (int i = 1; i < argc; ++i) {
    if (!argv[i]) continue;
    std::string text = argv[i];
    if (startsWithScheme(text)) {
      text.erase(0, kScheme.size());
      if (const std::size_t query = text.find('?'); query != std::string::npos) text.erase(0, query + 1);
    }
    for (auto& [key, value] : UrlUtils::parseQuery(text)) args[key] = std::move(value);
  }
  return args;
}

void applyArgs(ZrvPlayer& player, const std::unordered_map<std::string, std::string>& args) {
  // An absent key leaves the player's setting as it was, while a pid given as empty is still
  // passed on.
  if (const auto pid = args.find("pid"); pid != args.end()) player.setGamePid(pid->second);
  if (const auto clear = args.find("clearCache"); clear != args.end()) player.setClearCache(clear->second == "1");
}

std::string playerForwardPayload(const std::unordered_map<std::string, std::string>& args) {
  // The sorted map would put clearCache first; the key list limits the payload to these two and
  // puts pid in front.
  return ZrvSingleInstance::buildPayload(std::map<std::string, std::string>(args.begin(), args.end()),
                                         {"pid", "clearCache"});
}

}  // namespace Zorvane3D
