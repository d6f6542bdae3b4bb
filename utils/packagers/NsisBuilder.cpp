#include "utils/packagers/NsisBuilder.h"

#include "utils/core/FailureReason.h"
#include "utils/core/ZrvLog.h"
#include "utils/export/PendingFile.h"
#include "utils/export/ProcessRunner.h"
#include "utils/storage/FileManager.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <utility>

namespace Zorvane3D {

namespace {

constexpr std::chrono::seconds kMakensisTimeout{600};
constexpr std::uint32_t kVersionPartCap = 65535;

void logNsis(const std::string& message) { ZrvLog::message("NsisBuilder: " + message); }

// Every occurrence of `from` in turn, searching on after what was put in.
std::string replaceEvery(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// makensis reads a line of the script in three passes. It first expands
// `${name}` defines and `$%name%` environment variables wherever they stand,
// after a `$$` too; then it reads escapes: `$\"` is a double quote, and
// `${U+24}` a dollar sign that nothing expands again; last, in the strings
// the installer reads when it runs (its name, captions, registry values,
// shortcuts), `$$` is a dollar sign and `$NAME` and `$(NAME)` are variables
// and language strings. So a value's "$" is written `${U+24}`, and
// `$${U+24}` where the installer reads it when it runs. A backslash is an
// ordinary character in NSIS strings and stays one. Control characters
// would end the script's line: shown values lose them, paths holding one
// are refused before this.
std::string escapeNsis(const std::string& text, bool readWhenRunning) {
  std::string escaped;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20) continue;
    if (c == '$') {
      escaped += readWhenRunning ? "$${U+24}" : "${U+24}";
    } else if (c == '"') {
      escaped += "$\\\"";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// A value in the strings the installer reads when it runs.
std::string escapeNsisDisplay(const std::string& text) { return escapeNsis(text, true); }

// A value makensis takes as it stands: the version resource, the paths it
// reads files from, and the installer's own path.
std::string escapeNsisLiteral(const std::string& text) { return escapeNsis(text, false); }

// Four numbers for the installer's version resource: up to four
// dot-separated parts, each its leading digits capped at 65535, missing
// parts 0; "1.0.0.0" when the text does not begin with a digit.
std::string normalizeVersionQuad(const std::string& version) {
  if (version.empty() || version[0] < '0' || version[0] > '9') return "1.0.0.0";
  std::array<std::uint32_t, 4> parts{};
  std::size_t at = 0;
  for (std::size_t part = 0; part < parts.size() && at <= version.size(); ++part) {
    const std::size_t end = std::min(version.find('.', at), version.size());
    for (std::size_t i = at; i < end && version[i] >= '0' && version[i] <= '9'; ++i) {
      parts[part] = std::min(parts[part] * 10 + static_cast<std::uint32_t>(version[i] - '0'), kVersionPartCap);
    }
    at = end + 1;
  }
  return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]) + "." +
         std::to_string(parts[3]);
}

bool holdsControlCharacter(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace

bool NsisBuilder::build(const Input& input, std::string& error) {
  for (const std::string* path : {&input.gameDir, &input.iconPath, &input.outputPath, &input.cleanName}) {
    if (holdsControlCharacter(*path)) {
      error = "A path for the installer holds a control character.";
      return false;
    }
  }
  // The name becomes the script's file name inside the work folder, as it
  // named the staging folder.
  if (!FileManager::isValidFolderName(input.cleanName) || input.cleanName == ".") {
    error = "Game name is not a valid file name.";
    return false;
  }
  std::string script;
  if (!FileManager::readTextFile(input.templatePath, script)) {
    error = "NSIS installer template not found at " + input.templatePath;
    return false;
  }
  const std::pair<const char*, std::string> substitutions[] = {
      {"@APP_NAME@", escapeNsisDisplay(input.appName)},
      {"@CLEAN_NAME@", escapeNsisDisplay(input.cleanName)},
      {"@VERSION@", escapeNsisDisplay(input.version)},
      {"@VERSION_QUAD@", normalizeVersionQuad(input.version)},
      {"@EXE_NAME@", escapeNsisDisplay(input.exeName)},
      {"@ICON_PATH@", escapeNsisLiteral(input.iconPath)},
      {"@GAME_DIR@", escapeNsisLiteral(input.gameDir)},
      {"@DESKTOP_SHORTCUT@", input.desktopShortcut ? "1" : "0"},
      {"@APP_NAME_VERSIONINFO@", escapeNsisLiteral(input.appName)},
      {"@VERSION_VERSIONINFO@", escapeNsisLiteral(input.version)},
  };
  for (const auto& [placeholder, value] : substitutions) script = replaceEvery(std::move(script), placeholder, value);

  const std::string scriptPath = input.workDir + "/" + input.cleanName + ".nsi";
  if (!FileManager::writeTextFile(scriptPath, script)) {
    error = "Failed to write the installer script to " + scriptPath;
    return false;
  }
  // makensis writes as it goes, and leaves what it wrote when it fails or
  // is stopped: the installer takes its name only once it is whole (and
  // finished), so an earlier one stays until then.
  PendingFile pending(input.outputPath);
  std::int32_t exitCode = -1;
  std::string output;
  ProcessRunOptions options;
  options.timeout = kMakensisTimeout;
  // makensis expands the symbol's value where the script uses it, as it
  // expands the script's own text.
  if (!ProcessRunner::run(input.makensisPath, {"-DOUT_FILE=" + escapeNsisLiteral(pending.path()), scriptPath},
                          &exitCode, &output, nullptr, nullptr, options)) {
    error = "Failed to launch makensis at " + input.makensisPath;
    return false;
  }
  if (exitCode == 0 && FileManager::fileSystemFileExists(pending.path())) {
    if (input.finishInstaller && !input.finishInstaller(pending.path(), error)) return false;
    std::string reason;
    if (!pending.commit(reason)) {
      logNsis("could not put the installer in place: " + reason);
      error = withReason("Failed to put the installer in place", reason);
      return false;
    }
    logNsis("installer built at " + input.outputPath);
    return true;
  }
  logNsis("makensis failed (exit " + std::to_string(exitCode) + "): " + output);
  const std::string said = toolOutputReason(output);
  error = withReason("Installer build failed (makensis exit " + std::to_string(exitCode) + ").",
                     exitCode == 0 && said.empty() ? "it wrote no installer" : said);
  return false;
}

}  // namespace Zorvane3D
