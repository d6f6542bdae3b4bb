// Frame time of a scene of 200 lit cubes on a floor with 0, 1 and 4 point
// lights with cube-map shadows of 512 texels, in a 1280 x 720 window. Each
// shadowed light renders the scene six more times, into its cube's faces;
// the bar is a frame with one shadowed light costing at most 8 times one
// without. Needs an X display (Xvfb will do).
// Usage: ZrvPointShadowBenchmark [frames per run]
#include "engine/core/WindowedBenchmark.h"
#include "engine/lighting/LitBox.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/lighting/ZrvPointLight.h"
#include "engine/primitives/ZrvCube.h"

#include <OgreRoot.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

using namespace Zorvane3D;

namespace {

// The median time of one frame, in milliseconds, after a few frames that
// build the shaders.
double medianFrameMs(Zorvane3DEngine& engine, int frames) {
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

std::shared_ptr<ZrvPointLight> shadowedLight(int index, const Ogre::Vector3& at) {
  auto light = std::make_shared<ZrvPointLight>();
  light->setName("lamp" + std::to_string(index));
  light->setX(at.x);
  light->setY(at.y);
  light->setZ(at.z);
  light->setRadius(400);
  light->setFallOff(700);
  light->setEffectAllMaterials(1);
  light->setCastShadows(1);
  light->setGizmoEnabled(0);
  light->addToScene(nullptr);
  return light;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;
  Benchmark::WindowedEngine window;
  if (!window.open(1280, 720)) return 1;
  Zorvane3DEngine& engine = window.get();
  MaterialManager& materials = *engine.getMaterialManager();
  std::vector<std::shared_ptr<ZrvCube>> objects;
  objects.push_back(makeLitBox(materials, {0, -1, 0}, {1400, 2, 800}, Ogre::ColourValue(0.2f, 0.2f, 0.2f)));
  for (int index = 0; objects.size() < 200; ++index) {
    const float x = -570.0f + 60.0f * static_cast<float>(index % 20);
    const float z = -270.0f + 60.0f * static_cast<float>(index / 20);
    objects.push_back(makeLitBox(materials, {x, 15, z}, {30, 30, 30}, Ogre::ColourValue(0.1f * (index % 10), 0.3f, 0.5f)));
  }
  engine.getCamNode()->setPosition(0, 600, 900);
  engine.getCamNode()->lookAt(Ogre::Vector3::ZERO, Ogre::Node::TS_WORLD);

  const Ogre::Vector3 places[] = {{-300, 150, -100}, {300, 150, 100}, {-300, 150, 100}, {300, 150, -100}};
  std::vector<double> results;
  std::vector<std::shared_ptr<ZrvPointLight>> lights;
  for (const int count : {0, 1, 4}) {
    while (static_cast<int>(lights.size()) < count) {
      lights.push_back(shadowedLight(static_cast<int>(lights.size()), places[lights.size()]));
    }
    const bool shadowed = std::all_of(lights.begin(), lights.end(), [](const auto& light) { return light->hasShadows(); });
    results.push_back(medianFrameMs(engine, frames));
    std::cout << count << " shadowed point lights: " << results.back() << " ms a frame (median of " << frames
              << ")" << (shadowed ? "" : " (a light has no shadows)") << "\n";
  }
  const double ratio = results[1] / results[0];
  std::cout << "one shadowed light against none: " << ratio << (ratio <= 8.0 ? " (within the bar of 8)" : " (over the bar of 8)")
            << "\n";
  lights.clear();
  for (const auto& object : objects) object->clear();
  objects.clear();
  return ratio <= 8.0 ? 0 : 2;
}
