#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace Zorvane3D::Testing {

// A program started for a test and left running: the test's environment
// with `environment` ("NAME=value") in place of same-named entries, standard
// error to `errFile` and standard output to `outFile` (/dev/null when
// empty). Killed (by its process id) if the test leaves it running.
class SpawnedProgram {
 public:
  SpawnedProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& environment, const std::filesystem::path& errFile,
                 const std::filesystem::path& outFile = {});
  ~SpawnedProgram();
  SpawnedProgram(const SpawnedProgram&) = delete;
  SpawnedProgram& operator=(const SpawnedProgram&) = delete;

  // A process the test did not start but may reap (the test process being
  // its subreaper), such as one a started program started in turn.
  static std::unique_ptr<SpawnedProgram> adopt(pid_t pid, const std::filesystem::path& errFile);

  // The exit code once the program ended within `limit` (128 + the signal
  // when one ended it); none while it runs. The limit is scaled for sanitised
  // builds.
  std::optional<int> waitExit(std::chrono::milliseconds limit);
  bool running();
  std::string errors() const;

  pid_t pid = -1;

 private:
  SpawnedProgram() = default;

  std::filesystem::path errFile;
  std::optional<int> exitCode;
};

// Makes the test process the reaper of the processes its children leave
// behind, so that a relaunched or handed-over program can be waited for.
void becomeChildSubreaper();

// The command line of a running process, one entry per argument.
std::vector<std::string> processArguments(pid_t pid);

// The environment of a program under test that must touch nothing of the
// real user's: HOME and the XDG folders inside `home` (its "run" folder is
// made, mode 0700), the service at `apiUrl` and OpenAL without a device.
std::vector<std::string> privateEnvironment(const std::filesystem::path& home, const std::string& apiUrl);

}  // namespace Zorvane3D::Testing
