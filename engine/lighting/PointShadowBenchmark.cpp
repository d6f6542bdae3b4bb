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

#include <OgreSceneNode.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

using namespace Zorvane3D;

namespace {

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
  std::vector<std::shared_ptr<ZrvCube>> objects = makeLitCubeField(engine);

  const Ogre::Vector3 places[] = {{-300, 150, -100}, {300, 150, 100}, {-300, 150, 100}, {300, 150, -100}};
  std::vector<double> results;
  std::vector<std::shared_ptr<ZrvPointLight>> lights;
  for (const int count : {0, 1, 4}) {
    while (static_cast<int>(lights.size()) < count) {
      lights.push_back(shadowedLight(static_cast<int>(lights.size()), places[lights.size()]));
    }
    const bool shadowed = std::all_of(lights.begin(), lights.end(), [](const auto& light) { return light->hasShadows(); });
    results.push_back(Benchmark::medianFrameMs(engine, frames));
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
