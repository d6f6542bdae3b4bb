#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace Zorvane3D::Testing {

// How much slower this build's code runs than a plain build's: sanitised
// builds take several times as long, and every limit a test waits within
// grows with it.
inline constexpr int kTestSlowdown = ZRV_TEST_SLOWDOWN;

// A limit given for a plain build, in this build.
inline std::chrono::milliseconds scaled(std::chrono::milliseconds limit) { return limit * kTestSlowdown; }

// Runs `frame` until `done`, or returns false once `limit` (for a plain
// build; scaled) has passed: for waits on anything outside the frame loop
// (sockets, processes, threads, timers), which no number of frames bounds on
// a loaded machine.
inline bool framesUntil(const std::function<void()>& frame, const std::function<bool()>& done,
                        std::chrono::milliseconds limit, std::chrono::milliseconds pause = std::chrono::milliseconds(1)) {
  const auto deadline = std::chrono::steady_clock::now() + scaled(limit);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    frame();
    std::this_thread::sleep_for(pause);
  }
  return true;
}

// Asks `done` every `pause` until it holds, or returns false once `limit`
// (for a plain build; scaled) has passed: for what another process does
// (a program started by the test, its log, its window, its server).
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
                      std::chrono::milliseconds pause = std::chrono::milliseconds(100)) {
  return framesUntil([] {}, done, limit, pause);
}

}  // namespace Zorvane3D::Testing
