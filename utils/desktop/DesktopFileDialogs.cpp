#include "utils/desktop/DesktopFileDialogs.h"

#include "utils/core/ZrvLog.h"
#include "utils/desktop/SearchPath.h"
#include "utils/export/ProcessRunner.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <utility>

#include <unistd.h>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

// A path is at most a few kilobytes; anything beyond is not a path.
constexpr std::size_t outputLimit = 1 << 20;

std::string joined(const std::vector<std::string>& patterns) {
  std::string text;
  for (const std::string& pattern : patterns) {
    if (!text.empty()) text += ' ';
    text += pattern;
  }
  return text;
}

// GTK's file chooser matches filter patterns case-sensitively, so "*.obj"
// hid CRATE.OBJ: each ASCII letter of a "*.ext" pattern becomes a bracket of
// both cases ("*.[oO][bB][jJ]"). Other patterns (no "*." prefix, or globs of
// their own) are the caller's and stay as written.
std::string anyLetterCase(const std::string& pattern) {
  if (pattern.size() <= 2 || pattern.compare(0, 2, "*.") != 0 ||
      pattern.find_first_of("*?[]\\", 2) != std::string::npos) {
    return pattern;
  }
  std::string matched = "*.";
  for (std::size_t at = 2; at < pattern.size(); ++at) {
    const char c = pattern[at];
    const bool lower = c >= 'a' && c <= 'z';
    const bool upper = c >= 'A' && c <= 'Z';
    if (!lower && !upper) {
      matched += c;
      continue;
    }
    const char small = lower ? c : static_cast<char>(c - 'A' + 'a');
    matched += {'[', small, static_cast<char>(small - 'a' + 'A'), ']'};
  }
  return matched;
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
    // Unnamed, the filter is shown by the patterns as the caller wrote them,
    // not by their brackets.
    std::string name = description.empty() ? joined(patterns) : description;
    std::replace(name.begin(), name.end(), '|', '/');
    std::vector<std::string> matched;
    std::transform(patterns.begin(), patterns.end(), std::back_inserter(matched), anyLetterCase);
    arguments.push_back("--file-filter=" + name + " | " + joined(matched));
  }
  return arguments;
}

// kdialog's filters stay as written: Qt's file dialog and KDE's file widget
// match name filters without regard to case, and brackets would only clutter
// the filter's label, which shows the patterns.
std::vector<std::string> kdialogArguments(bool save, const std::string& title, const std::string& defaultPath,
                                          const std::vector<std::string>& patterns, const std::string& description) {
  std::vector<std::string> arguments{"--title", title, save ? "--getsavefilename" : "--getopenfilename",
                                     defaultPath.empty() ? "." : defaultPath};
  if (!patterns.empty()) {
    arguments.push_back(description.empty() ? joined(patterns) : description + " (" + joined(patterns) + ")");
  }
  return arguments;
}

// The sentence the user reads when no file can be chosen.
constexpr const char* kNoChoice = "No file can be chosen: ";

}  // namespace

DesktopFileDialogs::DesktopFileDialogs(UnavailableHandler handler) : onUnavailable(std::move(handler)) {}

void DesktopFileDialogs::unavailable(const std::string& logged, const std::string& said) const {
  ZrvLog::error("FileDialogUtils::showDialog", logged);
  if (onUnavailable) onUnavailable(said);
}

// Runs the dialog program and returns what it printed when it exited with 0.
// No time-out: the dialog waits for its user. Exit status 1 is a cancel
// (Cancel, Escape or the window's close); any other is a failure.
std::optional<std::string> DesktopFileDialogs::runDialog(const std::string& program,
                                                         const std::vector<std::string>& arguments) {
  const std::string name = fs::path(program).filename().string();
  ProcessRunOptions options;
  options.keepCallersStandardError = true;
  std::int32_t exitCode = -1;
  std::string printed;
  if (!ProcessRunner::run(program, arguments, &exitCode, &printed, nullptr, nullptr, options)) {
    unavailable(program + ": could not be started",
                kNoChoice + std::string("the file dialog program ") + name + " (" + program + ") could not be started.");
    return std::nullopt;
  }
  if (exitCode == 1) return std::nullopt;
  if (exitCode != 0) {
    const std::string status = std::to_string(exitCode);
    unavailable(program + ": ended with exit status " + status,
                kNoChoice + std::string("the file dialog program ") + name + " failed (exit status " + status + ").");
    return std::nullopt;
  }
  if (!printed.empty() && printed.back() == '\n') printed.pop_back();
  if (printed.empty() || printed.size() >= outputLimit || printed.find('\n') != std::string::npos) {
    return std::nullopt;
  }
  return printed;
}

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

std::optional<std::string> DesktopFileDialogs::show(bool save, const std::string& title, const std::string& defaultPath,
                                                    const std::vector<std::string>& patterns,
                                                    const std::string& description) {
  if (const auto zenity = findOnSearchPath("zenity")) {
    return runDialog(*zenity, zenityArguments(save, title, defaultPath, patterns, description));
  }
  if (const auto kdialog = findOnSearchPath("kdialog")) {
    return runDialog(*kdialog, kdialogArguments(save, title, defaultPath, patterns, description));
  }
  unavailable("no file dialog can be shown: neither zenity nor kdialog is installed",
              std::string(kNoChoice) +
                  "the file dialog program zenity is not installed (kdialog would also do). Install zenity, for "
                  "example with \"sudo apt install zenity\", then try again.");
  return std::nullopt;
}

}  // namespace Zorvane3D
