// Times the chat body as the editor draws it every frame: 200 messages of
// 2,000 characters each, wrapped anew at 1280 px, in an ImGui context of its
// own. Prints the mean and median milliseconds a frame and the mean of the
// slowest tenth.
// Usage: ZrvAiChatBenchmark [frames]
#include "editor/aichat/AIChatPanel.h"

#include "engine/ui2d/ImGuiFrames.h"
#include "utils/ai/AiChatResponse.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// 2,000 characters of words of varied length.
std::string longMessage(int seed) {
  std::string text;
  for (int word = seed; text.size() < 2000; ++word) text += std::string(3 + word % 9, 'a' + word % 26) + " ";
  text.resize(2000);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  // The AI entries the body reads come from a home of the benchmark's own.
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "zrv-aichat-benchmark";
  std::filesystem::create_directories(home);
  setenv("XDG_DATA_HOME", home.c_str(), 1);

  Zorvane3D::Testing::ImGuiContextScope imgui(ImVec2(1280, 720));
  Zorvane3D::AIChatPanel panel("aiChatPanel");
  // Finished turns without edits, as the service would deliver them.
  for (int i = 0; i < 200; ++i) {
    Zorvane3D::AiChatResponse reply;
    reply.reply = longMessage(i);
    panel.onResponse(true, reply, "");
  }

  std::vector<double> millis;
  millis.reserve(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const Clock::time_point start = Clock::now();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1280, 260));
    ImGui::Begin("Chat", nullptr, ImGuiWindowFlags_NoTitleBar);
    panel.renderMobileContent();
    ImGui::End();
    ImGui::Render();
    millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::filesystem::remove_all(home);

  double total = 0;
  for (double value : millis) total += value;
  std::sort(millis.begin(), millis.end());
  double slowTotal = 0;
  const std::size_t slowFrom = millis.size() - std::max<std::size_t>(1, millis.size() / 10);
  for (std::size_t i = slowFrom; i < millis.size(); ++i) slowTotal += millis[i];
  std::printf("frames: %d\nchat body frame, mean: %.2f ms\nchat body frame, median: %.2f ms\n"
              "slowest tenth, mean: %.2f ms\n",
              frames, total / static_cast<double>(millis.size()), millis[millis.size() / 2],
              slowTotal / static_cast<double>(millis.size() - slowFrom));
  return 0;
}
