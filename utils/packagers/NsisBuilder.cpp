#include "utils/packagers/NsisBuilder.h"

#include "utils/core/ZrvLog.h"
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

// A value shown to the user, for a quoted NSIS string: control characters
// are dropped, '"' written as NSIS's escape for it. A backslash is an
// ordinary character in NSIS strings and stays one. "$" starts a variable
// in the strings the installer reads when it runs (names, captions,
// registry values), where "$$" is a dollar sign; the version resource is
// written as it stands, so its values keep their "$" single.
std::string escapeNsisText(const std::string& text, bool runtimeString) {
  std::string escaped;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20) continue;
    if (c == '$' && runtimeString) {
      escaped += "$$";
    } else if (c == '"') {
      escaped += "$\\\"";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string escapeNsisDisplay(const std::string& text) { return escapeNsisText(text, true); }

std::string escapeNsisVersionInfo(const std::string& text) { return escapeNsisText(text, false); }

// A path for a quoted NSIS string: "$" and '"' escaped, backslashes kept
// (they separate folders). Control characters are refused before this.
std::string escapeNsisPath(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '$') {
      escaped += "$$";
    } else if (c == '"') {
      escaped += "$\\\"";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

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
      {"@ICON_PATH@", escapeNsisPath(input.iconPath)},
      {"@GAME_DIR@", escapeNsisPath(input.gameDir)},
      {"@DESKTOP_SHORTCUT@", input.desktopShortcut ? "1" : "0"},
      {"@APP_NAME_VERSIONINFO@", escapeNsisVersionInfo(input.appName)},
      {"@VERSION_VERSIONINFO@", escapeNsisVersionInfo(input.version)},
  };
  for (const auto& [placeholder, value] : substitutions) script = replaceEvery(std::move(script), placeholder, value);

  const std::string scriptPath = input.workDir + "/" + input.cleanName + ".nsi";
  if (!FileManager::writeTextFile(scriptPath, script)) {
    error = "Failed to write the installer script to " + scriptPath;
    return false;
  }
  std::error_code ignored;
  std::filesystem::remove(input.outputPath, ignored);

  std::int32_t exitCode = -1;
  std::string output;
  ProcessRunOptions options;
  options.timeout = kMakensisTimeout;
  if (!ProcessRunner::run(input.makensisPath, {"-DOUT_FILE=" + input.outputPath, scriptPath}, &exitCode, &output,
                          nullptr, nullptr, options)) {
    error = "Failed to launch makensis at " + input.makensisPath;
    return false;
  }
  if (exitCode == 0 && FileManager::fileSystemFileExists(input.outputPath)) {
    logNsis("installer built at " + input.outputPath);
    return true;
  }
  logNsis("makensis failed (exit " + std::to_string(exitCode) + "): " + output);
  error = "Installer build failed (makensis exit " + std::to_string(exitCode) + ").";
  return false;
}

}  // namespace Zorvane3D
