#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace Zorvane3D::Testing {

// Opens the write end of each FIFO again and again once `after` has
// passed, so that code wrongly waiting to read one is let go: the test
// fails on the time it took instead of hanging.
class FifoRelease {
 public:
  FifoRelease(std::vector<std::filesystem::path> fifos, std::chrono::milliseconds after);
  ~FifoRelease();
  FifoRelease(const FifoRelease&) = delete;
  FifoRelease& operator=(const FifoRelease&) = delete;

 private:
  std::atomic<bool> stop{false};
  std::thread thread;
};

}  // namespace Zorvane3D::Testing
