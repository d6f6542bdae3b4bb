#include "editor/dialogs/ExportState.h"
#include "editor/dialogs/LocalExportService.h"
#include "utils/packagers/WebZipPackager.h"

namespace Zorvane3D {

void LocalExportService::runWebPackaging(const std::shared_ptr<ExportState>& state, const std::string& templateRoot) {
  state->progress(0.88f, "Packaging the game...");
  WebPackageInput input;
  input.templateDir = templateRoot;
  input.binDatPath = state->packagePath;
  input.appJson = buildAppJson(state->projectName, state->fullScreen);
  input.assetsDir = state->assetsDir;
  input.gameName = state->cleanName;
  input.outputZipPath = state->outputPath;
  std::string error;
  if (!WebZipPackager::package(input, error)) return state->fail("Packaging failed: " + error);
  state->progress(1.0f, "Done");
  ExportState::log("Web export complete -> " + state->outputPath);
  state->succeed(state->outputPath);
}

}  // namespace Zorvane3D
