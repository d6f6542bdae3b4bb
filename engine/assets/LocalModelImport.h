#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Zorvane3D {

// What an import into the local asset store did, in the words its callers
// show the user.
struct LocalImportOutcome {
  // The name the store keeps the file under; empty when nothing was stored.
  std::string stored;
  // Why the file was not taken, a short sentence as the import dialog draws
  // it under the file's row ("Empty file"); nothing was written then.
  std::string refusal;
  // The side files that came with a model, placed or shared.
  std::vector<std::string> brought;
  // One sentence for each file the model names that did not come ("crate.obj
  // names crate.mtl, which is not beside it: the model shows without it"),
  // and for each picture it shows that cannot be ("box.glb shows without its
  // picture inside it (*0): it is not a picture that can be decoded (...)").
  std::vector<std::string> notes;

  // " with crate.mtl and crate.png" for a model that brought them, else "".
  std::string withBrought() const;
};

// The one import of a model file into the local store, whichever way the
// file comes (the asset library's dialog and dropped files, the pickers,
// the agents' import_asset). A file that cannot be the model it claims to
// be is refused before anything is written: an empty file, one the model
// importer cannot read (Assimp's reason), one without a mesh that has a face
// to draw; an MD5 animation only needs bytes, an OGRE mesh its own header.
// The files the model names (listModelNamedFiles: never a guess from its
// extension) are looked for beside the chosen file under the paths the
// model gives them ("textures/base.png"; another machine's path by its file
// name) and come with it into its own folder in the store
// (LocalStorage::importSideFiles), linked when the model is linked. A
// picture it shows that cannot be decoded is a note. The user's files are
// never changed.
class LocalModelImport {
 public:
  LocalModelImport() = delete;

  // What the import dialog says of a chosen model before it is imported:
  // why it is refused, or what comes with it and what it names that does
  // not ("Comes with crate.mtl and crate.png.", then the notes).
  struct Inspection {
    std::string refusal;
    std::string note;
  };
  // `name`, when given, is the one the store would keep it under.
  static Inspection inspect(const std::string& path, const std::string& name = "");

  // Imports the model at `sourcePath` (or, without one, `bytes`) under
  // `name` (empty: the source's own name) or the free name the store picks.
  static LocalImportOutcome import(const std::string& sourcePath, const std::string& name,
                                   const std::vector<std::uint8_t>* bytes, bool link);
};

}  // namespace Zorvane3D
