#include "utils/desktop/DesktopOpener.h"

#include "utils/core/FreshSpawn.h"
#include "utils/desktop/SearchPath.h"

#include <cerrno>
#include <optional>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Zorvane3D {

namespace {

constexpr const char* kOpener = "xdg-open";

// The opener's process, or -1 when it could not be started.
pid_t spawnOpener(const std::string& program, const std::string& url) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Never the editor's terminal: a handler that asks would wait for good.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_t attributes;
  initFreshSpawnAttributes(attributes, POSIX_SPAWN_SETSID);
  std::string name = kOpener;
  std::string argument = url;
  char* argv[] = {name.data(), argument.data(), nullptr};
  pid_t pid = -1;
  const int failed = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return failed == 0 ? pid : -1;
}

// Its exit status; 0 when it cannot be told (another part of the program
// reaped it).
int waitForExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 0;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace

std::shared_ptr<DesktopOpening> DesktopOpening::start(const std::string& url) {
  auto opening = std::make_shared<DesktopOpening>();
  const auto program = url.empty() ? std::nullopt : findOnSearchPath(kOpener);
  const pid_t pid = program ? spawnOpener(*program, url) : -1;
  if (pid < 0) {
    opening->state = Outcome::Failed;
    return opening;
  }
  try {
    std::thread([opening, pid] {
      const int exitStatus = waitForExit(pid);
      opening->status = exitStatus;
      opening->state = exitStatus == 0 ? Outcome::Opened : Outcome::Failed;
    }).detach();
  } catch (const std::system_error&) {
    // No thread to wait on it: the opener runs on unwatched, as if it had
    // opened the URL.
    opening->state = Outcome::Opened;
  }
  return opening;
}

std::string DesktopOpening::description() const {
  switch (state.load()) {
    case Outcome::Pending:
      return std::string(kOpener) + " is still running";
    case Outcome::Opened:
      return std::string(kOpener) + " opened it";
    case Outcome::Failed:
      break;
  }
  const int exitStatus = status.load();
  return exitStatus < 0 ? std::string(kOpener) + " could not be started"
                        : std::string(kOpener) + " exited with status " + std::to_string(exitStatus);
}

}  // namespace Zorvane3D
