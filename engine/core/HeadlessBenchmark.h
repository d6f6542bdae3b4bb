#pragma once

#include "engine/core/Zorvane3DEngine.h"

#include <OgreDefaultHardwareBufferManager.h>
#include <OgreFrameListener.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Zorvane3D::Benchmark {

// What a benchmark of scene objects needs without a window: OGRE's log,
// software buffers, a root with the engine's default material, and an
// engine on a scene manager of that root.
class HeadlessScene {
 public:
  explicit HeadlessScene(const std::string& programName) : engine(programName) {
    logs.createLog("benchmark", true, false, true);
    Ogre::MaterialManager::getSingleton().initialise();
    Ogre::MaterialManager::getSingleton().create("defaultMaterial", Ogre::RGN_DEFAULT);
    engine.useScene(root.createSceneManager());
  }
  // Physics set up, and the game reported running, so that objects build
  // bodies.
  void startRunning() { engine.startRunning(); }
  Zorvane3DEngine& getEngine() { return engine; }
  // One whole frame through the engine's frame step, on a clock that moves
  // only here, by exactly `micros`.
  void frame(std::int64_t micros) { engine.frame(micros); }

 private:
  class Engine : public Zorvane3DEngine {
   public:
    explicit Engine(const std::string& programName) : Zorvane3DEngine(programName) {}
    void useScene(Ogre::SceneManager* manager) {
      sceneManager = manager;
      rootSceneNode = manager->getRootSceneNode();
    }
    void startRunning() {
      setupPhysics();
      running = true;
    }
    void frame(std::int64_t micros) {
      clock += std::chrono::microseconds(micros);
      Ogre::FrameEvent event{};
      event.timeSinceLastFrame = static_cast<float>(micros) / 1e6f;
      frameRenderingQueued(event);
    }

   protected:
    std::chrono::steady_clock::time_point steadyNow() const override { return clock; }

   private:
    std::chrono::steady_clock::time_point clock{};
  };

  Ogre::LogManager logs;
  // Outlives the root, whose scene manager releases buffers last.
  Ogre::DefaultHardwareBufferManager buffers;
  Ogre::Root root{"", "", ""};
  Engine engine;
};

// Median milliseconds of `runs` calls of `work`.
inline double medianMilliseconds(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace Zorvane3D::Benchmark
