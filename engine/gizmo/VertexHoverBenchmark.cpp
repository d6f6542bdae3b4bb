// Time of one pointer move over a sphere of 100,000 vertices with the gizmo
// in vertex mode: the whole delivery of the move to the engine's listeners,
// of which the hover (every vertex projected to find the nearest, then its
// group) is the large part. The bar is 4 ms per move. The first move, which
// reads the vertices out of the mesh, is reported apart.
// Needs an X display (Xvfb will do).
// Usage: ZrvVertexHoverBenchmark [moves]
#include "engine/core/SuiteEngineWindow.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "engine/primitives/ZrvPrimitive3DBase.h"

#include <OgreMath.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

constexpr int kAround = 400;
constexpr int kRings = 250;

// A UV sphere of kAround × kRings vertices (100,000), radius 100.
class DenseSphere : public ZrvPrimitive3DBase {
 public:
  DenseSphere() : ZrvPrimitive3DBase("sphere") { build(); }

 private:
  void build() {
    const float radius = 100.0f;
    if (!beginMesh(static_cast<std::size_t>(kAround) * kRings, static_cast<std::size_t>(6) * (kAround - 1) * (kRings - 1))) {
      return;
    }
    for (int j = 0; j < kRings; ++j) {
      const float polar = static_cast<float>(j) * Ogre::Math::PI / static_cast<float>(kRings - 1);
      for (int i = 0; i < kAround; ++i) {
        const float angle = static_cast<float>(i) * Ogre::Math::TWO_PI / static_cast<float>(kAround - 1);
        const Ogre::Vector3 normal(std::sin(polar) * std::cos(angle), -std::cos(polar), std::sin(polar) * std::sin(angle));
        vertex(radius * normal, normal, Ogre::Vector3::UNIT_X, static_cast<float>(i) / (kAround - 1),
               static_cast<float>(j) / (kRings - 1));
      }
    }
    for (int j = 1; j < kRings; ++j) {
      for (int i = 1; i < kAround; ++i) {
        const auto a = static_cast<Ogre::uint32>(j * kAround + i);
        const auto c = static_cast<Ogre::uint32>((j - 1) * kAround + i - 1);
        triangle(c, a - 1, a);
        triangle(c + 1, c, a);
      }
    }
    endMesh();
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int moves = argc > 1 ? std::max(3, std::atoi(argv[1])) : 301;
  std::unique_ptr<SuiteEngineWindow> window;
  try {
    window = SuiteEngineWindow::open(1920, 1080);
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  Zorvane3DEngine& engine = *window->engine;
  if (!engine.getWindow() || !engine.getGizmo()) {
    std::cerr << "the engine did not open its window\n";
    return 1;
  }
  engine.setEnableZAxisFlip(0);
  engine.setRunning(false);
  engine.getCamNode()->resetOrientation();
  engine.getCamNode()->setPosition(0, 0, 400);

  auto sphere = std::make_shared<DenseSphere>();
  sphere->setGizmoEnabled(1);
  sphere->init();
  sphere->addToScene(nullptr);
  const auto gizmo = engine.getGizmo();
  gizmo->setGizmoType(GizmoType::Vertex);
  gizmo->attach(sphere.get());
  engine.getRoot()->renderOneFrame();

  // The pointer circles over the sphere's middle, one frame between moves.
  const int cx = static_cast<int>(engine.getWindowWidth() / 2);
  const int cy = static_cast<int>(engine.getWindowHeight() / 2);
  int x = cx + 80;
  int y = cy;
  std::vector<double> times;
  std::size_t hovered = 0;
  for (int move = 0; move < moves; ++move) {
    const float angle = Ogre::Math::TWO_PI * static_cast<float>(move) / 60.0f;
    const int nextX = cx + static_cast<int>(std::lround(80.0f * std::cos(angle)));
    const int nextY = cy + static_cast<int>(std::lround(80.0f * std::sin(angle)));
    const auto start = std::chrono::steady_clock::now();
    engine.dispatchSyntheticMouseMove(nextX, nextY, nextX - x, nextY - y);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    hovered += gizmo->getHoveredVertices().empty() ? 0 : 1;
    x = nextX;
    y = nextY;
    engine.getRoot()->renderOneFrame();
  }
  const double first = times.front();
  std::vector<double> rest(times.begin() + 1, times.end());
  std::sort(rest.begin(), rest.end());
  const double median = rest[rest.size() / 2];
  std::printf("pointer moves over a sphere of %d vertices in vertex mode (%u x %u window)\n", kAround * kRings,
              engine.getWindowWidth(), engine.getWindowHeight());
  std::printf("  first move (reads the vertices): %8.3f ms\n", first);
  std::printf("  median of %zu further moves:      %8.3f ms (bar 4 ms)\n", rest.size(), median);
  std::printf("  slowest further move:            %8.3f ms\n", rest.back());
  std::printf("  moves with a vertex under the pointer: %zu of %d\n", hovered, moves);

  gizmo->detach();
  sphere->clear();
  sphere.reset();
  window.reset();
  return median <= 4.0 ? 0 : 2;
}
