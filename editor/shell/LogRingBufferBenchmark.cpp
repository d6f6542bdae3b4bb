// Times the editor's log ring buffer as OGRE's log drives it: four threads
// each log messages of 100 bytes (1,000,000 each by default) while a fifth
// takes a snapshot of the whole buffer, 2000 lines, every millisecond.
// Prints what a message costs the thread that logs it and what a snapshot
// costs; exits 2 when a bar is missed (a message under 1 µs in the median
// run, the median snapshot of all runs under 1 ms).
// Usage: ZrvLogRingBufferBenchmark [messages per thread] [runs]
#include "editor/shell/ZrvLogRingBuffer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Zorvane3D::ZrvLogRingBuffer;

constexpr int kLoggers = 4;
constexpr std::size_t kMessageBytes = 100;

struct RunFigures {
  double nsPerMessage = 0;     // mean over the logging threads, wall-clock time
  double slowestThreadNs = 0;  // the slowest thread's mean
  double cpuNsPerMessage = 0;  // mean over the logging threads, their processor time
  std::vector<double> snapshotUs;
};

double percentile(std::vector<double> values, int percent) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[(values.size() - 1) * percent / 100];
}

double microseconds(Clock::duration span) { return std::chrono::duration<double, std::micro>(span).count(); }

// The calling thread's processor time, which other processes on a shared
// machine do not lengthen.
double threadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

RunFigures runOnce(long perThread) {
  ZrvLogRingBuffer buffer;
  bool skip = false;
  // Full from the start, so every snapshot copies 2000 lines.
  for (std::size_t index = 0; index < ZrvLogRingBuffer::capacity; ++index) {
    buffer.messageLogged(std::string(kMessageBytes, 'w'), Ogre::LML_NORMAL, false, "benchmark", skip);
  }

  std::promise<void> go;
  std::shared_future<void> start = go.get_future().share();
  std::atomic<int> loggersLeft{kLoggers};
  std::vector<double> threadNs(kLoggers);
  std::vector<double> threadCpu(kLoggers);
  std::vector<std::thread> loggers;
  for (int thread = 0; thread < kLoggers; ++thread) {
    loggers.emplace_back([&, thread] {
      std::vector<std::string> texts;
      for (int level = 1; level <= 4; ++level) {
        std::string text = "thread " + std::to_string(thread) + " level " + std::to_string(level) + ": ";
        text.resize(kMessageBytes, 'm');
        texts.push_back(text);
      }
      bool skipThis = false;
      start.wait();
      const auto begin = Clock::now();
      const double cpuBegin = threadCpuNs();
      for (long index = 0; index < perThread; ++index) {
        const int level = static_cast<int>(index % 4);
        buffer.messageLogged(texts[level], static_cast<Ogre::LogMessageLevel>(level + 1), false, "benchmark",
                             skipThis);
      }
      threadNs[thread] = microseconds(Clock::now() - begin) * 1000.0 / static_cast<double>(perThread);
      threadCpu[thread] = (threadCpuNs() - cpuBegin) / static_cast<double>(perThread);
      --loggersLeft;
    });
  }

  RunFigures figures;
  std::vector<double>& snapshotUs = figures.snapshotUs;
  std::thread reader([&] {
    start.wait();
    auto next = Clock::now();
    while (loggersLeft > 0) {
      const auto begin = Clock::now();
      const auto lines = buffer.snapshot(0, 0, Ogre::LML_TRIVIAL);
      snapshotUs.push_back(microseconds(Clock::now() - begin));
      if (lines.size() != ZrvLogRingBuffer::capacity) {
        std::fprintf(stderr, "a snapshot held %zu lines\n", lines.size());
        std::exit(1);
      }
      // One a millisecond; a reader that fell behind does not catch up in a burst.
      next = std::max(next + std::chrono::milliseconds(1), Clock::now());
      std::this_thread::sleep_until(next);
    }
  });

  go.set_value();
  for (auto& thread : loggers) thread.join();
  reader.join();

  for (const double ns : threadNs) figures.nsPerMessage += ns / kLoggers;
  for (const double ns : threadCpu) figures.cpuNsPerMessage += ns / kLoggers;
  figures.slowestThreadNs = *std::max_element(threadNs.begin(), threadNs.end());
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const long perThread = argc > 1 ? std::max(1L, std::atol(argv[1])) : 1000000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

  std::printf("%d threads log %ld messages of %zu bytes each; a fifth takes a snapshot of %zu lines every ms\n",
              kLoggers, perThread, kMessageBytes, ZrvLogRingBuffer::capacity);
  std::vector<double> perMessage;
  std::vector<double> allSnapshots;
  for (int run = 0; run < runs; ++run) {
    const RunFigures figures = runOnce(perThread);
    perMessage.push_back(figures.nsPerMessage);
    allSnapshots.insert(allSnapshots.end(), figures.snapshotUs.begin(), figures.snapshotUs.end());
    std::printf("run %d: %.0f ns per message (slowest thread %.0f, processor time %.0f); %zu snapshots, median %.0f µs\n",
                run + 1, figures.nsPerMessage, figures.slowestThreadNs, figures.cpuNsPerMessage,
                figures.snapshotUs.size(), percentile(figures.snapshotUs, 50));
  }
  const double nsPerMessage = percentile(perMessage, 50);
  const double snapshotUs = percentile(allSnapshots, 50);
  std::printf("median run: %.0f ns per message (bar: under 1000)\n", nsPerMessage);
  std::printf("%zu snapshots: median %.0f µs (bar: under 1000), 99th percentile %.0f µs, slowest %.0f µs\n",
              allSnapshots.size(), snapshotUs, percentile(allSnapshots, 99), percentile(allSnapshots, 100));
  return nsPerMessage < 1000.0 && !allSnapshots.empty() && snapshotUs < 1000.0 ? 0 : 2;
}
