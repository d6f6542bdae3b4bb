#pragma once

#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

namespace Zorvane3D::Testing {

// A home folder of the test process's own (HOME, with the XDG cache, data
// and config folders inside it), removed when the process ends: each test
// meets the program as a new user does, and tests running side by side no
// longer share the user's documents, data and settings. OGRE keeps the last
// video mode in the cache (ogre.cfg under the program's name), so tests
// sharing one opened their windows at whatever size another test had left
// behind. Compiled GL shaders stay in the user's Mesa cache, which is shared
// safely and only saves compile time.
class PrivateHome {
 public:
  PrivateHome();

 private:
  TempDir folder;
  ScopedEnv mesaCache;
  ScopedEnv home;
  ScopedEnv cacheHome;
  ScopedEnv dataHome;
  ScopedEnv configHome;
  ScopedEnv documents;
};

}  // namespace Zorvane3D::Testing
