/*
 * Builds the archive through ExportStaging in a fixed order: check the input, assemble the staging
 * tree, zip it. WebZipPackager::package runs packageWeb inside runPackaging, which also gets the
 * error string the steps fill and logWebZip. The first of these steps to fail ends the run with
 * false.
 */
#include "utils/packagers/WebZipPackager.h"

#include "utils/core/ZrvLog.h"
#include "utils/export/ExportStaging.h"
#include "utils/storage/FileManager.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

void logWebZip(const std::string& message) { ZrvLog::message("WebZipPackager: " + message); }

bool packageWeb(const WebPackageInput& input, std::string& error) {
  if (!ExportStaging::checkPackagerInput(input.templateDir, input.binDatPath, input.gameName, input.outputZipPath,
                                         error)) {
    return false;
  }
  const fs::path staging = ExportStaging::stagingFolderFor("exports_web", input.gameName);
  if (!ExportStaging::assembleTree(
          {input.templateDir, input.binDatPath, input.appJson, input.assetsDir, staging.string()}, error)) {
    return false;
  }
  const fs::path page = staging / "ZrvExportedPlayer.html";
  // A template without this page is not an error here: the tree is zipped as assembled.
  if (FileManager::fileSystemFileExists(page.string())) {
    std::error_code ec;
    // Must come before zipTree, or the archive would hold the old name. The error_code overload
    // reports failure without throwing.
    fs::rename(page, staging / "index.html", ec);
    // The archive then carries the page under its own name; still playable.
    if (ec) logWebZip("could not rename ZrvExportedPlayer.html to index.html: " + ec.message());
  }
  if (!ExportStaging::zipTree(staging.string(), input.outputZipPath, error)) return false;
  logWebZip("packaged '" + input.gameName + "' -> " + input.outputZipPath);
  return true;
}

}  // namespace

bool WebZipPackager::package(const WebPackageInput& input, std::string& error) {
  return ExportStaging::runPackaging([&] { return packageWeb(input, error); }, error, logWebZip);
}

}  // namespace Zorvane3D
