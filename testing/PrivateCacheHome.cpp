/*
 * Points the cache at a temporary folder while pinning Mesa's shader cache to the place it had
 * before.
 */
#include "testing/PrivateCacheHome.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace Zorvane3D::Testing {

namespace {

// Where Mesa keeps its shader cache for this user unless told otherwise.
std::optional<std::string> sharedMesaCache() {
  if (const char* chosen = std::getenv("MESA_SHADER_CACHE_DIR")) return std::string(chosen);
  // An empty XDG_CACHE_HOME counts as unset, so the search goes on to the home folder.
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

// Members initialise in declaration order, so sharedMesaCache() still sees the old XDG_CACHE_HOME.
PrivateCacheHome::PrivateCacheHome()
    : mesaCache("MESA_SHADER_CACHE_DIR", sharedMesaCache()), cacheHome("XDG_CACHE_HOME", folder.path().string()) {}

}  // namespace Zorvane3D::Testing
