/*
 * Runs a program to its end with posix_spawn and collects its output from two files that are
 * removed again. The two listing functions run an archive tool this way and turn its output into
 * entry names, giving an empty list on any exit code but 0.
 */
#include "testing/RunProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace Zorvane3D::Testing {

namespace {

// A file that was never created gives an empty string, and removing it is no error.
std::string takeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  in.close();
  std::filesystem::remove(path);
  return text.str();
}

}  // namespace

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& folder) {
  const std::filesystem::path outFile = folder / ".run-stdout";
  const std::filesystem::path errFile = folder / ".run-stderr";
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of `words`, so that vector must be complete before this loop and
  // stay alive until the spawn.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // Files, unlike pipes, cannot fill up and block the child while this process sits in waitpid.
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ProgramRun run;
  int status = 0;
  // A failed spawn or a death by signal leaves exitCode at -1; the output files are still
  // collected.
  if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  run.out = takeFile(outFile);
  run.err = takeFile(errFile);
  return run;
}

std::vector<std::string> unzipListing(const std::filesystem::path& archive) {
  const ProgramRun run = runProgram("/usr/bin/unzip", {"-Z1", archive.string()}, archive.parent_path());
  std::vector<std::string> names;
  if (run.exitCode != 0) return names;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) names.push_back(line);
  return names;
}

std::vector<std::string> sevenZipListing(const std::filesystem::path& archive) {
  const ProgramRun run = runProgram("/usr/bin/7z", {"l", "-ba", "-slt", archive.string()}, archive.parent_path());
  std::vector<std::string> names;
  if (run.exitCode != 0) return names;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    // With -slt each entry is a block of "Key = value" lines, and -ba drops the header with the
    // archive's own path. "Path = a/b.txt" gives "a/b.txt".
    if (line.rfind("Path = ", 0) == 0) names.push_back(line.substr(7));
  }
  return names;
}

}  // namespace Zorvane3D::Testing
