// Frame time of a scene of 200 lit cubes on a floor, in a 1280 x 720 window,
// without water, with a water reflecting its plain colour, and with one and
// two waters reflecting the live scene (each renders the scene once more,
// into a texture capped at 1080 on its longer side, or uncapped); then the
// cost of one scroll step. The bar is a frame with one live water costing at
// most 3 times one without water. Needs an X display (Xvfb will do).
// Usage: ZrvWaterBenchmark [frames per run]
#include "engine/core/WindowedBenchmark.h"
#include "engine/environment/ZrvWater.h"
#include "engine/lighting/LitBox.h"

#include <OgreTexture.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace Zorvane3D;

namespace {

std::shared_ptr<ZrvWater> water(float y, bool live, const std::string& resolution) {
  auto surface = std::make_shared<ZrvWater>(3000, 3000, 10, 10);
  surface->init();
  surface->setY(y);
  surface->setReflectionResolution(resolution);
  surface->setTrueReflections(live ? 1 : 0);
  surface->setAutoMoveWater(1);
  surface->addToScene(nullptr);
  return surface;
}

// Microseconds of one scroll step, the median of `runs` batches of 1,000.
double scrollStepMicros(ZrvWater& surface, int runs) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    for (int step = 0; step < 1000; ++step) surface.updateWaterAnimation(1.0f);
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
                    1000.0);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;
  Benchmark::WindowedEngine window;
  if (!window.open(1280, 720)) return 1;
  Zorvane3DEngine& engine = window.get();
  std::vector<std::shared_ptr<ZrvCube>> objects = makeLitCubeField(engine);

  struct Run {
    const char* what;
    int waters;
    bool live;
    const char* resolution;
  };
  const Run runs[] = {{"no water", 0, false, "1080"},
                      {"one water, plain colour", 1, false, "1080"},
                      {"one live water, capped at 1080", 1, true, "1080"},
                      {"one live water, uncapped", 1, true, "0"},
                      {"two live waters, capped at 1080", 2, true, "1080"}};
  double none = 0;
  double live = 0;
  for (const Run& run : runs) {
    std::vector<std::shared_ptr<ZrvWater>> waters;
    for (int index = 0; index < run.waters; ++index) waters.push_back(water(5.0f + index, run.live, run.resolution));
    const double ms = Benchmark::medianFrameMs(engine, frames);
    if (run.waters == 0) none = ms;
    if (run.live && run.waters == 1 && std::string(run.resolution) == "1080") live = ms;
    std::cout << run.what << ": " << ms << " ms a frame (median of " << frames << ")";
    if (!waters.empty() && waters.front()->getReflectionTexture()) {
      std::cout << ", reflection " << waters.front()->getReflectionTexture()->getWidth() << " x "
                << waters.front()->getReflectionTexture()->getHeight();
    }
    std::cout << "\n";
    if (run.waters == 1 && !run.live) {
      std::cout << "one scroll step: " << scrollStepMicros(*waters.front(), 21) << " us (median of 21 x 1000)\n";
    }
    for (const auto& surface : waters) surface->clear();
  }
  const double ratio = live / none;
  std::cout << "one live water against none: " << ratio << (ratio <= 3.0 ? " (within the bar of 3)" : " (over the bar of 3)")
            << "\n";
  for (const auto& object : objects) object->clear();
  objects.clear();
  return ratio <= 3.0 ? 0 : 2;
}
