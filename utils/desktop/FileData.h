#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Zorvane3D {

// One picked or dropped file. An empty name and path mean nothing was chosen.
struct FileData {
  std::string name;                // the part of `path` after its last slash or backslash
  std::vector<std::uint8_t> data;  // the content when it is already in memory; dialogs and drops never read it
  std::string path;                // as the dialog or the drop gave it
  std::string thumbnailPath;       // a preview image; the import dialog sets it
  bool link = true;                // import by symbolic link instead of a copy
};

}  // namespace Zorvane3D
