#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace Zorvane3D::Testing {

// While it lives, this process's files may not grow past `bytes`: a write
// beyond fails with EFBIG (SIGXFSZ is ignored), as on a full disk. The
// limit and the signal's handling come back at the end of the scope.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(std::uint64_t bytes);
  ~ScopedFileSizeLimit();
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  std::uint64_t savedSoft = 0;
  std::uint64_t savedHard = 0;
  void (*savedHandler)(int) = nullptr;
};

// Runs `write` in a forked child under the limit above, for code that other
// threads of the test process must not feel; what it returned, or nothing
// when the child did not end normally.
std::optional<bool> runUnderFileSizeLimit(std::uint64_t bytes, const std::function<bool()>& write);

}  // namespace Zorvane3D::Testing
