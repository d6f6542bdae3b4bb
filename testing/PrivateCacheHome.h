#pragma once

#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <optional>

namespace Zorvane3D::Testing {

// A cache folder (XDG_CACHE_HOME) of the test process's own, removed when the
// process ends. OGRE keeps the last video mode there (ogre.cfg under the
// program's name), so tests sharing the user's cache opened their windows at
// whatever size another test had left behind. Compiled GL shaders stay in the
// user's Mesa cache, which is shared safely and only saves compile time.
class PrivateCacheHome {
 public:
  PrivateCacheHome();

 private:
  TempDir folder;
  ScopedEnv mesaCache;
  ScopedEnv cacheHome;
};

}  // namespace Zorvane3D::Testing
