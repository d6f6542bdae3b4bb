#include "testing/PrivateHome.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace Zorvane3D::Testing {

namespace {

// Where Mesa keeps its shader cache for this user unless told otherwise.
std::optional<std::string> sharedMesaCache() {
  if (const char* chosen = std::getenv("MESA_SHADER_CACHE_DIR")) return std::string(chosen);
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache) {
    return std::string(cache) + "/mesa_shader_cache";
  }
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* user = getpwuid(getuid());
    home = user ? user->pw_dir : nullptr;
  }
  if (!home) return std::nullopt;
  return std::string(home) + "/.cache/mesa_shader_cache";
}

}  // namespace

// The Mesa cache is read before HOME and XDG_CACHE_HOME change.
PrivateHome::PrivateHome()
    : mesaCache("MESA_SHADER_CACHE_DIR", sharedMesaCache()),
      home("HOME", folder.path().string()),
      cacheHome("XDG_CACHE_HOME", (folder.path() / ".cache").string()),
      dataHome("XDG_DATA_HOME", (folder.path() / ".local" / "share").string()),
      configHome("XDG_CONFIG_HOME", (folder.path() / ".config").string()),
      documents("XDG_DOCUMENTS_DIR", std::nullopt) {}

}  // namespace Zorvane3D::Testing
