/*
 * Caps the size of files this process writes, either for a scope or inside a forked child whose
 * exit code carries the result back.
 */
#include "testing/FileSizeLimit.h"

#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Zorvane3D::Testing {

ScopedFileSizeLimit::ScopedFileSizeLimit(std::uint64_t bytes) {
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  savedSoft = saved.rlim_cur;
  savedHard = saved.rlim_max;
  // Ignored before the limit drops, since the signal's default action ends the process.
  savedHandler = std::signal(SIGXFSZ, SIG_IGN);
  // The hard limit stays as it was, because an unprivileged process could not raise it again.
  const rlimit limit{static_cast<rlim_t>(bytes), saved.rlim_max};
  setrlimit(RLIMIT_FSIZE, &limit);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
  const rlimit saved{static_cast<rlim_t>(savedSoft), static_cast<rlim_t>(savedHard)};
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, savedHandler);
}

std::optional<bool> runUnderFileSizeLimit(std::uint64_t bytes, const std::function<bool()>& write) {
  const pid_t child = fork();
  if (child == -1) return std::nullopt;
  if (child == 0) {
    const ScopedFileSizeLimit limit(bytes);
    // No destructors of the parent's objects run in the child.
    _exit(write() ? 1 : 0);
  }
  // Exit code 1 means true; a child ended by a signal gives no value.
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status) == 1;
}

}  // namespace Zorvane3D::Testing
