#pragma once

#include "testing/FileSizeLimit.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Zorvane3D::Testing {

// A disk the test fills. Over `folder` (made when missing) a small tmpfs is
// mounted while the object lives, so that once `fill` has taken its last
// byte a write there fails as on a user's full disk ("No space left on
// device"), while folders and empty files can still be made. Where mounting
// is refused (a CI that is not root), `fill` limits this process's file
// size instead (ScopedFileSizeLimit): every write of a byte then fails with
// "File too large", wherever it goes. `reason` says which one the test got.
class FullDisk {
 public:
  explicit FullDisk(std::filesystem::path folder, std::uint64_t bytes = std::uint64_t{4} << 20);
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool mounted() const { return isMounted; }
  // Why the tmpfs could not be mounted; empty when it was.
  const std::string& refusal() const { return mountRefusal; }
  // No byte more can be written; false when the filling failed.
  bool fill();
  // Room again, as the user makes it.
  void freeUp();
  // The system's words for a write refused now.
  std::string reason() const;

 private:
  std::filesystem::path folder;
  bool isMounted = false;
  std::string mountRefusal;
  std::optional<ScopedFileSizeLimit> limit;
};

}  // namespace Zorvane3D::Testing
