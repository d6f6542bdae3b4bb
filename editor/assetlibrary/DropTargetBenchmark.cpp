// The drop-target tracking of a texture dragged from the asset library over
// a scene of 5,000 cubes: each frame the object under the moving mouse is
// found (a ray query confirmed on triangles, then the hit entity's object
// through the registry's entity-name index) and highlighted. Prints the
// mean and median µs a frame of that tracking, how many frames had a
// target, and, for comparison, what finding the hit's object by scanning
// the object list costs. Needs an X display (Xvfb will do).
// Usage: ZrvDropTargetBenchmark [frames] [objects]
#include "editor/assetlibrary/AssetLibraryPanel.h"
#include "engine/core/WindowedBenchmark.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/scene/ZrvBase3D.h"

#include <OgreRoot.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

using namespace Zorvane3D;

namespace {

// `count` cubes in rows of 100, spread across the view.
std::string cubeGrid(int count) {
  std::string xml = "<Quillmoor3D><DirectionalLight name=\"sun\"/>";
  for (int i = 0; i < count; ++i) {
    const int column = i % 100;
    const int row = i / 100;
    xml += "<Cube name=\"c" + std::to_string(i) + "\" x=\"" + std::to_string((column - 50) * 24) + "\" y=\"" +
           std::to_string(row * 24) + "\" z=\"" + std::to_string(-400 - row * 10) +
           "\" width=\"20\" height=\"20\" depth=\"20\"/>";
  }
  return xml + "</Quillmoor3D>";
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

double mean(const std::vector<double>& values) {
  double sum = 0.0;
  for (const double value : values) sum += value;
  return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int frameCount = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
  const int objectCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5000;
  Benchmark::WindowedEngine window;
  if (!window.open(1280, 720)) return 1;
  Zorvane3DEngine& engine = window.get();
  const std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
  if (!store->addSourceFile(cubeGrid(objectCount))) {
    std::cerr << "the document did not load\n";
    return 1;
  }
  engine.updateScript(false, nullptr, false);
  const auto loaded = [&] {
    return engine.scriptLoadsInFlight == 0 && engine.getObjectList().size() >= static_cast<std::size_t>(objectCount);
  };
  for (int i = 0; i < 3000 && !loaded(); ++i) {
    engine.getRoot()->renderOneFrame();
  }
  for (int i = 0; i < 10; ++i) engine.getRoot()->renderOneFrame();
  const std::size_t objects = engine.getObjectList().size();

  auto panel = std::make_shared<AssetLibraryPanel>("assetLibraryPanel");
  panel->init();
  std::vector<double> tracking;
  std::vector<double> scanning;
  int framesWithTarget = 0;
  for (int frame = 0; frame < frameCount; ++frame) {
    // Picking answers hold for one frame: each measured frame starts anew.
    engine.getRoot()->renderOneFrame();
    const ImVec2 mouse(static_cast<float>(40 + (frame * 37) % 1200), static_cast<float>(60 + (frame * 23) % 600));
    auto start = std::chrono::steady_clock::now();
    panel->updateTextureDropTarget(mouse);
    tracking.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    if (panel->dropTargetId == -1) continue;
    ++framesWithTarget;
    const std::string wanted = panel->dropTargetObject()->getEntityName();
    start = std::chrono::steady_clock::now();
    const ZrvBase3D* found = nullptr;
    for (const auto& object : engine.getObjectList()) {
      if (object && object->getEntityName() == wanted) {
        found = object.get();
        break;
      }
    }
    scanning.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    if (!found) std::cerr << "the scan missed " << wanted << "\n";
  }
  panel->clearTextureDropTarget();
  // The engine's screen-point query alone, over the same path.
  std::vector<double> querying;
  for (int frame = 0; frame < frameCount; ++frame) {
    engine.getRoot()->renderOneFrame();
    const auto start = std::chrono::steady_clock::now();
    engine.getEntitiesUnderScreenPoint(40 + (frame * 37) % 1200, 60 + (frame * 23) % 600, SceneObject, true, 0, true);
    querying.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::cout << "drop-target tracking among " << objects << " objects, " << frameCount << " frames: mean "
            << mean(tracking) << " us, median " << median(tracking) << " us a frame; " << framesWithTarget
            << " frames over a cube; finding the hit's object by scanning the object list instead: mean "
            << mean(scanning) << " us, median " << median(scanning) << " us; the engine's screen-point query alone: mean "
            << mean(querying) << " us, median " << median(querying) << " us\n";
  panel.reset();
  store->clear();
  return 0;
}
