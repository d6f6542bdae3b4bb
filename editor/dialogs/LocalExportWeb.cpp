/*
 * Last stage of a web export: reports 0.88, builds the packager's input from the export state and
 * template, then ends with fail and the packager's reason, or with succeed and the output path.
 */
#include "editor/dialogs/ExportState.h"
#include "editor/dialogs/LocalExportService.h"
#include "editor/dialogs/LocalExportZipInput.h"
#include "utils/core/FailureReason.h"
#include "utils/packagers/WebZipPackager.h"

namespace Zorvane3D {

void LocalExportService::runWebPackaging(const std::shared_ptr<ExportState>& state, const std::string& templateRoot) {
  state->progress(0.88f, "Packaging the game...");
  const auto input = zipPackageInputFor<WebPackageInput>(*state, templateRoot);
  std::string error;
  if (!WebZipPackager::package(input, error)) return state->fail(withReason("Packaging failed", error));
  state->succeed(state->outputPath, "Web export complete -> " + state->outputPath);
}

}  // namespace Zorvane3D
