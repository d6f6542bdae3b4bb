#pragma once

#include <optional>
#include <string>

namespace Zorvane3D {

// Where the files a model names beside itself (its material libraries, glTF
// buffers, pictures, animations) are kept and looked for: in a folder of
// the model's own beside it, under the relative path the model gives each
// one, as a model site or a modelling tool lays them out
// ("textures/base.png", "buffers/scene.bin"). Two models' files of one name
// are then two files, and each goes with its own model's delete. The same
// rule holds in the local store, the asset cache, an export's media folder
// and the model importer. Pure text: it reads nothing.
class SideFilePath {
 public:
  SideFilePath() = delete;

  // The folder beside the model file `modelFileName` that holds its files:
  // "crate.obj" keeps them in "crate.obj.files".
  static std::string folderOf(const std::string& modelFileName);

  // The relative path, steps joined by "/", that a model's `reference`
  // names below the model's folder: backslashes are read as "/", empty and
  // "." steps are dropped; a rooted name or one with a drive letter (a path
  // of the machine the model was made on, "C:\Users\me\plank.png") keeps
  // its file name only, which is looked for beside the model. None for a
  // ".." step (it would lead out of the folder) and when no file name is
  // left.
  static std::optional<std::string> of(const std::string& reference);

  // The last step of a path as `of` gives it.
  static std::string fileName(const std::string& path);
};

}  // namespace Zorvane3D
