// Times the engine's clear() of a scene of registered objects, each in the
// scene graph and in every index (name, entity name, document id, level).
// Usage: ZrvRegistryBenchmark [objects] [runs]
#include "engine/core/Zorvane3DEngine.h"
#include "engine/scene/ZrvBase3D.h"

#include <OgreLogManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <vector>

namespace {

class BenchmarkEngine : public Zorvane3D::Zorvane3DEngine {
 public:
  BenchmarkEngine() : Zorvane3DEngine("ZrvRegistryBenchmark") {}
  // Points the inherited scene fields at a scene manager the caller made, before physics is set up
  // and before objects are built.
  void useScene(Ogre::SceneManager* manager) {
    sceneManager = manager;
    rootSceneNode = manager->getRootSceneNode();
    setupPhysics();
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Text that is no number reads as 0 and is raised to 1, which keeps the division per object and
  // the median's index valid.
  const int objects = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

  Ogre::LogManager logs;
  logs.createLog("benchmark", true, false, true);
  Ogre::Root root("", "", "");
  // Declared after the root, so it is destroyed first, while the scene manager still exists.
  BenchmarkEngine engine;
  engine.useScene(root.createSceneManager());

  std::vector<double> seconds;
  for (int run = 0; run < runs; ++run) {
    for (int index = 0; index < objects; ++index) {
      // Names and levels repeat while document ids are unique: of objects 0 to 5, 0 and 3 are
      // spheres, and 0, 2 and 4 are on level "two".
      auto object = std::make_shared<Zorvane3D::ZrvBase3D>(index % 3 ? "cube" : "sphere");
      object->setLevel(index % 2 ? "one" : "two");
      object->init();
      object->setXmlId(index);
      object->addToScene(nullptr);
    }
    // Building is left out of the time, and this loop's own references to the objects are already
    // gone.
    const auto start = std::chrono::steady_clock::now();
    engine.clear();
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  // With an even number of runs this is the upper middle value: the third smallest of four.
  const double median = seconds[seconds.size() / 2];
  std::cout << "clear() of " << objects << " registered objects, median of " << runs << ": " << median * 1000.0
            << " ms (" << median * 1e6 / objects << " µs per object)\n";
  return 0;
}
