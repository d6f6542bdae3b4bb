#pragma once

#include "engine/core/SizedEngine.h"
#include "engine/core/WindowedEngineFixture.h"

#include <OgreRoot.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <iostream>
#include <memory>
#include <vector>

namespace Zorvane3D::Benchmark {

// The whole engine in a window of the given size under an X display (Xvfb
// will do), with its settings and caches in a home of its own, closed as a
// host closes it.
class WindowedEngine {
 public:
  // False, with the reason on standard error, when there is no display or
  // the window does not open.
  bool open(int width, int height) {
    try {
      Testing::GlTestWindow::requireDisplay();
    } catch (const std::exception& error) {
      std::cerr << error.what() << "\n";
      return false;
    }
    engine = std::make_unique<Testing::SizedEngine>(width, height);
    engine->initApp();
    if (engine->getWindow()) return true;
    std::cerr << "the engine did not open its window\n";
    return false;
  }
  ~WindowedEngine() {
    if (!engine) return;
    engine->onClose();
    engine->closeApp();
  }
  Zorvane3DEngine& get() { return *engine; }

 private:
  Testing::TempDir home;
  Testing::ScopedEnv homeEnv{"HOME", home.path().string()};
  Testing::ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  Testing::TestLogManager log;
  std::unique_ptr<Testing::SizedEngine> engine;
};

// The median time of one frame, in milliseconds, after a few frames that
// build the shaders.
inline double medianFrameMs(Zorvane3DEngine& engine, int frames) {
  for (int i = 0; i < 5; ++i) engine.getRoot()->renderOneFrame();
  std::vector<double> times;
  for (int i = 0; i < frames; ++i) {
    const auto start = std::chrono::steady_clock::now();
    engine.getRoot()->renderOneFrame();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace Zorvane3D::Benchmark
