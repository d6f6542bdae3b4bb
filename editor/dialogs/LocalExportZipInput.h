#pragma once

#include "editor/dialogs/ExportState.h"
#include "editor/dialogs/LocalExportService.h"

#include <string>

namespace Zorvane3D {

// What the Windows and the Web ZIP packagers both take from an export:
// their input records share these fields.
template <class Input>
Input zipPackageInputFor(const ExportState& state, const std::string& templateRoot) {
  Input input;
  input.templateDir = templateRoot;
  input.binDatPath = state.packagePath;
  input.appJson = LocalExportService::buildAppJson(state.projectName, state.fullScreen);
  input.assetsDir = state.assetsDir;
  input.gameName = state.cleanName;
  input.outputZipPath = state.outputPath;
  return input;
}

}  // namespace Zorvane3D
