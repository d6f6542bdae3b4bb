// Times the main menu as the editor pays for it every frame, in an ImGui
// context of its own: the tree built afresh and drawn as the menu bar, then
// built again with every one of its rows drawn (each top menu's rows, the
// nested submenus' rows and four level rows), in one ImGui frame. Prints
// the mean cost of a frame over the run and of its slowest tenth; exits 2
// when the mean misses the bar (under 0.5 ms a frame).
// Usage: ZrvMenuBenchmark [frames]
#include "editor/chrome/Menu.h"

#include "engine/ui2d/ImGuiFrames.h"

#include <OgreRenderTargetListener.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Zorvane3D::Menu;

// Every leaf of the tree, in the menu-bar form.
void drawRows(Menu& menu, const std::vector<Menu::MenuItem>& items, int depth) {
  for (const Menu::MenuItem& item : items) {
    if (item.children.empty()) {
      menu.drawSingleMenuItem(item, true, depth);
    } else {
      drawRows(menu, item.children, depth + 1);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  // The settings the rows read come from a home of the benchmark's own.
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "zrv-menu-benchmark";
  std::filesystem::create_directories(home);
  setenv("XDG_DATA_HOME", home.c_str(), 1);

  Zorvane3D::Testing::ImGuiContextScope imgui(ImVec2(1280, 720));
  Menu menu("menu");
  menu.setOnGetLevelNames([] { return std::vector<std::string>{"Main", "Cave", "Boss", "Ending"}; });
  menu.setOnGetCurrentLevel([] { return std::string("Main"); });
  menu.setOnGetIsPluginOpen([] { return false; });
  menu.setOnGetHasCloudResource([] { return true; });
  menu.setOnGetGizmoType([] { return 1; });
  Ogre::RenderTargetViewportEvent event{nullptr};

  std::vector<double> micros;
  micros.reserve(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const Clock::time_point start = Clock::now();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1280, 55));
    ImGui::Begin("TopBar", nullptr, ImGuiWindowFlags_NoTitleBar);
    menu.draw(event);
    ImGui::End();
    ImGui::SetNextWindowPos(ImVec2(0, 60));
    ImGui::SetNextWindowSize(ImVec2(400, 660));
    ImGui::Begin("Rows", nullptr, ImGuiWindowFlags_NoTitleBar);
    drawRows(menu, menu.getMenuMetadata(), 0);
    ImGui::End();
    ImGui::Render();
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::filesystem::remove_all(home);

  double total = 0;
  for (double value : micros) total += value;
  const double mean = total / static_cast<double>(micros.size());
  std::sort(micros.begin(), micros.end());
  double slowTotal = 0;
  const std::size_t slowFrom = micros.size() - std::max<std::size_t>(1, micros.size() / 10);
  for (std::size_t i = slowFrom; i < micros.size(); ++i) slowTotal += micros[i];
  const double slowMean = slowTotal / static_cast<double>(micros.size() - slowFrom);
  std::printf("frames: %d\nmenu frame, mean: %.1f us\nmenu frame, median: %.1f us\nslowest tenth, mean: %.1f us\n",
              frames, mean, micros[micros.size() / 2], slowMean);
  if (mean >= 500.0) {
    std::printf("bar missed: under 500 us a frame\n");
    return 2;
  }
  return 0;
}
