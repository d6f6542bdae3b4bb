#pragma once

#include <string>

namespace Zorvane3D {

// A deliverable while it is being made: written under a temporary name in
// its own folder (the final name + ".tmp") and put under the final name
// in one rename once whole, so nothing under that name is ever partial and
// an earlier deliverable stays until the new one replaces it. Making one
// removes what a killed run of the same name left (the temporary and the
// tools' own "<temporary>.*" files); the destructor removes them unless
// the file was committed.
class PendingFile {
 public:
  explicit PendingFile(std::string finalPath);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Where the deliverable is written until it is whole.
  const std::string& path() const { return temporary; }
  const std::string& finalPath() const { return target; }

  // Flushes the temporary to disk and renames it over the final name.
  // False with the system's reason (systemReason) when either fails; the
  // temporary is removed then.
  bool commit(std::string& reason);

  // Removes `temporary` and every "<temporary>.*" beside it.
  static void removeStaleTemporaries(const std::string& temporary);

 private:
  std::string target;
  std::string temporary;
  bool committed = false;
};

}  // namespace Zorvane3D
