#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace Zorvane3D::Testing {

// A small, really full-able disk at `folder` for the object's lifetime: a
// tmpfs of `bytes` mounted there (made when missing) and unmounted at the
// end, so writes past its size fail with "No space left on device". Only
// where mounting is allowed (root, no sandbox forbidding it): `mounted()`
// tells, and `why()` why not, for the test's fallback.
class SmallDisk {
 public:
  SmallDisk(const std::filesystem::path& folder, std::uint64_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return isMounted; }
  const std::string& why() const { return reason; }

 private:
  std::filesystem::path folder;
  bool isMounted = false;
  std::string reason;
};

}  // namespace Zorvane3D::Testing
