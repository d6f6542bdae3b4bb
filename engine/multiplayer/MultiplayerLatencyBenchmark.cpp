// ZrvMultiplayerLatencyBenchmark: two ZrvMultiplayerPeer processes at 60
// frames a second in one room of the relay stand-in; the time from a move at
// one to its drawing at the other, over 200 moves. Exits 1 when the 95th
// percentile is 100 ms or more.
#include "engine/multiplayer/PeerProcess.h"
#include "testing/NodeScript.h"

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

using namespace Zorvane3D::Testing;

int main() {
  NodeScript relay(ZRV_RELAY_STAND_IN);
  if (!relay.error().empty()) {
    std::fprintf(stderr, "ZrvMultiplayerLatencyBenchmark: %s\n", relay.error().c_str());
    return 1;
  }
  const std::string url = "ws://127.0.0.1:" + std::to_string(relay.port());
  const PeerGame game;
  PeerProcess mover(url, "bench", game);
  PeerProcess watcher(url, "bench", game);
  if (mover.ready().empty() || watcher.ready().empty()) {
    std::fprintf(stderr, "ZrvMultiplayerLatencyBenchmark: the peers did not join\n");
    return 1;
  }
  std::this_thread::sleep_for(500ms);

  constexpr int kMoves = 200;
  std::vector<double> latencies;
  int lost = 0;
  for (int move = 0; move < kMoves; ++move) {
    // Far jumps are drawn at once, so the first drawing is the new place.
    const double x = (move % 2 == 0 ? 5.0 : -5.0) + move * 0.01;
    const auto start = std::chrono::steady_clock::now();
    mover.send("move c1 " + std::to_string(x) + " 0 0");
    if (!watcher.waitFor(poseNear("c1", x, 0, 0), 2s)) {
      ++lost;
      continue;
    }
    latencies.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    // Moves land at any point of the sender's 50 ms state period.
    std::this_thread::sleep_for(std::chrono::milliseconds(37 + move % 29));
  }
  if (latencies.empty()) {
    std::fprintf(stderr, "ZrvMultiplayerLatencyBenchmark: no move arrived\n");
    return 1;
  }
  std::sort(latencies.begin(), latencies.end());
  const auto at = [&](double fraction) {
    return latencies[std::min(latencies.size() - 1, static_cast<std::size_t>(fraction * latencies.size()))];
  };
  std::printf(
      "move to drawing at the other player: median %.1f ms, 95th percentile %.1f ms, max %.1f ms "
      "(%zu moves, %d lost)\n",
      at(0.5), at(0.95), latencies.back(), latencies.size(), lost);
  return at(0.95) < 100.0 && lost == 0 ? 0 : 1;
}
