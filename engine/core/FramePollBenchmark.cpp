// Frame rate of the engine's frame loop on an empty scene, without and with
// one idle transfer open: a request to a loopback stand-in server that
// accepts it and never answers. The rate without is measured before and
// after the transfer, and the two averaged. The frame step must not wait on the network
// while it draws, so both rates should be within 10% of each other.
// Needs an X display (Xvfb will do).
// Usage: ZrvFramePollBenchmark [seconds per run]
#include "engine/core/WindowedBenchmark.h"
#include "testing/StubHttpServer.h"
#include "utils/net/MyHttpClient.h"

#include <OgreRoot.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

double framesPerSecond(Zorvane3DEngine& engine, double seconds) {
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::duration<double>(seconds);
  int frames = 0;
  while (std::chrono::steady_clock::now() < end) {
    engine.getRoot()->renderOneFrame();
    ++frames;
  }
  return frames / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  // The idle transfer's own time-out (10 s) ends the second run's wait.
  const double seconds = argc > 1 ? std::clamp(std::atof(argv[1]), 0.5, 8.0) : 3.0;
  // Small, so software GL draws frames about as fast as a graphics card would.
  Benchmark::WindowedEngine window;
  if (!window.open(640, 360)) return 1;
  Zorvane3DEngine& engine = window.get();
  if (!engine.getHttpClient()) {
    std::cerr << "the engine has no HTTP client\n";
    return 1;
  }
  auto server = std::make_unique<StubHttpServer>();
  server->reply("GET", "/never", StubReply::hang());
  framesPerSecond(engine, 0.5);  // shaders compiled, caches warm
  const double before = framesPerSecond(engine, seconds);

  bool answered = false;
  engine.getHttpClient()->httpGet((server->baseUrl() + "/never").c_str(),
                                  [&answered](std::shared_ptr<HttpRequestData>) { answered = true; }, false);
  // The frame step sends it.
  const auto sendBy = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (server->requestCount() == 0 && std::chrono::steady_clock::now() < sendBy) engine.getRoot()->renderOneFrame();
  const double waiting = framesPerSecond(engine, seconds);
  const bool open = engine.getHttpClient()->hasActiveRequests() && !answered;

  // The stand-in closes the connection as it stops, which ends the transfer;
  // a run after it evens out a machine whose load drifts.
  server.reset();
  const auto endBy = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (engine.getHttpClient()->hasActiveRequests() && std::chrono::steady_clock::now() < endBy) {
    engine.getRoot()->renderOneFrame();
  }
  const double after = framesPerSecond(engine, seconds);
  const double idle = (before + after) / 2;

  std::cout << "frames per second on an empty scene, " << engine.getWindowWidth() << " x "
            << engine.getWindowHeight() << ", " << seconds << " s each:\n"
            << "  no transfer open:       " << idle << " (" << before << " before, " << after << " after)\n"
            << "  one idle transfer open: " << waiting << (open ? "" : " (the transfer ended early)") << "\n"
            << "  ratio: " << waiting / idle << (waiting >= 0.9 * idle ? " (within 10%)" : " (more than 10% slower)")
            << "\n";
  return 0;
}
