#pragma once

#include <functional>
#include <string>
#include <system_error>

namespace Zorvane3D {

// What one staging folder is built from. Paths are UTF-8.
struct ExportStagingInput {
  std::string templateDir;
  std::string binDatPath;
  std::string appJson;
  // May be empty, or name nothing: the tree then holds no assets.
  std::string assetsDir;
  std::string stagingDir;
};

// The two steps the ZIP packagers share: building an export folder from a
// platform template and a compiled game, and zipping a folder. Both clear
// `error` on entry and leave one sentence for the user in it on failure;
// neither throws.
class ExportStaging {
 public:
  // The error of an export or certificate that has no Documents folder to
  // be made in.
  static constexpr const char* kNoDocumentsFolder =
      "No Documents folder to work in: the home folder is unknown or cannot be written.";
  ExportStaging() = delete;

  // Empties `stagingDir`, then fills it with the template's contents (as
  // stageTemplate copies them), "bin.dat", "app.json" and the assets, each
  // later one replacing same-named files. The folder must lie below the
  // Documents folder's "Zorvane3D". Symbolic links in the template and
  // assets are not copied.
  static bool assembleTree(const ExportStagingInput& input, std::string& error);

  // Writes every regular file below `rootFolder` into a ZIP at `zipPath`,
  // named relative to the folder with "/" between components. The archive
  // is written as zipPath + ".tmp" and renamed into place when complete.
  // Symbolic links are passed over.
  static bool zipTree(const std::string& rootFolder, const std::string& zipPath, std::string& error);

  // Copies the contents of the folder `from` (or the file it names) into
  // the folder `to`, merging folders and replacing files. Symbolic links
  // inside are passed over, so nothing from elsewhere on the machine comes
  // along. The packagers copy the game's assets with it. On an error
  // `reason`, when given, names the path and the system's reason
  // ("cannot copy <from> to <to>: No space left on device").
  static std::error_code mergeInto(const std::string& from, const std::string& to, std::string* reason = nullptr);

  // Copies the bytes of the file `from` over the file `to`, with its
  // permission bits; a full disk is reported as such (the standard
  // library's copy calls it an input/output error). Every file an export
  // copies goes through here.
  static std::error_code copyFile(const std::string& from, const std::string& to);

  // Copies an installed template's contents into the folder `to` as
  // mergeInto does, less the install's own bookkeeping at its top (the
  // version record "version.json"): every deliverable's template passes
  // through here, so none carries the cache's files.
  static std::error_code stageTemplate(const std::string& templateDir, const std::string& to,
                                       std::string* reason = nullptr);

  // The input checks both ZIP packagers make before touching anything.
  static bool checkPackagerInput(const std::string& templateDir, const std::string& binDatPath,
                                 const std::string& gameName, const std::string& outputZipPath,
                                 std::string& error);

  // The staging folder of a game: the Documents folder's "Zorvane3D", then
  // `platformFolder` ("exports_win", "exports_web"), then the game's name.
  // Empty when there is no Documents folder (no home folder): the export
  // then fails with kNoDocumentsFolder, never working in the current folder.
  static std::string stagingFolderFor(const std::string& platformFolder, const std::string& gameName);

  // Runs a packager's body with `error` cleared; an exception it lets out
  // becomes the sentence in `error`, which `log` records, and false.
  static bool runPackaging(const std::function<bool()>& body, std::string& error,
                           const std::function<void(const std::string&)>& log);
};

}  // namespace Zorvane3D
