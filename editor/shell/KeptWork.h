// What leaving unsaved work keeps of it: the autosave just written, or what
// could not be written and why; and then the older autosave of the same
// project that still stands, if one does.
#pragma once

#include "utils/storage/SaveOutcome.h"

#include <optional>
#include <string>

namespace Zorvane3D {

struct KeptWork {
  // An earlier autosave of the open project, whole in storage.
  struct Older {
    std::string path;  // its file
    std::string when;  // its local time as the user reads it: "14:32"
    bool holdsAll = false;  // it holds the very text the failed write had
  };

  SaveOutcome newest;
  std::optional<Older> older;  // only when the newest was not written

  // Something the next start or Recover Last Auto Save brings back.
  bool recoverable() const { return newest.written || older.has_value(); }
};

}  // namespace Zorvane3D
