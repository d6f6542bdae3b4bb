/*
 * Fills spawn attributes with an empty signal mask and a full default set.
 */
#include "utils/core/FreshSpawn.h"

#include <csignal>

namespace Zorvane3D {

void initFreshSpawnAttributes(posix_spawnattr_t& attributes, short flags) {
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  // Without these two flags posix_spawn ignores the sets stored above.
  posix_spawnattr_setflags(&attributes, static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | flags));
}

}  // namespace Zorvane3D
