#pragma once

#include <spawn.h>

namespace Zorvane3D {

// Initialises `attributes` for a child that starts as a fresh program: no
// signal blocked and every signal at its default, whatever the caller's
// (a thread of the editor may block or ignore some), plus `flags`
// (POSIX_SPAWN_SETPGROUP, POSIX_SPAWN_SETSID...). The caller destroys them.
void initFreshSpawnAttributes(posix_spawnattr_t& attributes, short flags);

}  // namespace Zorvane3D
