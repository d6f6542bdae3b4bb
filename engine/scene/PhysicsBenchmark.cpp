// Times the physics queries of scene objects in a running game on a
// headless engine: isCollidingWith("") of one cube among many colliding
// cubes, none touching, and one frame of ray casts with one ray per object.
// Usage: ZrvPhysicsBenchmark [runs]
#include "engine/core/HeadlessBenchmark.h"
#include "engine/primitives/ZrvCubePrimitive.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace Zorvane3D;
using Benchmark::medianMilliseconds;

// `count` moving cubes on a grid 300 units apart, registered and colliding.
std::vector<std::shared_ptr<ZrvCubePrimitive>> placeCubes(int count) {
  std::vector<std::shared_ptr<ZrvCubePrimitive>> cubes;
  for (int index = 0; index < count; ++index) {
    auto cube = std::make_shared<ZrvCubePrimitive>();
    cube->init();
    cube->addToScene(nullptr);
    const auto column = static_cast<float>(index % 50);
    const auto row = static_cast<float>(index / 50);
    cube->setPosition(Ogre::Vector3(300.0f * column, 0, 300.0f * row));
    cube->setCollision(1);
    cubes.push_back(cube);
  }
  return cubes;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 101;

  Benchmark::HeadlessScene scene("ZrvPhysicsBenchmark");
  scene.startRunning();
  Zorvane3DEngine& engine = scene.getEngine();

  std::printf("median of %d runs\n", runs);
  {
    auto cubes = placeCubes(2000);
    ZrvCubePrimitive& probe = *cubes.front();
    std::printf("%-44s %8.4f ms\n", "isCollidingWith(\"\") among 2000 objects",
                medianMilliseconds(runs, [&] { probe.isCollidingWith(""); }));
    engine.clear();
  }
  {
    auto cubes = placeCubes(1000);
    // Each ray reaches the neighbour in +x, so every ray strikes.
    for (const auto& cube : cubes) cube->addRayCast(0, 0, 0, 300, 0, 0);
    std::printf("%-44s %8.4f ms\n", "ray casts of 1000 objects, one frame",
                medianMilliseconds(runs, [&] {
                  for (const auto& cube : cubes) cube->updateRayCasts();
                }));
    engine.clear();
  }
  return 0;
}
