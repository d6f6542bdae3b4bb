#include "utils/desktop/DesktopFileDialogs.h"

#include "utils/core/ZrvLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

// A path is at most a few kilobytes; anything beyond is not a path.
constexpr std::size_t outputLimit = 1 << 20;

std::optional<std::string> findOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) {
    return std::nullopt;
  }
  const std::string folders = path;
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    start = end + 1;
    if (folder.empty() || folder.front() != '/') {
      continue;  // a relative PATH entry would depend on the working folder
    }
    const fs::path candidate = fs::path(folder) / program;
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate.string();
    }
  }
  return std::nullopt;
}

std::string joined(const std::vector<std::string>& patterns) {
  std::string text;
  for (const std::string& pattern : patterns) {
    if (!text.empty()) text += ' ';
    text += pattern;
  }
  return text;
}

std::vector<std::string> zenityArguments(bool save, const std::string& title, const std::string& defaultPath,
                                         const std::vector<std::string>& patterns, const std::string& description) {
  std::vector<std::string> arguments{"--file-selection", "--title=" + title};
  if (save) {
    arguments.insert(arguments.end(), {"--save", "--confirm-overwrite"});
  }
  if (!defaultPath.empty()) {
    arguments.push_back("--filename=" + defaultPath);
  }
  if (!patterns.empty()) {
    // zenity reads "name | patterns"; a "|" inside the name would split it.
    std::string name = description;
    std::replace(name.begin(), name.end(), '|', '/');
    arguments.push_back("--file-filter=" + (name.empty() ? "" : name + " | ") + joined(patterns));
  }
  return arguments;
}

std::vector<std::string> kdialogArguments(bool save, const std::string& title, const std::string& defaultPath,
                                          const std::vector<std::string>& patterns, const std::string& description) {
  std::vector<std::string> arguments{"--title", title, save ? "--getsavefilename" : "--getopenfilename",
                                     defaultPath.empty() ? "." : defaultPath};
  if (!patterns.empty()) {
    arguments.push_back(description.empty() ? joined(patterns) : description + " (" + joined(patterns) + ")");
  }
  return arguments;
}

// Runs the dialog program and returns what it printed when it exited with 0.
std::optional<std::string> runDialog(const std::string& program, const std::vector<std::string>& arguments) {
  int output[2];
  if (::pipe2(output, O_CLOEXEC) != 0) {
    ZrvLog::error("FileDialogUtils::showDialog", std::string("pipe: ") + std::strerror(errno));
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);

  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(output[1]);
  if (spawned != 0) {
    ::close(output[0]);
    ZrvLog::error("FileDialogUtils::showDialog", program + ": " + std::strerror(spawned));
    return std::nullopt;
  }

  std::string printed;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(output[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (printed.size() < outputLimit) printed.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(output[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;  // cancelled (exit 1) or failed
  }
  if (!printed.empty() && printed.back() == '\n') printed.pop_back();
  if (printed.empty() || printed.size() >= outputLimit || printed.find('\n') != std::string::npos) {
    return std::nullopt;
  }
  return printed;
}

}  // namespace

std::optional<std::string> DesktopFileDialogs::openFile(const std::string& title, const std::string& defaultPath,
                                                        const std::vector<std::string>& patterns,
                                                        const std::string& description) {
  return show(false, title, defaultPath, patterns, description);
}

std::optional<std::string> DesktopFileDialogs::saveFile(const std::string& title, const std::string& defaultPath,
                                                        const std::vector<std::string>& patterns,
                                                        const std::string& description) {
  return show(true, title, defaultPath, patterns, description);
}

std::optional<std::string> DesktopFileDialogs::show(bool save, const std::string& title,
                                                    const std::string& defaultPath,
                                                    const std::vector<std::string>& patterns,
                                                    const std::string& description) {
  if (const auto zenity = findOnPath("zenity")) {
    return runDialog(*zenity, zenityArguments(save, title, defaultPath, patterns, description));
  }
  if (const auto kdialog = findOnPath("kdialog")) {
    return runDialog(*kdialog, kdialogArguments(save, title, defaultPath, patterns, description));
  }
  ZrvLog::error("FileDialogUtils::showDialog",
                "no file dialog can be shown: neither zenity nor kdialog is installed");
  return std::nullopt;
}

}  // namespace Zorvane3D
