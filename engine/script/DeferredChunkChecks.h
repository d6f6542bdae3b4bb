#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Zorvane3D {

// Compiles chunks on a worker thread of its own, beside the generation that
// makes them. The generator goes on as if every chunk compiled; `allPassed`
// says at the end whether one did not, and the caller then generates again
// with the checks in line. Pass or fail is all it keeps: the message and
// line numbers come from that second run.
class DeferredChunkChecks {
 public:
  DeferredChunkChecks();
  ~DeferredChunkChecks();
  DeferredChunkChecks(const DeferredChunkChecks&) = delete;
  DeferredChunkChecks& operator=(const DeferredChunkChecks&) = delete;

  // Queues one chunk, given as pieces of text (copied here).
  void submit(const std::vector<std::string_view>& pieces);
  // Waits for every queued chunk; false when any failed to compile.
  bool allPassed();

 private:
  // Chunks laid end to end in one buffer, with where each ends.
  struct Batch {
    std::string text;
    std::vector<std::size_t> ends;
  };

  void handOver(std::unique_lock<std::mutex>& lock);
  void run();

  Batch filling;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Batch> queued;
  bool working = false;
  bool stopping = false;
  bool failed = false;
  std::thread worker;
};

}  // namespace Zorvane3D
