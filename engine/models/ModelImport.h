#pragma once

#include "engine/models/ModelData.h"
#include "engine/models/ModelImporterProcess.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Zorvane3D {

// A model file read by the importer program (ZrvModelImporter), its reply
// checked record by record.
struct ModelImport {
  std::optional<ModelData> data;
  // Without data: why, on one line ("it crashed (signal 11, ...)", or
  // Assimp's message when Assimp refused the file)...
  std::string reason;
  // ...and the whole error line, naming the file ("Assimp could not read
  // car.obj: ...", "ZrvModelImporter could not read car.obj: ...").
  std::string error;
  // How the importer's run ended, and whether Assimp had read the file by
  // then; a reply that fails its check ended Replied.
  ModelImporterRun::Outcome outcome = ModelImporterRun::Outcome::NotStarted;
  bool parsed = false;

  explicit operator bool() const { return data.has_value(); }
};

// Reads `bytes`, the model file `name`, through the importer for `purpose`
// under the process's limits; the companion files it names come from
// `companions` (none without). Never throws for what the file holds.
ModelImport importModelFile(const std::string& name, ModelImportPurpose purpose, const std::vector<std::uint8_t>& bytes,
                            const ModelCompanions& companions);

// Checks a run's reply and words its failures.
ModelImport checkModelImport(const std::string& name, const ModelImporterRun& run, const ModelImportLimits& limits);

}  // namespace Zorvane3D
