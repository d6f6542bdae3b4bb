#pragma once

// OGRE's configuration as the graphics settings tests meet it: a cache
// folder of the test's own whose plugins file loads both GL render systems,
// and what a new process restores from the configuration file there.
#include "testing/FileText.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "utils/export/ProcessRunner.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace Zorvane3D::Testing {

inline constexpr const char* kGl3PlusName = "OpenGL 3+ Rendering Subsystem";
inline constexpr const char* kGlName = "OpenGL Rendering Subsystem";

// XDG_CACHE_HOME for the test: OGRE's writable folder of a program is
// "<cache>/<program name>", where it looks for plugins.cfg first and keeps
// ogre.cfg. Made before the program's context, which reads the variable once.
class TwoRendererCacheHome {
 public:
  explicit TwoRendererCacheHome(const std::string& programName = "Zorvane3D")
      : programFolder(folder / programName), cacheEnv("XDG_CACHE_HOME", folder.path().string()) {
    writeFileText(pluginsFile(),
                  "PluginFolder=/usr/lib/x86_64-linux-gnu/OGRE\n"
                  "Plugin=RenderSystem_GL3Plus\n"
                  "Plugin=RenderSystem_GL\n"
                  "Plugin=Codec_STBI\n");
  }
  std::filesystem::path pluginsFile() const { return programFolder / "plugins.cfg"; }
  std::filesystem::path configFile() const { return programFolder / "ogre.cfg"; }
  const std::filesystem::path& configFolder() const { return programFolder; }

 private:
  TempDir folder;
  std::filesystem::path programFolder;
  ScopedEnv cacheEnv;
};

// What OGRE's root of a new process restores from the configuration file.
struct RestoredConfig {
  bool restored = false;
  std::string renderSystem;
  std::map<std::string, std::string> options;
  // The probe's whole report, for failure messages.
  std::string report;
};

inline RestoredConfig restoreInNewProcess(const TwoRendererCacheHome& home) {
  std::int32_t exitCode = -1;
  RestoredConfig result;
  ProcessRunOptions limits;
  limits.timeout = std::chrono::seconds(120);
  limits.keepCallersStandardError = true;
  if (!ProcessRunner::run(ZRV_OGRE_CONFIG_PROBE, {home.pluginsFile().string(), home.configFile().string()},
                          &exitCode, &result.report, nullptr, nullptr, limits) ||
      exitCode != 0) {
    result.report += "\n(the probe did not finish: exit code " + std::to_string(exitCode) + ")";
    return result;
  }
  std::istringstream lines(result.report);
  std::string line;
  std::getline(lines, line);
  result.restored = line == "restored";
  while (std::getline(lines, line)) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (name == "Render System") {
      result.renderSystem = value;
    } else {
      result.options[name] = value;
    }
  }
  return result;
}

}  // namespace Zorvane3D::Testing
