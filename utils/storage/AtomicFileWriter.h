#pragma once

#include "utils/storage/SaveOutcome.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace Zorvane3D {

// Replaces a file as a whole: the bytes go to a temporary file in the same
// folder, are flushed to disk and renamed over the target. A crash or a kill
// mid-write leaves the old file intact and at worst a stray temporary file,
// which the next write of the same target removes once its writer is gone.
// An existing regular file's permission bits are kept, so a private file
// stays private. A symbolic link at the target is replaced, never written
// through.
class AtomicFileWriter {
 public:
  AtomicFileWriter() = delete;

  // On failure returns false with the reason in `error`; the target is unchanged.
  static bool write(const std::filesystem::path& target, const void* data, std::size_t size, std::string& error);
  // The same, told as the user is told it: the target and the system's reason.
  static SaveOutcome save(const std::filesystem::path& target, const void* data, std::size_t size);
};

}  // namespace Zorvane3D
