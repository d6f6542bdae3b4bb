/*
 * Turns the project XML into the game package and hands the export on to the asset step.
 * runCompile gets the template folder from the step before it, compiles with the Media folder that
 * findMediaPath picks, and writes the package to the state's packagePath. A failure in either half
 * ends the chain through the state's fail.
 */
#include "editor/dialogs/ExportState.h"
#include "editor/dialogs/LocalExportService.h"
#include "runtime/LuaFileToBytecode.h"
#include "utils/core/FailureReason.h"
#include "utils/export/BytecodeCompiler.h"
#include "utils/storage/CaseBlindFolder.h"
#include "utils/storage/FileManager.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

constexpr const char* kMediaFolder = "Media";

// The "Media" folder in `parent`, its name matched ignoring letter case as
// the script compiler matches it: the project installs "media".
std::optional<fs::path> mediaFolderIn(const fs::path& parent) { return findFolderIgnoringCase(parent, kMediaFolder); }

bool holdsCodeSchema(const fs::path& folder) {
  std::error_code ec;
  return fs::exists(folder / "codeSchema.xml", ec);
}

}  // namespace

// The folders beside the executable and in ../Resources count only if they hold codeSchema.xml;
// the working directory and the installation's Editor folder are taken on the name alone. With
// /opt/app/bin as the executable's folder, /opt/app/bin is tried first, then /opt/app/Resources.
// The last return is a path that may not exist.
std::string LocalExportService::findMediaPath() {
  std::error_code ec;
  const std::string executableDir = FileManager::getExecutableDir();
  if (!executableDir.empty()) {
    for (const fs::path& parent : {fs::path(executableDir), fs::path(executableDir) / ".." / "Resources"}) {
      const auto media = mediaFolderIn(parent);
      if (media && holdsCodeSchema(*media)) {
        // Resolves the ".." of the Resources candidate; if that fails, the path is used as it was
        // found.
        const fs::path canonical = fs::weakly_canonical(*media, ec);
        return (ec ? *media : canonical).string();
      }
    }
  }
  const fs::path current = fs::current_path(ec);
  if (const auto media = mediaFolderIn(current)) return media->string();
  const std::string installationRoot = FileManager::getEditorInstallationRoot();
  if (!installationRoot.empty()) {
    if (const auto media = mediaFolderIn(fs::path(installationRoot) / "Editor")) return media->string();
  }
  return (current / kMediaFolder).string();
}

std::string LocalExportService::buildAppJson(const std::string& displayName, bool fullScreen) {
  nlohmann::json app;
  app["displayName"] = displayName;
  if (fullScreen) app["fullScreen"] = true;
  return app.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

void LocalExportService::runCompile(const std::shared_ptr<ExportState>& state, const std::string& templateRoot) {
  state->progress(0.35f, "Compiling the game...");
  // "bin.dat" carries the checked Lua text: the runtime loads text only.
  const BytecodeCompileInput input{state->projectXml, findMediaPath(), state->compileDir, luaFileToBytecode};
  const BytecodeCompileResult compiled = BytecodeCompiler::compile(input);
  if (!compiled.ok) return state->fail(withReason("Compile failed", compiled.error));
  std::string error;
  if (!BytecodeCompiler::buildPackage(compiled, state->packagePath, error)) {
    return state->fail(withReason("Failed to build game package", error));
  }
  // Compiled is a local passed by reference, so a later step that outlives this call needs its own
  // copy.
  runAssetBundleAndPackage(state, compiled, templateRoot);
}

}  // namespace Zorvane3D
