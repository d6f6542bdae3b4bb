// Cost of reading the interface as agents do: 5,000 recorded buttons in 50
// windows, drawn with the capture disarmed and armed, then the whole tree
// built and the last button looked up. Each figure is the fastest of 9
// rounds, so other work on the machine weighs on it least. Needs no display.
// Bars: arming adds under 1 ms a frame, a whole tree takes under 5 ms.
// Usage: ZrvUiTrackerBenchmark [frames]
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/ZrvImguiUiTracker.h"
#include "engine/ui2d/ImGuiFrames.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Zorvane3D;

namespace {

constexpr int kWindows = 50;
constexpr int kButtonsPerWindow = 100;
constexpr int kRounds = 9;

struct Scene {
  std::vector<std::string> windowNames;
  std::vector<std::string> labels;
};

void drawFrame(const Scene& scene) {
  ImGui::NewFrame();
  for (int w = 0; w < kWindows; ++w) {
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(w % 10) * 400, static_cast<float>(w / 10) * 300));
    ImGui::SetNextWindowSize(ImVec2(400, 300));
    if (ImGui::Begin(scene.windowNames[static_cast<std::size_t>(w)].c_str(), nullptr,
                     ImGuiWindowFlags_NoSavedSettings)) {
      for (int b = 0; b < kButtonsPerWindow; ++b) {
        if (b % 10 != 0) ImGui::SameLine();
        RecordedWidgets::button(scene.labels[static_cast<std::size_t>(w * kButtonsPerWindow + b)].c_str(),
                                ImVec2(30, 20));
      }
    }
    ImGui::End();
  }
  ImGui::EndFrame();
}

template <typename Work>
double millis(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Frames drawn disarmed and armed by turns, so that other work on the
// machine weighs on both alike; milliseconds a frame of each, added to
// `disarmed` and `armed`. The capture keeps its records across the turns.
void timeFrames(const Scene& scene, int frames, double& disarmed, double& armed) {
  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
  for (int i = 0; i < frames; ++i) {
    tracker.armed = false;
    disarmed += millis([&] { drawFrame(scene); }) / frames;
    tracker.armed = true;
    armed += millis([&] { drawFrame(scene); }) / frames;
  }
}

const char* verdict(double value, double bar) { return value < bar ? "met" : "MISSED"; }

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::clamp(std::atoi(argv[1]), 10, 100000) : 50;
  Testing::ImGuiContextScope context(ImVec2(4000, 1500));
  Scene scene;
  for (int w = 0; w < kWindows; ++w) scene.windowNames.push_back("Panel " + std::to_string(w));
  for (int i = 0; i < kWindows * kButtonsPerWindow; ++i) scene.labels.push_back("Button " + std::to_string(i));

  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
  tracker.arm();
  for (int i = 0; i < 3; ++i) drawFrame(scene);
  double disarmed = 1e300;
  double armed = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    double roundDisarmed = 0;
    double roundArmed = 0;
    timeFrames(scene, frames, roundDisarmed, roundArmed);
    disarmed = std::min(disarmed, roundDisarmed);
    armed = std::min(armed, roundArmed);
  }

  // The queries read the capture of the last armed frame.
  double tree = 1e300;
  double target = 1e300;
  std::size_t nodes = 0;
  bool found = false;
  const std::string last = scene.labels.back();
  for (int round = 0; round < kRounds; ++round) {
    tree = std::min(tree, millis([&] {
      const auto built = tracker.buildTree("", 0, false, -1, false, false);
      nodes = built.size();
      for (const ZrvUiComponent& panel : built) nodes += panel.children.size();
    }));
    target = std::min(target, millis([&] { found = tracker.findTarget(last, 0, false, true).found; }));
  }
  tracker.armed = false;

  std::printf("%d buttons in %d windows, best of %d rounds (%d frames of each mode a round)\n",
              kWindows * kButtonsPerWindow, kWindows, kRounds, frames);
  std::printf("frame disarmed    %8.3f ms\n", disarmed);
  std::printf("frame armed       %8.3f ms  (adds %.3f ms, bar 1 ms: %s)\n", armed, armed - disarmed,
              verdict(armed - disarmed, 1.0));
  std::printf("buildTree         %8.3f ms  (%zu nodes, %zu left out, bar 5 ms: %s)\n", tree, nodes,
              tracker.lastTreeOmitted(), verdict(tree, 5.0));
  std::printf("findTarget last   %8.3f ms  (%s)\n", target, found ? "found" : "NOT FOUND");
  return armed - disarmed < 1.0 && tree < 5.0 && found ? 0 : 1;
}
