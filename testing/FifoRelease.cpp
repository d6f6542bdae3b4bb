/*
 * Runs a thread that wakes about every 50 ms and, after the delay, tries each FIFO again on every
 * round, so a reader that arrives late is released too.
 */
#include "testing/FifoRelease.h"

#include <fcntl.h>
#include <unistd.h>

namespace Zorvane3D::Testing {

FifoRelease::FifoRelease(std::vector<std::filesystem::path> fifos, std::chrono::milliseconds after)
    : thread([this, fifos = std::move(fifos), after] {
        const auto start = std::chrono::steady_clock::now();
        while (!stop) {
          if (std::chrono::steady_clock::now() - start > after) {
            for (const std::filesystem::path& fifo : fifos) {
              // Opens only while a reader waits, and lets it go at once.
              const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
              if (fd >= 0) ::close(fd);
            }
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
      }) {}

FifoRelease::~FifoRelease() {
  // Set before the join, which otherwise would not return; the thread sees it after its current
  // sleep.
  stop = true;
  thread.join();
}

}  // namespace Zorvane3D::Testing
