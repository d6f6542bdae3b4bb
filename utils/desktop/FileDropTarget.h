#pragma once

#include "utils/desktop/FileData.h"

#include <vector>

namespace Zorvane3D {

// Collects the files dropped onto the SDL window, through an SDL event
// watch, so they can be taken once per frame. The watch takes over each
// drop event's file name: later handlers see a drop without a name.
class FileDropTarget {
 public:
  FileDropTarget() = delete;

  // Starts collecting; only the first call has an effect. Needs SDL's events.
  static void install();
  // The records collected so far, in drop order; the list is left empty.
  static std::vector<FileData> takeDroppedFiles();
};

}  // namespace Zorvane3D
