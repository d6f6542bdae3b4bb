// Cost of the binary state packet for a state of 200 objects, each with all
// thirteen properties of a scene object and its identity members (the first
// delta of every object): encoding with the identities, as a first send
// does, and without, as later sends do, and decoding each packet into its
// state object. Prints the median of `runs` calls of each, in the thread's
// processor time (which other processes on a shared machine do not
// lengthen); exits with 2 when one misses the bar of 1 ms.
// Usage: ZrvMultiplayerCodecBenchmark [runs]
#include "engine/multiplayer/ZrvMultiplayerCodec.h"
#include "engine/multiplayer/ZrvMultiplayerIdentityCache.h"

#include <nlohmann/json.hpp>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace Zorvane3D;

namespace {

constexpr int kObjects = 200;
constexpr double kBarMs = 1.0;

nlohmann::json fullDelta(int index) {
  const double at = index * 1.25;
  const std::string id = std::to_string(index);
  return {{"x", at},
          {"y", at + 0.5},
          {"z", -at},
          {"orientationX", 0.1},
          {"orientationY", 0.7},
          {"orientationZ", -0.1},
          {"orientationW", 0.7},
          {"linearVelocityX", 1.5},
          {"linearVelocityY", -9.81},
          {"linearVelocityZ", 0.25},
          {"angularVelocityX", 0.0},
          {"angularVelocityY", 0.5},
          {"angularVelocityZ", 0.0},
          {"guid", "3f2b8c4e-1d7a-4e0b-9c61-" + std::string(12 - id.size(), '0') + id},
          {"originalGuid", "9a0e7d12-5b4c-4f8e-8d23-5e6f7a8b9c0d"},
          {"playerGuid", "c4d5e6f7-0819-4a2b-8c3d-4e5f60718293"},
          {"multiPlayerInstance", 1},
          {"effectedByPlayerGuid", ""},
          {"playerName", "Player One"}};
}

double threadMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double medianMs(int runs, const std::function<void()>& call) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const double start = threadMs();
    call();
    times.push_back(threadMs() - start);
  }
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  return times[static_cast<std::size_t>(runs / 2)];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 1000000) : 1001;
  std::vector<nlohmann::json> deltas;
  for (int index = 0; index < kObjects; ++index) deltas.push_back(fullDelta(index));
  std::vector<ZrvMultiplayerCodec::ObjectRecord> first;
  std::vector<ZrvMultiplayerCodec::ObjectRecord> later;
  for (int index = 0; index < kObjects; ++index) {
    first.push_back({static_cast<std::uint16_t>(index), true, deltas[static_cast<std::size_t>(index)]});
    later.push_back({static_cast<std::uint16_t>(index), false, deltas[static_cast<std::size_t>(index)]});
  }
  const std::string sender = "5e6f7081-92a3-4b4c-8d5e-6f708192a3b4";
  std::string firstPacket;
  std::string laterPacket;
  const double encodeFirst =
      medianMs(runs, [&] { firstPacket = ZrvMultiplayerCodec::encodeState(sender, 123456789, first); });
  const double encodeLater =
      medianMs(runs, [&] { laterPacket = ZrvMultiplayerCodec::encodeState(sender, 123456789, later); });

  ZrvMultiplayerIdentityCache cache;
  std::size_t decoded = 0;
  const double decodeFirst = medianMs(runs, [&] {
    decoded = ZrvMultiplayerCodec::decodeState(firstPacket, cache)["objList"].size();
  });
  const bool firstWhole = decoded == kObjects;
  const double decodeLater = medianMs(runs, [&] {
    decoded = ZrvMultiplayerCodec::decodeState(laterPacket, cache)["objList"].size();
  });
  if (!firstWhole || decoded != kObjects) {
    std::fprintf(stderr, "a packet did not decode to its %d objects\n", kObjects);
    return 1;
  }

  std::printf("%d objects, median of %d calls, thread processor time:\n", kObjects, runs);
  std::printf("%-28s %8s %10s\n", "", "bytes", "ms");
  std::printf("%-28s %8zu %10.4f\n", "encode with identities", firstPacket.size(), encodeFirst);
  std::printf("%-28s %8zu %10.4f\n", "encode without identities", laterPacket.size(), encodeLater);
  std::printf("%-28s %8zu %10.4f\n", "decode with identities", firstPacket.size(), decodeFirst);
  std::printf("%-28s %8zu %10.4f\n", "decode without identities", laterPacket.size(), decodeLater);
  const double worst = std::max({encodeFirst, encodeLater, decodeFirst, decodeLater});
  std::printf("bar: under %.1f ms each: %s\n", kBarMs, worst < kBarMs ? "met" : "missed");
  return worst < kBarMs ? 0 : 2;
}
