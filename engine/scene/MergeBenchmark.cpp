// Frame time of a running game with 10,000 cubes in four materials under one
// merge, before and after the merge, and the time the merge takes; then the
// merged frame with the buckets hidden, what the hidden pieces still cost.
// Every cube has a static collider in all runs, as a merged piece keeps its
// own.
// Bar: the merge under 1 s, the merged frame at least 3 times faster.
// Needs an X display (Xvfb will do).
// Usage: ZrvMergeBenchmark [seconds per run] [cubes] [window width]
#include "engine/core/WindowedBenchmark.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/primitives/ZrvCubePrimitive.h"
#include "engine/scene/ZrvMerge.h"

#include <OgreCamera.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace Zorvane3D;

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Median frame time over the frames drawn in about `seconds`: other work on
// a busy machine lengthens single frames, not the median.
double frameMilliseconds(Zorvane3DEngine& engine, double seconds) {
  for (int warm = 0; warm < 3; ++warm) engine.getRoot()->renderOneFrame();
  const auto start = Clock::now();
  std::vector<double> frames;
  do {
    const auto frameStart = Clock::now();
    engine.getRoot()->renderOneFrame();
    frames.push_back(millisecondsSince(frameStart));
  } while (millisecondsSince(start) < seconds * 1000);
  std::sort(frames.begin(), frames.end());
  return frames[frames.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::clamp(std::atof(argv[1]), 0.5, 30.0) : 3.0;
  const int cubes = argc > 2 ? std::clamp(std::atoi(argv[2]), 4, 40000) : 10000;
  const int width = argc > 3 ? std::clamp(std::atoi(argv[3]), 160, 1920) : 320;
  // Small by default, so that software GL fills pixels about as fast as a
  // graphics card would and the cost per draw call shows.
  Benchmark::WindowedEngine window;
  if (!window.open(width, width * 9 / 16)) return 1;
  Zorvane3DEngine& engine = window.get();
  engine.setRunning(true);
  const std::vector<std::string> materials = {
      engine.getMaterialManager()->generateColorMaterial(Ogre::ColourValue::Red, false, false, true, true),
      engine.getMaterialManager()->generateColorMaterial(Ogre::ColourValue::Green, false, false, true, true),
      engine.getMaterialManager()->generateColorMaterial(Ogre::ColourValue(1, 1, 0), false, false, true, true),
      engine.getMaterialManager()->generateColorMaterial(Ogre::ColourValue::White, false, false, true, true),
  };

  auto merge = std::make_shared<ZrvMerge>();
  merge->setName("Batch");
  merge->init();
  merge->addToScene(nullptr);
  // A square of cubes 10 units wide, 20 apart, on the ground.
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cubes))));
  std::vector<std::shared_ptr<ZrvCubePrimitive>> pieces;
  pieces.reserve(cubes);
  for (int index = 0; index < cubes; ++index) {
    auto cube = std::make_shared<ZrvCubePrimitive>(10, 10, 10);
    cube->init();
    cube->addToScene(merge->getNode());
    cube->setTexture(materials[index % materials.size()]);
    cube->setPosition(Ogre::Vector3(20.0f * (index % side - side / 2), 0, 20.0f * (index / side - side / 2)));
    cube->setStatic(1);
    cube->setCollision(1);
    pieces.push_back(cube);
  }
  Ogre::SceneNode* eye = engine.getCamNode();
  eye->setPosition(0, 20.0f * side, 20.0f * side);
  eye->lookAt(Ogre::Vector3::ZERO, Ogre::Node::TS_WORLD);

  const double unmerged = frameMilliseconds(engine, seconds);
  const auto mergeStart = Clock::now();
  merge->mergeChildren();
  const double mergeTime = millisecondsSince(mergeStart);
  const double merged = frameMilliseconds(engine, seconds);
  // What the hidden pieces, their colliders and the frame step still cost
  // once nothing is drawn.
  merge->setVisible(0);
  const double hidden = frameMilliseconds(engine, seconds);

  const bool fastMerge = mergeTime < 1000;
  const bool fasterFrames = merged * 3 <= unmerged;
  std::cout << cubes << " cubes in " << materials.size() << " materials, " << merge->getBuckets().size()
            << " buckets, " << engine.getWindowWidth() << " x " << engine.getWindowHeight() << ", " << seconds
            << " s of frames each, median frame times:\n"
            << "  merge:          " << mergeTime << " ms" << (fastMerge ? " (under 1 s)" : " (1 s or more)") << "\n"
            << "  frame unmerged: " << unmerged << " ms\n"
            << "  frame merged:   " << merged << " ms (" << unmerged / merged << " times faster"
            << (fasterFrames ? ", at least 3)" : ", less than 3)") << "\n"
            << "  frame merged, buckets hidden: " << hidden << " ms\n";

  merge->clear();
  for (const auto& cube : pieces) cube->clear();
  pieces.clear();
  merge.reset();
  engine.setRunning(false);
  return fastMerge && fasterFrames ? 0 : 2;
}
