// Build times of the default terrain (60 segments, 65 vertices a side) and
// of a 513-vertex one, the time of one brush frame on the latter (the
// heights under the default brush and the blend-map rectangle they change),
// and the time a stroke's end takes to keep its heights and layer weights
// (two PNG files written into a private asset folder, the element pointed
// at them). The bar is a brush frame under 4 ms. Needs an X display (Xvfb
// will do).
// Usage: ZrvTerrainBenchmark [runs]
#include "engine/core/HeadlessBenchmark.h"
#include "engine/core/WindowedBenchmark.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/environment/SkyPictures.h"
#include "engine/environment/ZrvTerrain.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <OgreRoot.h>
#include <Terrain/OgreTerrain.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <tuple>

using namespace Zorvane3D;

namespace {

std::shared_ptr<ZrvTerrain> makeTerrain(Zorvane3DEngine& engine, Testing::SkyPictures& pictures, int segments) {
  auto terrain = std::make_shared<ZrvTerrain>();
  terrain->setSegmentsW(segments);
  terrain->setSegmentsH(segments);
  terrain->setHeightMap("hills.png");
  terrain->setTexturePicture("ground.png");
  terrain->setGrassPicture("ground.png");
  terrain->setRockPicture("ground.png");
  // The rebuild the setters asked for runs at the second frame end.
  engine.executeDeferredActions();
  engine.executeDeferredActions();
  return terrain;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 11;
  // The kept strokes go into a private documents folder.
  Testing::TempDir home;
  Testing::ScopedEnv homeEnv("HOME", home.path().string());
  Testing::ScopedEnv dataEnv("XDG_DATA_HOME", (home / "data").string());
  Benchmark::WindowedEngine window;
  if (!window.open(1280, 720)) return 1;
  Zorvane3DEngine& engine = window.get();
  Testing::SkyPictures pictures;
  pictures.writePixels("hills.png", 513, 513, [](unsigned x, unsigned y) {
    const float h = 0.5f + 0.25f * std::sin(x * 0.05f) + 0.25f * std::cos(y * 0.04f);
    return Ogre::ColourValue(h, h, h);
  });
  pictures.write("ground.png", 64, 64, Ogre::ColourValue(0.4f, 0.6f, 0.3f));

  for (int segments : {60, 512}) {
    const double ms = Benchmark::medianMilliseconds(runs, [&] { makeTerrain(engine, pictures, segments)->clear(); });
    std::cout << "build, " << ZrvTerrain::nearestValidTerrainSize(segments) << " vertices a side: " << ms
              << " ms (median of " << runs << ")\n";
  }
  auto terrain = makeTerrain(engine, pictures, 512);
  Ogre::Terrain* built = terrain->getTerrain();
  if (!built) {
    std::cerr << "the terrain did not build\n";
    return 1;
  }
  bool raise = true;
  const double brush = Benchmark::medianMilliseconds(runs * 10, [&] {
    terrain->modifyTerrain(built, Ogre::Vector3(100, 0, -200), 1.0f / 60.0f, raise);
    raise = !raise;
  });
  std::cout << "brush frame, 513 vertices a side, brush " << terrain->getBrushSize() << ": " << brush
            << " ms (median of " << runs * 10 << "; bar: under 4 ms)\n";

  const auto store = ZrvSourceFiles::getInstance();
  store->addSourceFile(R"(<Quillmoor3D><Terrain name="Hills"/></Quillmoor3D>)");
  terrain->setXmlId(store->getMainSourceFile()->first_child().child("Terrain").attribute("id").as_int());
  terrain->setName("Hills");
  for (const auto& [heights, layers, what] : {std::tuple{true, false, "heights"}, {false, true, "layer weights"}}) {
    bool kept = true;
    const double ms = Benchmark::medianMilliseconds(runs, [&] { kept = terrain->saveEdits(heights, layers) && kept; });
    std::cout << "keeping a stroke's " << what << ", 513 vertices a side, blend maps "
              << built->getLayerBlendMapSize() << " a side: " << ms << " ms (median of " << runs << ")"
              << (kept ? "" : " FAILED") << "\n";
  }
  terrain->clear();
  return 0;
}
