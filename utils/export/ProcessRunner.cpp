#include "utils/export/ProcessRunner.h"

#include "utils/core/FreshSpawn.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Zorvane3D {

namespace {

using Clock = std::chrono::steady_clock;

// After the child has ended, its output pipe is drained until every writer
// is gone; a writer that escaped the process group is not waited for longer.
constexpr std::chrono::milliseconds kDrainGrace{1000};
// Without a process descriptor to poll, the child's end is looked for this often.
constexpr int kExitPollMs = 50;
constexpr int kReadsPerRound = 16;

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// A pipe end never takes descriptor 0, 1 or 2 (free when the caller closed
// its own), which the child's set-up overwrites.
int aboveStandardDescriptors(int fd) {
  if (fd > STDERR_FILENO) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(fd);
  return moved;
}

bool makePipe(Fd& readEnd, Fd& writeEnd) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  readEnd.reset(aboveStandardDescriptors(ends[0]));
  writeEnd.reset(aboveStandardDescriptors(ends[1]));
  return readEnd.open() && writeEnd.open();
}

void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// A child that exits without reading its input makes our write fail with
// EPIPE; the SIGPIPE that comes with it is held back on this thread and
// taken away, so it never ends the caller.
class SigPipeHeld {
 public:
  SigPipeHeld() {
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
  }
  ~SigPipeHeld() {
    if (!wasPending) {
      sigset_t pending;
      sigpending(&pending);
      if (sigismember(&pending, SIGPIPE) == 1) {
        const timespec now{};
        while (sigtimedwait(&pipeOnly, nullptr, &now) < 0 && errno == EINTR) {
        }
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  SigPipeHeld(const SigPipeHeld&) = delete;
  SigPipeHeld& operator=(const SigPipeHeld&) = delete;

 private:
  sigset_t pipeOnly;
  sigset_t previous;
  bool wasPending = false;
};

// The last kOutputCap bytes of what the child wrote, and how many came before.
class OutputTail {
 public:
  void add(const char* data, std::size_t size) {
    bytes.append(data, size);
    // Cut in steps, not per chunk, so a flood costs a few moves in all.
    if (bytes.size() > ProcessRunner::kOutputCap + ProcessRunner::kOutputCap / 2) trim();
  }

  std::string finish() {
    trim();
    if (cut > 0) bytes.insert(0, "[" + std::to_string(cut) + " bytes of earlier output left out]\n");
    return std::move(bytes);
  }

 private:
  void trim() {
    if (bytes.size() <= ProcessRunner::kOutputCap) return;
    const std::size_t excess = bytes.size() - ProcessRunner::kOutputCap;
    bytes.erase(0, excess);
    cut += excess;
  }

  std::string bytes;
  std::uint64_t cut = 0;
};

std::vector<std::string> childEnvironment(const ProcessRunner::EnvironmentOverrides& overrides) {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    const bool replaced =
        std::any_of(overrides.begin(), overrides.end(), [&](const auto& override) { return override.first == name; });
    if (!replaced) entries.emplace_back(text);
  }
  for (const auto& [name, value] : overrides) entries.push_back(name + "=" + value);
  return entries;
}

std::vector<char*> pointersTo(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  pointers.reserve(words.size() + 1);
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

// A child that cannot be waited for (a caller that lets children be reaped
// unseen) reports -1.
std::int32_t exitCodeOf(std::optional<int> status) {
  if (status && WIFEXITED(*status)) return WEXITSTATUS(*status);
  if (status && WIFSIGNALED(*status)) return 128 + WTERMSIG(*status);
  return -1;
}

bool hasEnded(pid_t child) {
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno == ECHILD;
  return info.si_pid != 0;
}

// Kills what is left of the child's process group, then reaps the child.
// The child is killed too when it is still running (a time-out); once it
// has ended, its unreaped pid keeps the group's id from being reused.
std::optional<int> endGroupAndReap(pid_t child) {
  ::kill(-child, SIGKILL);
  ::kill(child, SIGKILL);
  int status = 0;
  for (;;) {
    if (::waitpid(child, &status, 0) == child) return status;
    if (errno != EINTR) return std::nullopt;
  }
}

int millisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

struct Spawned {
  pid_t pid = -1;
  int error = 0;
};

Spawned spawnChild(const std::string& program, const std::vector<std::string>& arguments,
                   const ProcessRunner::EnvironmentOverrides* overrides, const ProcessRunner::Options& options,
                   int inputFd, int outputFd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (inputFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  if (outputFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    if (!options.keepCallersStandardError) posix_spawn_file_actions_adddup2(&actions, outputFd, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (!options.keepCallersStandardError) {
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
  }
  // Files the caller opened without close-on-exec stay out of the child.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  if (!options.workingFolder.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());
  }

  // Its own process group, so a time-out ends the grandchildren too; no
  // signal blocked and every signal at its default, whatever the caller's.
  posix_spawnattr_t attributes;
  initFreshSpawnAttributes(attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);

  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = pointersTo(words);
  std::optional<std::vector<std::string>> entries;
  std::vector<char*> envp;
  if (overrides != nullptr && !overrides->empty()) {
    entries = childEnvironment(*overrides);
    envp = pointersTo(*entries);
  }

  Spawned spawned;
  spawned.error =
      ::posix_spawn(&spawned.pid, program.c_str(), &actions, &attributes, argv.data(), entries ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return spawned;
}

}  // namespace

bool ProcessRunner::run(const std::string& program, const std::vector<std::string>& arguments, std::int32_t* exitCode,
                        std::string* output, const std::string* standardInputText,
                        const EnvironmentOverrides* environmentOverrides, const Options& options) {
  Fd outputRead;
  Fd outputWrite;
  if (output != nullptr && !makePipe(outputRead, outputWrite)) return false;
  Fd inputRead;
  Fd inputWrite;
  if (standardInputText != nullptr && !makePipe(inputRead, inputWrite)) return false;

  const Spawned child =
      spawnChild(program, arguments, environmentOverrides, options, inputRead.get(), outputWrite.get());
  inputRead.reset();
  outputWrite.reset();
  if (child.error != 0) return false;

  std::optional<SigPipeHeld> sigPipeHeld;
  std::string_view pendingInput;
  if (inputWrite.open()) {
    pendingInput = *standardInputText;
    if (pendingInput.empty()) {
      inputWrite.reset();
    } else {
      setNonBlocking(inputWrite.get());
      sigPipeHeld.emplace();
    }
  }
  if (outputRead.open()) setNonBlocking(outputRead.get());
  // Readable once the child has ended (glibc declares pidfd_open without C linkage).
  Fd exitWatch(static_cast<int>(::syscall(SYS_pidfd_open, child.pid, 0)));

  const bool limited = options.timeout.count() > 0;
  const Clock::time_point deadline = Clock::now() + options.timeout;
  OutputTail captured;
  char buffer[65536];
  bool ended = false;
  std::optional<int> status;
  bool timedOut = false;
  Clock::time_point drainUntil;

  for (;;) {
    if (!ended) {
      const bool finished = hasEnded(child.pid);
      timedOut = !finished && limited && Clock::now() >= deadline;
      if (finished || timedOut) {
        status = endGroupAndReap(child.pid);
        ended = true;
        inputWrite.reset();
        drainUntil = Clock::now() + kDrainGrace;
      }
    }
    if (ended && (!outputRead.open() || Clock::now() >= drainUntil)) break;

    pollfd watched[3];
    nfds_t count = 0;
    const auto watch = [&](const Fd& fd, short events) {
      if (fd.open()) watched[count++] = pollfd{fd.get(), events, 0};
    };
    watch(outputRead, POLLIN);
    watch(inputWrite, POLLOUT);
    if (!ended) watch(exitWatch, POLLIN);
    int waitMs = -1;
    if (ended) {
      waitMs = millisecondsUntil(drainUntil);
    } else {
      if (limited) waitMs = millisecondsUntil(deadline);
      if (!exitWatch.open()) waitMs = waitMs < 0 ? kExitPollMs : std::min(waitMs, kExitPollMs);
    }
    if (::poll(watched, count, waitMs) < 0 && errno != EINTR) break;

    // A bounded number of reads per round, so a flood of output still
    // leaves time for the input and the time-out.
    for (int reads = 0; outputRead.open() && reads < kReadsPerRound; ++reads) {
      const ssize_t got = ::read(outputRead.get(), buffer, sizeof buffer);
      if (got > 0) {
        captured.add(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        outputRead.reset();
      } else if (errno == EAGAIN) {
        break;
      }
    }
    if (inputWrite.open()) {
      const ssize_t put = ::write(inputWrite.get(), pendingInput.data(), pendingInput.size());
      if (put > 0) {
        pendingInput.remove_prefix(static_cast<std::size_t>(put));
        if (pendingInput.empty()) inputWrite.reset();
      } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
        inputWrite.reset();  // the child closed its input: the run goes on
      }
    }
  }
  if (!ended) status = endGroupAndReap(child.pid);

  if (exitCode != nullptr) *exitCode = timedOut ? -1 : exitCodeOf(status);
  if (output != nullptr) {
    std::string text = captured.finish();
    if (timedOut) {
      if (!text.empty() && text.back() != '\n') text += '\n';
      text += "(timed out after " + std::to_string(options.timeout.count()) + " s)";
    }
    if (output->empty()) {
      output->swap(text);
    } else {
      output->append(text);
    }
  }
  return true;
}

}  // namespace Zorvane3D
