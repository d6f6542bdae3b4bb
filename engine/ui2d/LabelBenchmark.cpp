// Cost of the 2D pass for 500 labels of 40 characters, Arabic and Latin
// mixed, each laid out, shaped, reordered and drawn once per frame, with the
// texts unchanged and with every text changed before each frame. Needs an X
// display (Xvfb will do).
// Usage: ZrvLabelBenchmark [frames]
#include "engine/core/WindowedBenchmark.h"
#include "engine/ui2d/ZrvLabel.h"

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
#include <vector>

using namespace Zorvane3D;

namespace {

// 15 Latin characters and 25 Arabic ones: a score line and
// a phrase of joined Arabic words.
std::string mixedText(int index) {
  const std::string arabic = "\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645 \u0641\u064A "
                             "\u0627\u0644\u0644\u0639\u0628\u0629 \u0627\u0644\u0622\u0646";
  return "Score " + std::to_string(index % 10) + " player " + arabic;
}

double passMillis(std::vector<std::shared_ptr<ZrvLabel>>& labels, const Ogre::RenderTargetViewportEvent& event,
                  int frames, bool changeText) {
  double total = 0.0;
  for (int frame = 0; frame < frames; ++frame) {
    if (changeText) {
      for (std::size_t i = 0; i < labels.size(); ++i) labels[i]->setTextString(mixedText(static_cast<int>(i + frame)));
    }
    Ogre::ImGuiOverlay::NewFrame();
    const auto start = std::chrono::steady_clock::now();
    for (auto& label : labels) {
      label->updateViewport(event);
      label->draw(event);
    }
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ImGui::EndFrame();
  }
  return total / frames;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::clamp(std::atoi(argv[1]), 10, 10000) : 200;
  Benchmark::WindowedEngine window;
  if (!window.open(1280, 720)) return 1;
  Zorvane3DEngine& engine = window.get();
  engine.getRoot()->renderOneFrame();

  std::vector<std::shared_ptr<ZrvLabel>> labels;
  for (int i = 0; i < 500; ++i) {
    auto label = std::make_shared<ZrvLabel>();
    label->setTextString(mixedText(i));
    label->setX(static_cast<float>(i % 4) * 300.0f);
    label->setY(static_cast<float>(i / 4 % 36) * 20.0f);
    labels.push_back(label);
  }
  const Ogre::RenderTargetViewportEvent event{engine.getWindow()->getViewport(0)};
  passMillis(labels, event, 5, false);  // glyphs and caches warm
  const double kept = passMillis(labels, event, frames, false);
  const double changed = passMillis(labels, event, frames, true);
  std::cout << "2D pass, 500 labels of 40 characters (Arabic and Latin), " << frames << " frames\n"
            << "  text unchanged: " << kept << " ms a frame\n"
            << "  text changed every frame: " << changed << " ms a frame\n";
  return 0;
}
