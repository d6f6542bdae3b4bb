#include "testing/OpenWatch.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <sys/inotify.h>
#include <unistd.h>

namespace Zorvane3D::Testing {

OpenWatch::OpenWatch(const std::filesystem::path& folder) : fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (fd < 0 || ::inotify_add_watch(fd, folder.c_str(), IN_OPEN | IN_CLOSE_NOWRITE) < 0) {
    const std::string reason = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("cannot watch " + folder.string() + ": " + reason);
  }
}

OpenWatch::~OpenWatch() { ::close(fd); }

std::set<std::string> OpenWatch::opened() {
  readEvents();
  return names;
}

std::set<std::string> OpenWatch::closedAfterReading() {
  readEvents();
  return readNames;
}

void OpenWatch::readEvents() {
  alignas(inotify_event) char buffer[16384];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      const std::string name = event->len > 0 ? std::string(event->name) : std::string(".");
      (event->mask & IN_OPEN ? names : readNames).insert(name);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

}  // namespace Zorvane3D::Testing
