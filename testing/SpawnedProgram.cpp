/*
 * Starts a program without waiting for it, then polls for its end. The pid and the stored exit
 * code together tell the state: a pid of -1 means nothing was started, and a set exitCode means
 * the process has been reaped. The free functions prepare a program's environment, let this
 * process reap orphaned descendants and read a process's arguments.
 */
#include "testing/SpawnedProgram.h"

#include "testing/FramesUntil.h"

#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Zorvane3D::Testing {

namespace {

std::string readWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

SpawnedProgram::SpawnedProgram(const std::string& program, const std::vector<std::string>& args,
                               const std::vector<std::string>& environment, const std::filesystem::path& errFile,
                               const std::filesystem::path& outFile)
    : errFile(errFile) {
  std::vector<std::string> argStrings{program};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argStrings) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The given entries go first, and an inherited one is added only if none of them has its name.
  // With "HOME=/tmp/a" given, an inherited "HOME=/root" is dropped; comparing up to the "=" keeps
  // "HOMEPAGE=x".
  std::vector<std::string> envStrings = environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    bool replaced = false;
    for (const std::string& own : environment) replaced = replaced || own.rfind(name + "=", 0) == 0;
    if (!replaced) envStrings.push_back(text);
  }
  std::vector<char*> envp;
  for (std::string& entry : envStrings) envp.push_back(entry.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // With pid at -1, waitExit() returns none at once, running() is false and the destructor kills
  // nothing.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
}

// The private default constructor is out of reach of std::make_unique, hence the plain new.
std::unique_ptr<SpawnedProgram> SpawnedProgram::adopt(pid_t pid, const std::filesystem::path& errFile) {
  std::unique_ptr<SpawnedProgram> program(new SpawnedProgram);
  program->pid = pid;
  program->errFile = errFile;
  return program;
}

SpawnedProgram::~SpawnedProgram() {
  // Once exitCode is set the process has been reaped and its number may belong to another, so it
  // must not be signalled.
  if (pid > 0 && !exitCode) {
    kill(pid, SIGKILL);
    // Reaps the killed child, which would otherwise stay a zombie.
    waitpid(pid, nullptr, 0);
  }
}

// The process is checked before the clock, so even a limit of 0 looks once. A process can be
// reaped only once, so its code is kept and later calls return it without waiting.
std::optional<int> SpawnedProgram::waitExit(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + scaled(limit);
  while (!exitCode && pid > 0) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      // A program ended by SIGKILL (9) gives 137.
      exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() > end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return exitCode;
}

// This may itself reap the process and store its exit code, which a later waitExit() then returns.
bool SpawnedProgram::running() { return pid > 0 && !waitExit(std::chrono::milliseconds(0)); }

std::string SpawnedProgram::errors() const { return readWhole(errFile); }

void becomeChildSubreaper() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

// Each argument in cmdline ends with a NUL, so empty ones survive: "a", NUL, NUL, "b", NUL gives
// "a", "" and "b". An unreadable file gives no arguments.
std::vector<std::string> processArguments(pid_t pid) {
  const std::string text = readWhole("/proc/" + std::to_string(pid) + "/cmdline");
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\0', start);
    args.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return args;
}

std::vector<std::string> privateEnvironment(const std::filesystem::path& home, const std::string& apiUrl) {
  std::filesystem::create_directories(home / "run");
  // Set explicitly because the mode of a newly made folder depends on the umask, while
  // XDG_RUNTIME_DIR must be open to its owner alone.
  std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
  return {"HOME=" + home.string(),
          "XDG_DATA_HOME=" + (home / "data").string(),
          "XDG_CONFIG_HOME=" + (home / "config").string(),
          "XDG_CACHE_HOME=" + (home / "cache").string(),
          "XDG_RUNTIME_DIR=" + (home / "run").string(),
          "ZRV_API_URL=" + apiUrl,
          "ALSOFT_DRIVERS=null"};
}

}  // namespace Zorvane3D::Testing
