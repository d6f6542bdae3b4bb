#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace Zorvane3D::Testing {

// Runs `frame` until `done`, or returns false once `limit` has passed: for
// waits on peers outside the test (sockets, processes), which no number of
// frames bounds on a loaded machine.
inline bool framesUntil(const std::function<void()>& frame, const std::function<bool()>& done,
                        std::chrono::milliseconds limit, std::chrono::milliseconds pause = std::chrono::milliseconds(1)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    frame();
    std::this_thread::sleep_for(pause);
  }
  return true;
}

}  // namespace Zorvane3D::Testing
