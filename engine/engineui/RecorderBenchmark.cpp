// Cost of recording ImGui items: a panel of 2,000 buttons drawn with ImGui's
// own Button, with the recorded button while no capture is armed, and while
// one is, all drawn and all clipped. Each figure is the fastest of 9 rounds
// of `frames` frames, the modes taking turns, so other work on the machine
// weighs on them alike. Needs no display.
// Usage: ZrvRecorderBenchmark [frames]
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

constexpr int kButtons = 2000;
constexpr int kPerRow = 40;

enum class Mode { ImGuiOnly, Disarmed, Armed };

// Nanoseconds per button of whole frames: the panel holds 40 buttons a row,
// inside a window large enough for all of them or one that clips all but a
// few.
double nanosPerButton(const std::vector<std::string>& labels, Mode mode, bool clipped, int frames) {
  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
  tracker.arm();
  tracker.armed = mode == Mode::Armed;
  const auto frame = [&] {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(clipped ? ImVec2(200, 100) : ImVec2(4000, 4000));
    if (ImGui::Begin("Buttons", nullptr, ImGuiWindowFlags_NoSavedSettings)) {
      for (int i = 0; i < kButtons; ++i) {
        if (i % kPerRow != 0) ImGui::SameLine();
        const char* label = labels[static_cast<std::size_t>(i)].c_str();
        if (mode == Mode::ImGuiOnly) {
          ImGui::Button(label, ImVec2(80, 20));
        } else {
          RecordedWidgets::button(label, ImVec2(80, 20));
        }
      }
    }
    ImGui::End();
    ImGui::EndFrame();
  };
  for (int i = 0; i < 5; ++i) frame();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) frame();
  const double nanos = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  tracker.armed = false;
  return nanos / frames / kButtons;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr int kRounds = 9;
  const int frames = argc > 1 ? std::clamp(std::atoi(argv[1]), 10, 100000) : 100;
  Testing::ImGuiContextScope context(ImVec2(4000, 4000));
  std::vector<std::string> labels;
  for (int i = 0; i < kButtons; ++i) labels.push_back("Button " + std::to_string(i) + "##grid");
  std::printf("%d buttons, best of %d rounds of %d frames, ns per button:\n", kButtons, kRounds, frames);
  std::printf("%-8s %10s %10s %10s\n", "", "ImGui", "disarmed", "armed");
  for (const bool clipped : {false, true}) {
    double best[3] = {1e300, 1e300, 1e300};
    for (int round = 0; round < kRounds; ++round) {
      for (const Mode mode : {Mode::ImGuiOnly, Mode::Disarmed, Mode::Armed}) {
        double& slot = best[static_cast<int>(mode)];
        slot = std::min(slot, nanosPerButton(labels, mode, clipped, frames));
      }
    }
    std::printf("%-8s %10.1f %10.1f %10.1f\n", clipped ? "clipped" : "drawn", best[0], best[1], best[2]);
  }
  return 0;
}
