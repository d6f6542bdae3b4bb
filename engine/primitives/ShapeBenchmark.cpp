// Times the rebuild of each procedural shape (geometry, mesh and entity) as
// a size setter makes it, on a headless engine with software buffers.
// Usage: ZrvShapeBenchmark [runs]
#include "engine/core/HeadlessBenchmark.h"
#include "engine/primitives/ZrvConePrimitive.h"
#include "engine/primitives/ZrvCubePrimitive.h"
#include "engine/primitives/ZrvKnotPrimitive.h"
#include "engine/primitives/ZrvPlanePrimitive.h"
#include "engine/primitives/ZrvSpherePrimitive.h"
#include "engine/primitives/ZrvTorusPrimitive.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using namespace Zorvane3D;
using Benchmark::medianMilliseconds;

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

  Benchmark::HeadlessScene scene("ZrvShapeBenchmark");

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
