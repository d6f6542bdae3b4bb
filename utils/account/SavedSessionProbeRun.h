#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Zorvane3D::Testing {

// What a run of a probe program printed and how it ended.
struct ProbeRun {
  int exitCode = -1;
  std::vector<std::string> lines;
};

// Runs a test program with `argument` in a fresh process that inherits this
// environment, with `changes` set (a value of nullopt unsets the variable).
inline ProbeRun runProbeProgram(std::string program, const std::string& argument,
                                const std::map<std::string, std::optional<std::string>>& changes = {}) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    if (!changes.count(text.substr(0, text.find('=')))) environment.push_back(text);
  }
  for (const auto& [name, value] : changes) {
    if (value) environment.push_back(name + "=" + *value);
  }
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string command = argument;
  char* argv[] = {program.data(), command.data(), nullptr};

  ProbeRun run;
  int output[2];
  if (pipe2(output, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);
  if (spawned != 0) {
    close(output[0]);
    ADD_FAILURE() << "cannot start " << program;
    return run;
  }
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(output[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    run.lines.push_back(text.substr(start, end - start));
  }
  return run;
}

#ifdef ZRV_SAVED_SESSION_PROBE
inline ProbeRun runSavedSessionProbe(const std::string& argument,
                                     const std::map<std::string, std::optional<std::string>>& changes = {}) {
  return runProbeProgram(ZRV_SAVED_SESSION_PROBE, argument, changes);
}
#endif

}  // namespace Zorvane3D::Testing
