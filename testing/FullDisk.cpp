/*
 * Makes writes fail for want of space, on a small mounted tmpfs or, without one, through a file
 * size limit of zero. The constructor settles which, and the other methods follow isMounted.
 */
#include "testing/FullDisk.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace Zorvane3D::Testing {

namespace {

constexpr const char* kFillerName = ".full-disk-filler";

}  // namespace

FullDisk::FullDisk(std::filesystem::path where, std::uint64_t bytes) : folder(std::move(where)) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
    isMounted = true;
  } else {
    mountRefusal = "cannot mount a tmpfs at " + folder.string() + ": " + std::strerror(errno);
  }
}

FullDisk::~FullDisk() {
  limit.reset();
  // Lazily: a file the program still holds open does not keep it mounted.
  if (isMounted) ::umount2(folder.c_str(), MNT_DETACH);
}

bool FullDisk::fill() {
  if (!isMounted) {
    // From here the limit holds for the whole process, until freeUp or the destructor resets it.
    limit.emplace(0);
    return true;
  }
  const std::filesystem::path filler = folder / kFillerName;
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::vector<char> block(64 * 1024, 'x');
  // Down to single bytes, so the last partial page is taken too.
  bool full = false;
  // Each refusal for lack of space halves the block, 65536, 32768 and so on down to 1, and the
  // loop ends when a single byte no longer fits. A partial write counts as progress and the same
  // size is tried again.
  for (std::size_t size = block.size(); size > 0;) {
    if (::write(fd, block.data(), size) >= 0 || errno == EINTR) continue;
    if (errno != ENOSPC) break;
    full = true;
    size /= 2;
  }
  ::close(fd);
  return full;
}

void FullDisk::freeUp() {
  limit.reset();
  if (isMounted) ::unlink((folder / kFillerName).c_str());
}

std::string FullDisk::reason() const { return std::strerror(isMounted ? ENOSPC : EFBIG); }

}  // namespace Zorvane3D::Testing
