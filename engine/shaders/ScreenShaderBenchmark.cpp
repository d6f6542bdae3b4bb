// Frame time of a scene of 200 lit cubes on a floor, in a 1280 x 720 window
// of a running game, with no screen shader, with one whose body is empty
// (a copy of the picture and a full-screen quad) and with one that reads the
// depth picture (the scene drawn once more in the depth scheme). The bar:
// the empty one at most twice the plain frame, the depth one at most three
// times. Needs an X display (Xvfb will do).
// Usage: ZrvScreenShaderBenchmark [frames per run]
#include "engine/core/WindowedBenchmark.h"
#include "engine/lighting/LitBox.h"
#include "engine/shaders/ZrvShader.h"
#include "engine/shaders/ZrvShaderManager.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace Zorvane3D;

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;
  Benchmark::WindowedEngine window;
  if (!window.open(1280, 720)) return 1;
  Zorvane3DEngine& engine = window.get();
  std::vector<std::shared_ptr<ZrvCube>> objects = makeLitCubeField(engine);
  engine.setRunning(true);

  struct Run {
    const char* what;
    const char* body;
    double bar;
  };
  const Run runs[] = {{"no screen shader", nullptr, 0.0},
                      {"an empty screen shader", "", 2.0},
                      {"a depth screen shader", "outColor.rgb *= zrvSampleDepth(uv);", 3.0}};
  double plain = 0;
  bool within = true;
  for (const Run& run : runs) {
    std::unique_ptr<ZrvShader> shader;
    if (run.body) {
      shader = std::make_unique<ZrvShader>();
      shader->setName("Bench");
      shader->setTarget("Screen");
      shader->beginPixel();
      if (*run.body) shader->addStatement(run.body);
      shader->init();
    }
    const double ms = Benchmark::medianFrameMs(engine, frames);
    std::cout << run.what << ": " << ms << " ms a frame (median of " << frames << ")";
    if (!run.body) {
      plain = ms;
    } else {
      const double ratio = ms / plain;
      const bool ok = ratio <= run.bar;
      within = within && ok;
      std::cout << ", " << ratio << " times the plain frame" << (ok ? " (within the bar of " : " (over the bar of ")
                << run.bar << ")";
    }
    std::cout << "\n";
    ZrvShaderManager::getInstance()->clear();
  }
  engine.setRunning(false);
  for (const auto& object : objects) object->clear();
  objects.clear();
  return within ? 0 : 2;
}
