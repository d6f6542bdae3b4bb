#pragma once

#include "engine/models/ModelCompanions.h"
#include "engine/models/ModelImport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zorvane3D {

// A file a model names beside itself.
struct NamedSideFile {
  // As the model, or the library that names it, writes it.
  std::string name;
  // The file that names it: the model, or a material library the model
  // names.
  std::string namedBy;
};

// What a model file names beside itself, and how the model importer read it.
struct ModelNamedFiles {
  std::vector<NamedSideFile> files;
  // The importer's reading of the model for its pictures' names; a model it
  // cannot read names only what its text names.
  ModelImport reading;
};

// Every file the model `modelName` names beside itself, the one rule of
// what comes with a model wherever it goes (the local store, the asset
// cache, an export): what its text names (ModelSideFileNames: an OBJ's
// libraries, a glTF's buffers and pictures), what each of those that is a
// material library names in turn, then the pictures its materials name as
// the model importer reads them, pictures inside the file left out; each
// file once (by the path it names beside the model, SideFilePath), in that
// order. Nothing is guessed from the model's extension. `read` serves a
// named file by its name (none when it is not there); the importer reads
// the side files it needs through it.
ModelNamedFiles listModelNamedFiles(const std::string& modelName, const std::vector<std::uint8_t>& bytes,
                                    const ModelCompanions& read);

// The pictures a model's materials name, as the importer read them for
// their names and as the materials write them: sorted, each once, those
// inside the file left out (by number, "*0", or by the name of one of its
// pictures).
std::vector<std::string> modelPictureNames(const ModelData& names);

}  // namespace Zorvane3D
