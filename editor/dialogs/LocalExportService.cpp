/*
 * Starts exports and steers them between steps. Each entry point describes in a lambda how to fill
 * an ExportState; launch runs it, attaches the callbacks and calls start, which checks the
 * request, claims the run, clears the work folder and asks for the template. The template's
 * completion leads into runCompile, and runPackaging later branches by platform. The callbacks
 * hold the state by shared_ptr, which keeps it alive between steps.
 */
#include "editor/dialogs/LocalExportService.h"

#include "editor/dialogs/ExportSigningOptions.h"
#include "editor/dialogs/ExportState.h"
#include "engine/core/Zorvane3DEngine.h"
#include "utils/core/FailureReason.h"
#include "utils/export/TemplateManager.h"
#include "utils/net/MyHttpClient.h"
#include "utils/storage/FileManager.h"

#include <array>
#include <cctype>
#include <exception>
#include <filesystem>
#include <utility>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

// Counted in bytes, which here equals characters: sanitizeName has already replaced everything
// outside ASCII, so the cut cannot split a UTF-8 sequence.
constexpr std::size_t kMaxCleanNameBytes = 64;

// Names Windows keeps for devices, whatever follows them in a path.
bool isWindowsDeviceName(const std::string& name) {
  static const std::array<std::string, 22> kDevices = {
      "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
      "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
  std::string upper = name;
  // The inner cast is needed because toupper is undefined for negative values, which a plain char
  // can hold.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& device : kDevices) {
    if (upper == device) return true;
  }
  return false;
}

// Compares ranges instead of calling isalnum, so the answer does not change with the locale.
bool isAsciiAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Windows drops dots and spaces at the end of a file name, so a name keeping them would not match
// the file on disk.
void trimTrailingDotsAndBlanks(std::string& name) {
  while (!name.empty() && (name.back() == '.' || isBlank(static_cast<unsigned char>(name.back())))) name.pop_back();
}

// One lookup for the whole process, made on first use. Empty is its normal state and means
// SystemTools::find.
LocalExportService::ToolLookup& toolLookup() {
  static LocalExportService::ToolLookup lookup;
  return lookup;
}

// The state every entry point starts from.
std::shared_ptr<ExportState> newState(Zorvane3DEngine* engine, const std::string& projectName,
                                      const std::string& projectXml, const ExportService::Options& options,
                                      const std::string& outputPath, ExportService::Platform platform) {
  auto state = std::make_shared<ExportState>();
  state->engine = engine;
  // The state holds the client weakly. Without an engine it stays unset, and start then reports
  // kNoHttpClient.
  if (engine) state->httpClient = engine->getHttpClient();
  state->projectName = projectName;
  state->cleanName = LocalExportService::sanitizeName(projectName);
  state->projectXml = projectXml;
  state->fullScreen = options.fullScreen;
  state->outputPath = outputPath;
  state->platform = static_cast<std::uint8_t>(platform);
  return state;
}

// Makes the state, then moves the callbacks in (that cannot throw), so a
// state that could not be made still completes once, and starts.
void launch(const std::function<std::shared_ptr<ExportState>()>& make, LocalExportService::Progress& onProgress,
            LocalExportService::Completion& onComplete,
            const std::function<void(const std::shared_ptr<ExportState>&)>& start) {
  std::shared_ptr<ExportState> state;
  std::string failure;
  try {
    state = make();
  } catch (const std::exception& error) {
    failure = error.what();
  } catch (...) {
    failure = "Unknown error in LocalExportService::start";
  }
  // The callbacks are moved only after make has returned, so onComplete is still intact here. A
  // temporary state carries the reason to it, and start is not run.
  if (!state) {
    ExportState unmade;
    unmade.onComplete = std::move(onComplete);
    unmade.fail(failure);
    return;
  }
  state->onProgress = std::move(onProgress);
  state->onComplete = std::move(onComplete);
  start(state);
}

}  // namespace

bool LocalExportService::isAvailable() { return !FileManager::getEditorInstallationRoot().empty(); }

bool LocalExportService::isAndroidExportAvailable() { return isAvailable(); }

bool LocalExportService::isWebExportAvailable() { return isAvailable(); }

// Each byte outside the allowed set becomes one underscore, so a two-byte letter gives two. " My
// Game: 2. " becomes " My Game_ 2. " and, once trimmed, "My Game_ 2". Leading dots stay, but a
// name of dots alone is trimmed to nothing and becomes "game". start also uses the result as a
// folder name, so it must never be empty, "." or "..".
std::string LocalExportService::sanitizeName(const std::string& name) {
  std::string clean;
  clean.reserve(name.size());
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    clean += isAsciiAlnum(byte) || c == ' ' || c == '-' || c == '.' || c == '_' ? c : '_';
  }
  std::size_t first = 0;
  while (first < clean.size() && isBlank(static_cast<unsigned char>(clean[first]))) ++first;
  clean.erase(0, first);
  trimTrailingDotsAndBlanks(clean);
  // The cut can expose a new dot or blank at the end, hence the second trim: 63 letters, a space
  // and more text are cut to 64 bytes, then trimmed to 63.
  if (clean.size() > kMaxCleanNameBytes) {
    clean.resize(kMaxCleanNameBytes);
    trimTrailingDotsAndBlanks(clean);
  }
  if (clean.empty() || isWindowsDeviceName(clean)) return "game";
  return clean;
}

// Separators become underscores, capitals are lowered and all else is dropped: "3D-Run!" gives
// "3d_run", then "g3d_run" because of the leading digit. Different names can meet in one segment,
// as "A B" and "A-B" do.
std::string LocalExportService::androidPackageSegment(const std::string& name) {
  std::string segment;
  for (const char c : name) {
    if (c == ' ' || c == '-' || c == '.' || c == '_') {
      segment += '_';
    } else if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) {
      segment += c;
    } else if (c >= 'A' && c <= 'Z') {
      segment += static_cast<char>(c - 'A' + 'a');
    }
  }
  // Must come before the next line, since front() on an empty string is undefined.
  if (segment.empty()) segment = "game";
  if (segment.front() < 'a' || segment.front() > 'z') segment.insert(0, "g");
  return segment;
}

std::string LocalExportService::exportsOutputPath(const std::string& name, const std::string& suffix) {
  const std::string documents = FileManager::getUserDocumentsPath("Zorvane3D");
  if (documents.empty()) return {};
  const fs::path exports = fs::path(documents) / "Exports";
  // A folder that cannot be created is not reported here; the path is returned all the same.
  std::error_code ignored;
  fs::create_directories(exports, ignored);
  return (exports / (sanitizeName(name) + suffix)).string();
}

void LocalExportService::exportWindows(Zorvane3DEngine* engine, const std::string& projectName,
                                       const std::string& projectXml, const ExportService::Options& options,
                                       const WindowsSigningOptions& signing, const std::string& outputPath,
                                       Progress onProgress, Completion onComplete) {
  // Capturing by reference works because launch calls make before it returns, while the arguments
  // still live. What later steps need has to be copied into the state here.
  const auto make = [&] {
    auto state = newState(engine, projectName, projectXml, options, outputPath, ExportService::Platform::win);
    state->iconJpeg = options.iconJpeg;
    state->windowsInstaller = options.windowsFormat == 1;
    state->desktopShortcut = options.desktopShortcut;
    state->versionName = options.versionName;
    state->winSignMode = signing.mode;
    state->pfxPath = signing.pfxPath;
    state->pfxPassword = signing.password;
    state->timestampUrl = signing.timestampUrl;
    return state;
  };
  launch(make, onProgress, onComplete, start);
}

void LocalExportService::exportWeb(Zorvane3DEngine* engine, const std::string& projectName,
                                   const std::string& projectXml, const ExportService::Options& options,
                                   const std::string& outputPath, Progress onProgress, Completion onComplete) {
  const auto make = [&] {
    return newState(engine, projectName, projectXml, options, outputPath, ExportService::Platform::web);
  };
  launch(make, onProgress, onComplete, start);
}

void LocalExportService::exportAndroid(Zorvane3DEngine* engine, const std::string& projectName,
                                       const std::string& projectXml, const ExportService::Options& options,
                                       const AndroidSigningOptions& signing, const std::string& outputPath,
                                       Progress onProgress, Completion onComplete) {
  const auto make = [&] {
    auto state = newState(engine, projectName, projectXml, options, outputPath, ExportService::Platform::android);
    state->iconJpeg = options.iconJpeg;
    // Copied unchecked; start refuses a number out of range before any work is done.
    state->versionCode = options.versionCode;
    state->versionName = options.versionName;
    state->androidSignMode = signing.mode;
    state->keystorePath = signing.keystorePath;
    state->keyAlias = signing.keyAlias;
    state->storePassword = signing.storePassword;
    state->keyPassword = signing.keyPassword;
    state->publisherName = signing.publisherName;
    state->organization = signing.organization;
    return state;
  };
  launch(make, onProgress, onComplete, start);
}

void LocalExportService::start(const std::shared_ptr<ExportState>& state) {
  state->guarded("start", [&] {
    // Holds the client for the length of this call, as the state's weak reference would not.
    const std::shared_ptr<MyHttpClient> client = state->httpClient.lock();
    if (!state->engine || !client) return state->fail(kNoHttpClient);
    if (state->projectXml.empty()) return state->fail("Project XML is empty \u2014 nothing to export.");
    if (!isAvailable()) return state->fail("Local export is not available in this build.");
    // The MCP tools pass the number as the agent gave it; the dialog keeps
    // its field in range.
    const auto platform = static_cast<ExportService::Platform>(state->platform);
    if (platform == ExportService::Platform::android &&
        (state->versionCode < 1 || state->versionCode > kMaxVersionCode)) {
      return state->fail("Version code must be between 1 and 2100000000.");
    }
    RunningExport holder;
    // Claimed before the work folder is touched: two exports with the same clean name share that
    // folder, and the second would delete the first one's files. On refusal, holder describes the
    // export already running.
    if (!state->claimRun(holder)) return state->fail("An export is already running (" + holder.describe() + ").");

    // The work folder is emptied: only ever the export's own, below the
    // cache root's "export_build", never a stand-in for it.
    const fs::path builds = FileManager::getCacheSubpath("Zorvane3D", "export_build");
    // With no cache folder, work stays empty as well. Joining the name to an empty path would give
    // a relative one, and remove_all would then act in the current directory.
    const fs::path work = builds.empty() ? fs::path() : builds / state->cleanName;
    if (!FileManager::isStrictlyInside(builds, work)) return state->fail(kNoWorkFolder);
    std::error_code ignored;
    fs::remove_all(work, ignored);
    state->workDir = work.string();
    state->compileDir = (work / "compile").string();
    state->assetsDir = (work / "assets").string();
    state->packagePath = (work / "bin.dat").string();
    fs::create_directories(state->compileDir, ignored);
    fs::create_directories(state->assetsDir, ignored);

    state->progress(0.0f, "Preparing export template...");
    TemplateManager::ensureUpToDate(
        platform, client,
        [state](float fraction, const std::string& text) {
          // The template step gets the first 0.3 of the bar: its 0.5 shows as 0.15, and its end
          // stays below the 0.35 that runCompile reports. The callback may run after start has
          // returned, so it enters guarded again.
          state->guarded("template", [&] { state->progress(0.3f * fraction, text); });
        },
        [state](bool success, const std::string& text) {
          // On success text is the template's folder, on failure the reason.
          state->guarded("template", [&] {
            if (!success) return state->fail(withReason("Template error", text));
            runCompile(state, text);
          });
        });
  });
}

void LocalExportService::runPackaging(const std::shared_ptr<ExportState>& state, const std::string& templateRoot) {
  switch (static_cast<ExportService::Platform>(state->platform)) {
    case ExportService::Platform::android:
      return runAndroidPackaging(state, templateRoot);
    case ExportService::Platform::web:
      return runWebPackaging(state, templateRoot);
    // Windows is the default, so a new platform without its own case would be packaged as Windows.
    default:
      return runWindowsPackaging(state, templateRoot);
  }
}

void LocalExportService::setToolLookup(ToolLookup lookup) { toolLookup() = std::move(lookup); }

SystemTools::Location LocalExportService::findTool(const std::string& tool) {
  const ToolLookup& lookup = toolLookup();
  // Calling an empty std::function throws, so the lookup is tested first.
  return lookup ? lookup(tool) : SystemTools::find(tool);
}

}  // namespace Zorvane3D
