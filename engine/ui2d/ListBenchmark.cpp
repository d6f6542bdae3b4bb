// Cost in the 2D pass of one list of 100,000 items, drawn once per frame
// with the selection in the middle. Needs an X display (Xvfb will do).
// Usage: ZrvListBenchmark [frames]
#include "engine/core/WindowedBenchmark.h"
#include "engine/ui2d/ZrvList.h"

#include <OgreImGuiOverlay.h>
#include <OgreRenderTargetListener.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

using namespace Zorvane3D;

namespace {

// Only updateViewport and draw sit between the two clock reads, so starting and ending the ImGui
// frame stays out of the figure. The mean divides by frames, which must be above zero.
double passMillis(ZrvList& list, const Ogre::RenderTargetViewportEvent& event, int frames) {
  double total = 0.0;
  for (int frame = 0; frame < frames; ++frame) {
    Ogre::ImGuiOverlay::NewFrame();
    const auto start = std::chrono::steady_clock::now();
    list.updateViewport(event);
    list.draw(event);
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ImGui::EndFrame();
  }
  return total / frames;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr int kItems = 100000;
  // atoi gives 0 for text that is no number, so such an argument runs the minimum of 10 frames;
  // 50000 is cut to 10000.
  const int frames = argc > 1 ? std::clamp(std::atoi(argv[1]), 10, 10000) : 200;
  Benchmark::WindowedEngine window;
  if (!window.open(1280, 720)) return 1;
  Zorvane3DEngine& engine = window.get();
  engine.getRoot()->renderOneFrame();

  ZrvList list;
  list.setListHeight(600);
  for (int i = 0; i < kItems; ++i) list.setAddItem("Item number " + std::to_string(i));
  // Set after the adds, so that index 50000 already exists.
  list.setSelectedIndex(kItems / 2);
  const Ogre::RenderTargetViewportEvent event{engine.getWindow()->getViewport(0)};
  // Five frames whose result is dropped, so first-time work stays out of the measured mean.
  passMillis(list, event, 5);
  const double perFrame = passMillis(list, event, frames);
  std::cout << "2D pass, one list of " << kItems << " items, " << frames << " frames: " << perFrame
            << " ms a frame\n";
  return 0;
}
