#include "editor/dialogs/ExportState.h"
#include "editor/dialogs/LocalExportService.h"
#include "editor/dialogs/LocalExportZipInput.h"
#include "utils/core/FailureReason.h"
#include "utils/export/SecretFile.h"
#include "utils/packagers/NsisBuilder.h"
#include "utils/packagers/WindowsSigner.h"
#include "utils/packagers/WindowsZipPackager.h"
#include "utils/storage/FileManager.h"

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

constexpr const char* kInstallerTemplate = "win_export_template.nsi";

bool existsAt(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// The installer goes beside the ZIP, named after the game.
fs::path installerPathOf(const ExportState& state) {
  return fs::path(state.outputPath).parent_path() / (state.cleanName + ".exe");
}

// A sentence as a clause of a longer one.
std::string withoutFinalStop(std::string sentence) {
  if (!sentence.empty() && sentence.back() == '.') sentence.pop_back();
  return sentence;
}

}  // namespace

std::string LocalExportService::findInstallerTemplate() {
  // The build and the installation put the template beside the programs.
  const std::string executableDir = FileManager::getExecutableDir();
  const std::string installationRoot = FileManager::getEditorInstallationRoot();
  std::error_code ec;
  const fs::path current = fs::current_path(ec);
  std::vector<fs::path> candidates;
  if (!executableDir.empty()) candidates.push_back(fs::path(executableDir) / kInstallerTemplate);
  candidates.push_back(current / kInstallerTemplate);
  if (!installationRoot.empty()) candidates.push_back(fs::path(installationRoot) / "Editor" / kInstallerTemplate);
  for (const fs::path& candidate : candidates) {
    if (existsAt(candidate)) return candidate.string();
  }
  return candidates.front().string();
}

void LocalExportService::runWindowsPackaging(const std::shared_ptr<ExportState>& state,
                                             const std::string& templateRoot) {
  state->progress(0.88f, "Packaging the game...");
  auto input = zipPackageInputFor<WindowsPackageInput>(*state, templateRoot);
  input.iconImage = state->iconJpeg;
  // The game is signed in its folder before any archive holds it: the ZIP
  // (and, built from the folder, the installer) carries the signed program.
  bool signingFailed = false;
  if (signsGame(*state)) {
    input.signExecutable = [&state, &signingFailed](const std::string& exe, std::string& error) {
      state->progress(0.9f, "Signing the application...");
      signingFailed = !signBinary(*state, exe, error);
      return !signingFailed;
    };
  }
  WindowsPackageResult result;
  std::string error;
  if (!WindowsZipPackager::package(input, error, state->windowsInstaller ? &result : nullptr)) {
    return state->fail(withReason(signingFailed ? "Signing failed" : "Packaging failed", error));
  }
  if (state->windowsInstaller) return runInstaller(state, result);
  state->succeed(state->outputPath, "export complete -> " + state->outputPath);
}

bool LocalExportService::signsGame(const ExportState& state) {
  return state.windowsInstaller && state.winSignMode != 0;
}

void LocalExportService::runInstaller(const std::shared_ptr<ExportState>& state, const WindowsPackageResult& result) {
  // makensis comes from Debian's package (or an earlier manifest install);
  // no export fetches it, so without it the ZIP already written is what
  // the user gets.
  const SystemTools::Location nsis = findTool("nsis");
  if (!nsis.found()) {
    return finishWithZipFallback(state, "makensis is not installed (Debian package " +
                                            SystemTools::debianPackages("nsis") + ")");
  }
  if (result.iconPath.empty()) return finishWithZipFallback(state, "no app icon could be prepared for the installer");

  const std::string exeName = state->cleanName + ".exe";
  const std::string installer = installerPathOf(*state).string();
  state->progress(0.92f, "Building the installer (this can take a minute)...");
  NsisBuilder::Input input;
  input.templatePath = findInstallerTemplate();
  input.makensisPath = nsis.path("makensis");
  input.workDir = state->compileDir;
  input.gameDir = result.stagingDir;
  input.appName = state->projectName;
  input.cleanName = state->cleanName;
  input.version = state->versionName;
  input.exeName = exeName;
  input.iconPath = result.iconPath;
  input.desktopShortcut = state->desktopShortcut;
  input.outputPath = installer;
  // The installer is signed before it takes its name: nothing unsigned
  // ever stands under it.
  bool signingFailed = false;
  if (signsGame(*state)) {
    input.finishInstaller = [&state, &signingFailed](const std::string& built, std::string& error) {
      state->progress(0.97f, "Signing the installer...");
      signingFailed = !signBinary(*state, built, error);
      return !signingFailed;
    };
  }
  std::string error;
  if (!NsisBuilder::build(input, error)) {
    if (signingFailed) return state->fail(withReason("Signing failed", error));
    return finishWithZipFallback(state, withoutFinalStop(error));
  }
  state->succeed(installer, "installer complete -> " + installer);
}

bool LocalExportService::signBinary(ExportState& state, const std::string& filePath, std::string& error) {
  WindowsSigner::Input input;
  input.pfxPath = state.pfxPath;
  input.password = state.pfxPassword;
  input.timestampUrl = state.timestampUrl;
  input.targetPath = filePath;
  input.osslsigncodePath = findTool("osslsigncode").path("osslsigncode");
  std::string withoutTimestamp;
  const bool signedOk = WindowsSigner::sign(input, error, &withoutTimestamp);
  wipeSecret(input.password);
  if (signedOk && !withoutTimestamp.empty()) {
    state.note("Signed without a timestamp: " + withoutTimestamp +
               ", so the signature stops being trusted when the certificate expires.");
  }
  return signedOk;
}

void LocalExportService::finishWithZipFallback(const std::shared_ptr<ExportState>& state, const std::string& reason) {
  // The ZIP is already written (its game signed when signing was asked):
  // the user gets it instead of an installer, and is told why. An
  // installer an earlier export left under this game's name would hold
  // the older game beside the new ZIP, so it goes, whatever kept this run
  // from building one.
  const fs::path installer = installerPathOf(*state);
  std::error_code removeError;
  fs::remove(installer, removeError);
  state->note("Installer skipped: " + reason + ".");
  if (removeError) {
    state->note("The installer of an earlier export is still at " + installer.string() + " (" +
                removeError.message() + ").");
  }
  state->succeed(state->outputPath, "installer skipped (" + reason + "); delivering ZIP -> " + state->outputPath);
}

}  // namespace Zorvane3D
