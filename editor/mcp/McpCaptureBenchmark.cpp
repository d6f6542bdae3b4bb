// What an agent's pictures cost: 100 default screenshots and one 24-frame
// burst at 480 x 300, through the server's tool path, on a 1280 x 720
// window under an X display (Xvfb will do).
#include "editor/mcp/ZrvMcpServer.h"

#include "engine/core/WindowedBenchmark.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <future>

using namespace Zorvane3D;
using nlohmann::json;

namespace {

// Base64 carries three bytes in four characters.
double kilobytesOf(const json& item) { return item.value("data", "").size() * 0.75 / 1024.0; }

}  // namespace

int main() {
  std::setlocale(LC_NUMERIC, "C");
  Benchmark::WindowedEngine window;
  if (!window.open(1280, 720)) return 1;
  Zorvane3DEngine& engine = window.get();
  for (int i = 0; i < 5; ++i) engine.getRoot()->renderOneFrame();
  ZrvMcpServer server(nullptr, nullptr);
  server.sleepFor = [](std::chrono::nanoseconds) {};

  constexpr int kShots = 100;
  double shotKb = 0.0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kShots; ++i) {
    const json result = server.tools.call("get_screenshot", json::object());
    if (result.value("isError", false)) {
      std::fprintf(stderr, "screenshot failed: %s\n", result.dump().c_str());
      return 1;
    }
    shotKb += kilobytesOf(result["content"][0]);
    engine.getRoot()->renderOneFrame();
  }
  const double shotMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kShots;

  // The burst on the server thread, its frames as main-thread jobs.
  const auto burstStart = std::chrono::steady_clock::now();
  std::future<json> burst = std::async(std::launch::async, [&] {
    return server.executeTool("get_screenshot_burst", {{"frames", 24}});
  });
  while (burst.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
    server.dispatcher.pump();
    engine.getRoot()->renderOneFrame();
  }
  const json frames = burst.get();
  const double burstMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - burstStart).count();
  if (frames.value("isError", false) || frames["content"].size() != 24) {
    std::fprintf(stderr, "burst failed: %s\n", frames.dump().substr(0, 300).c_str());
    return 1;
  }
  double burstKb = 0.0;
  for (const json& item : frames["content"]) burstKb += kilobytesOf(item);

  std::printf("get_screenshot, 1280x720 window, default limits: %.2f ms per capture (frame included), "
              "%.1f KB per image\n",
              shotMs, shotKb / kShots);
  std::printf("get_screenshot_burst, 24 frames at 480x300 without pauses: %.1f ms in all, %.2f ms per frame, "
              "%.1f KB per image\n",
              burstMs, burstMs / 24, burstKb / 24);
  return 0;
}
