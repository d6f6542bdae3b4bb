#pragma once

#include <string>
#include <utility>

namespace Zorvane3D {

// What a write of the user's work came to: the file written, or the file or
// folder that could not be written and why, in the system's words ("Not a
// directory", "Permission denied"). Every report of a save or an autosave
// says it from this, so what the user is told is what was kept, and where.
struct SaveOutcome {
  bool written = false;
  std::string path;    // the file written; else the file or folder at fault
  std::string reason;  // empty when written

  static SaveOutcome wrote(std::string path) { return {true, std::move(path), {}}; }
  static SaveOutcome failed(std::string path, std::string reason) {
    return {false, std::move(path), std::move(reason)};
  }
  // "cannot write <path>: <reason>"
  std::string failure() const { return "cannot write " + path + ": " + reason; }
  // A failure said after `opening` ("Local save failed"): with why when a
  // write failed, else the opening alone as a sentence (the write was not
  // tried).
  std::string saidAfter(const std::string& opening) const {
    return reason.empty() ? opening + "." : opening + ": " + failure();
  }
};

}  // namespace Zorvane3D
