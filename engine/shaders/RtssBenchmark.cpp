// Frame time at 1280 x 720 of 100 lit cubes with no run-time shader
// extension, with every material faded, and with two material shader
// layers on every material; and the heap allocations of a frame in each, so
// that what the per-draw updates of the fade and the layers allocate shows
// as the difference. The bar: no allocation per draw (exit 2 otherwise).
// Needs an X display (Xvfb will do).
// Usage: ZrvRtssBenchmark [frames per run]
#include "engine/core/WindowedBenchmark.h"
#include "engine/lighting/LitBox.h"
#include "engine/shaders/ZrvShader.h"
#include "engine/shaders/ZrvShaderManager.h"

#include <OgreEntity.h>
#include <OgreSubEntity.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<long> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

using namespace Zorvane3D;

namespace {

constexpr int kObjects = 100;

struct Figures {
  double frameMs;
  double allocationsPerFrame;
};

Figures measure(Zorvane3DEngine& engine, int frames) {
  const double frameMs = Benchmark::medianFrameMs(engine, frames);
  const long before = allocations.load();
  for (int i = 0; i < frames; ++i) engine.getRoot()->renderOneFrame();
  return {frameMs, static_cast<double>(allocations.load() - before) / frames};
}

std::unique_ptr<ZrvShader> layerShader(const std::string& name, const std::string& body) {
  auto shader = std::make_unique<ZrvShader>();
  shader->setName(name);
  shader->addParam("k", "float", "0.9");
  shader->beginPixel();
  shader->addStatement(body);
  shader->init();
  shader->setBlendMode("Alpha");
  return shader;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;
  Benchmark::WindowedEngine window;
  if (!window.open(1280, 720)) return 1;
  Zorvane3DEngine& engine = window.get();
  MaterialManager& materials = *engine.getMaterialManager();
  std::vector<std::shared_ptr<ZrvCube>> objects;
  std::vector<std::string> names;
  for (int index = 0; index < kObjects; ++index) {
    const float x = -450.0f + 100.0f * static_cast<float>(index % 10);
    const float z = -450.0f + 100.0f * static_cast<float>(index / 10);
    objects.push_back(makeLitBox(materials, {x, 15, z}, {40, 40, 40},
                                 Ogre::ColourValue(0.01f * index, 0.3f, 0.5f)));
    names.push_back(objects.back()->getEntity()->getSubEntity(0)->getMaterialName());
  }
  engine.getCamNode()->setPosition(0, 900, 900);
  engine.getCamNode()->lookAt(Ogre::Vector3::ZERO, Ogre::Node::TS_WORLD);

  const Figures plain = measure(engine, frames);
  for (const std::string& name : names) materials.setMaterialAlpha(name, 0.5f);
  const Figures faded = measure(engine, frames);
  for (const std::string& name : names) materials.setMaterialAlpha(name, 1.0f);
  const auto dim = layerShader("BenchDim", "outColor.rgb *= k;");
  const auto tint = layerShader("BenchTint", "outColor.r *= k;");
  for (const std::string& name : names) ZrvShaderManager::getInstance()->setMaterialShaders(name, "BenchDim,BenchTint");
  const Figures layered = measure(engine, frames);

  const auto report = [&](const char* what, const Figures& figures) {
    std::cout << what << ": " << figures.frameMs << " ms a frame (median of " << frames << "), "
              << figures.allocationsPerFrame << " allocations a frame\n";
  };
  report("100 cubes, no extension", plain);
  report("100 cubes, faded", faded);
  report("100 cubes, two layers each", layered);
  const double fadePerDraw = (faded.allocationsPerFrame - plain.allocationsPerFrame) / kObjects;
  const double layersPerDraw = (layered.allocationsPerFrame - plain.allocationsPerFrame) / kObjects;
  std::cout << "allocations per draw: fade " << fadePerDraw << ", layers " << layersPerDraw << "\n";
  ZrvShaderManager::getInstance()->clear();
  for (const auto& object : objects) object->clear();
  // One allocation on a draw would add 100 a frame; less than one a frame
  // more comes from elsewhere (timers, logs).
  constexpr double kOneAFrame = 1.0 / kObjects;
  return fadePerDraw < kOneAFrame && layersPerDraw < kOneAFrame ? 0 : 2;
}
