/*
 * Mounts a tmpfs with the byte limit as its size option. A failed mount does not throw but leaves
 * its reason, and the destructor then unmounts nothing.
 */
#include "testing/SmallDisk.h"

#include <cerrno>
#include <cstring>

#include <sys/mount.h>

namespace Zorvane3D::Testing {

SmallDisk::SmallDisk(const std::filesystem::path& at, std::uint64_t bytes) : folder(at) {
  std::error_code ec;
  // An error here is not reported by itself: the mount on the missing folder fails and gives the
  // reason.
  std::filesystem::create_directories(folder, ec);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, options.c_str()) == 0) {
    isMounted = true;
  } else {
    reason = std::string("cannot mount a tmpfs at ") + folder.string() + ": " + std::strerror(errno);
  }
}

SmallDisk::~SmallDisk() {
  // Lazily: a file a test left open must not keep the mount.
  if (isMounted) ::umount2(folder.c_str(), MNT_DETACH);
}

}  // namespace Zorvane3D::Testing
