#include "utils/packagers/WindowsZipPackager.h"

#include "utils/core/ZrvLog.h"
#include "utils/export/ExportStaging.h"
#include "utils/packagers/WindowsIconEmbedder.h"
#include "utils/storage/FileManager.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

void logWindowsZip(const std::string& message) { ZrvLog::message("WindowsZipPackager: " + message); }

// The player as staged: renamed after the game, or under the template's
// name when the rename failed.
fs::path stagedExecutable(const fs::path& staging, const WindowsPackageInput& input) {
  const fs::path target = staging / (input.gameName + ".exe");
  return FileManager::fileSystemFileExists(target.string()) ? target : staging / "ZrvExportedPlayer.exe";
}

// Renames the player after the game and writes the game's icon into it.
// Nothing here fails the export: the game then ships with the template's
// name or icon. Returns the kept icon file, or an empty text.
std::string applyExeRenameAndIcon(const fs::path& staging, const WindowsPackageInput& input, bool keepIcon) {
  const fs::path source = staging / "ZrvExportedPlayer.exe";
  const fs::path target = staging / (input.gameName + ".exe");
  if (FileManager::fileSystemFileExists(source.string()) && source != target) {
    std::error_code ec;
    fs::rename(source, target, ec);
    if (ec) logWindowsZip("could not rename exe to '" + input.gameName + ".exe': " + ec.message());
  }
  if (input.iconImage.empty()) return {};
  const fs::path exe = stagedExecutable(staging, input);
  const fs::path icon = staging / "app.ico";
  std::string reason;
  std::error_code ignored;
  if (!WindowsIconEmbedder::buildIco(input.iconImage, icon.string(), reason)) {
    logWindowsZip("icon build skipped: " + reason);
    fs::remove(icon, ignored);
    return {};
  }
  if (!WindowsIconEmbedder::embedIcon(exe.string(), icon.string(), reason)) logWindowsZip("icon embed skipped: " + reason);
  if (keepIcon) return icon.string();
  fs::remove(icon, ignored);
  return {};
}

bool packageWindows(const WindowsPackageInput& input, std::string& error, WindowsPackageResult* result) {
  if (!ExportStaging::checkPackagerInput(input.templateDir, input.binDatPath, input.gameName, input.outputZipPath,
                                         error)) {
    return false;
  }
  const fs::path staging = ExportStaging::stagingFolderFor("exports_win", input.gameName);
  if (!ExportStaging::assembleTree(
          {input.templateDir, input.binDatPath, input.appJson, input.assetsDir, staging.string()}, error)) {
    return false;
  }
  const std::string iconPath = applyExeRenameAndIcon(staging, input, result != nullptr);
  if (input.signExecutable && !input.signExecutable(stagedExecutable(staging, input).string(), error)) return false;
  if (!ExportStaging::zipTree(staging.string(), input.outputZipPath, error)) return false;
  if (result != nullptr) {
    result->stagingDir = staging.string();
    result->iconPath = iconPath;
  }
  logWindowsZip("packaged '" + input.gameName + "' -> " + input.outputZipPath);
  return true;
}

}  // namespace

bool WindowsZipPackager::package(const WindowsPackageInput& input, std::string& error, WindowsPackageResult* result) {
  return ExportStaging::runPackaging([&] { return packageWindows(input, error, result); }, error, logWindowsZip);
}

}  // namespace Zorvane3D
