#include "testing/OpenWatch.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <sys/inotify.h>
#include <unistd.h>

namespace Zorvane3D::Testing {

OpenWatch::OpenWatch(const std::filesystem::path& folder) : fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (fd < 0 || ::inotify_add_watch(fd, folder.c_str(), IN_OPEN) < 0) {
    const std::string reason = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("cannot watch " + folder.string() + ": " + reason);
  }
}

OpenWatch::~OpenWatch() { ::close(fd); }

std::set<std::string> OpenWatch::opened() {
  alignas(inotify_event) char buffer[16384];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      names.insert(event->len > 0 ? std::string(event->name) : std::string("."));
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return names;
}

}  // namespace Zorvane3D::Testing
