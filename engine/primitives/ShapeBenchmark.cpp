// Times the rebuild of each procedural shape (geometry, mesh and entity) as
// a size setter makes it, on a headless engine with software buffers.
// Usage: ZrvShapeBenchmark [runs]
#include "engine/core/Zorvane3DEngine.h"
#include "engine/primitives/ZrvConePrimitive.h"
#include "engine/primitives/ZrvCubePrimitive.h"
#include "engine/primitives/ZrvKnotPrimitive.h"
#include "engine/primitives/ZrvPlanePrimitive.h"
#include "engine/primitives/ZrvSpherePrimitive.h"
#include "engine/primitives/ZrvTorusPrimitive.h"

#include <OgreDefaultHardwareBufferManager.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace Zorvane3D;

class BenchmarkEngine : public Zorvane3DEngine {
 public:
  BenchmarkEngine() : Zorvane3DEngine("ZrvShapeBenchmark") {}
  void useScene(Ogre::SceneManager* manager) {
    sceneManager = manager;
    rootSceneNode = manager->getRootSceneNode();
  }
};

// Median milliseconds of `runs` calls of `rebuild`.
double medianMilliseconds(int runs, const std::function<void()>& rebuild) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    rebuild();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Rebuilds the shape `runs` times through a size setter, prints the median
// and clears the shape.
template <class Shape>
void report(const char* name, int runs, const std::shared_ptr<Shape>& shape,
            const std::function<void(Shape&)>& setSize) {
  std::printf("%-32s %8.3f ms\n", name, medianMilliseconds(runs, [&] { setSize(*shape); }));
  shape->clear();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 101;

  Ogre::LogManager logs;
  logs.createLog("benchmark", true, false, true);
  // Outlives the root, whose scene manager releases buffers last.
  Ogre::DefaultHardwareBufferManager buffers;
  Ogre::Root root("", "", "");
  Ogre::MaterialManager::getSingleton().initialise();
  Ogre::MaterialManager::getSingleton().create("defaultMaterial", Ogre::RGN_DEFAULT);
  BenchmarkEngine engine;
  engine.useScene(root.createSceneManager());

  std::printf("median rebuild (mesh and entity) of %d runs\n", runs);
  report<ZrvCubePrimitive>("cube", runs, std::make_shared<ZrvCubePrimitive>(), [](auto& s) { s.setWidth(100); });
  report<ZrvCylinderPrimitive>("cylinder", runs, std::make_shared<ZrvCylinderPrimitive>(),
                               [](auto& s) { s.setHeight(100); });
  report<ZrvConePrimitive>("cone", runs, std::make_shared<ZrvConePrimitive>(), [](auto& s) { s.setHeight(100); });
  report<ZrvSpherePrimitive>("sphere", runs, std::make_shared<ZrvSpherePrimitive>(), [](auto& s) { s.setRadius(50); });
  report<ZrvPlanePrimitive>("plane", runs, std::make_shared<ZrvPlanePrimitive>(), [](auto& s) { s.setWidth(100); });
  report<ZrvTorusPrimitive>("torus", runs, std::make_shared<ZrvTorusPrimitive>(), [](auto& s) { s.setRadius(100); });
  report<ZrvKnotPrimitive>("knot", runs, std::make_shared<ZrvKnotPrimitive>(), [](auto& s) { s.setRadius(100); });
  report<ZrvCubePrimitive>("cube, 100 x 100 x 100 segments", std::max(1, runs / 5),
                           std::make_shared<ZrvCubePrimitive>(100, 100, 100, 100, 100, 100),
                           [](auto& s) { s.setWidth(100); });
  return 0;
}
