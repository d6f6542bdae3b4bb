// A game document of 5,000 command elements (50 levels of 99 commands, a
// third of them holding a child) loaded into the block tree and drawn in a
// 1280 x 720 window. Prints the load time, the first frame's draw (which
// makes the textures), the mean and worst draw of the next 300 frames, and
// the textures the blocks created, and a second load over the drawn tree.
// Needs an X display (Xvfb will do).
// Usage: ZrvBlockTreeBenchmark
#include "editor/blocks/Block.h"
#include "editor/blocks/UIUtils.h"
#include "engine/core/WindowedBenchmark.h"
#include "engine/document/ZrvSourceFiles.h"

#include <OgreImGuiOverlay.h>
#include <OgreRoot.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>

using namespace Zorvane3D;

namespace {

constexpr int kLevels = 50;
constexpr int kPerLevel = 99;
constexpr int kFrames = 300;

std::string document() {
  const char* commands[] = {"Cube", "Set", "Loop", "Comment", "Sphere", "For"};
  std::string xml = "<Quillmoor3D>";
  for (int level = 0; level < kLevels; ++level) {
    xml += "<Level name=\"L" + std::to_string(level) + "\">";
    for (int i = 0; i < kPerLevel; i += 3) {
      const std::string name = commands[(level + i) % 6];
      xml += "<" + name + " name=\"n" + std::to_string(i) + "\" x=\"1.000000\"/>";
      xml += "<If condition=\"a &gt; " + std::to_string(i) + "\"><Set name=\"v\" value=\"1\"/></If>";
    }
    xml += "</Level>";
  }
  return xml + "</Quillmoor3D>";
}

double millisSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  Benchmark::WindowedEngine window;
  if (!window.open(1280, 720)) return 1;
  Zorvane3DEngine& engine = window.get();
  engine.getRoot()->renderOneFrame();
  const auto store = ZrvSourceFiles::getInstance();
  if (!store->updateSourceFile(document())) return 1;
  pugi::xml_node top = store->getMainSourceFile()->document_element();

  const int before = Block::getLiveBlockCount();
  auto start = std::chrono::steady_clock::now();
  auto root = std::make_shared<Block>("mainBlock", ImVec4(1, 1, 1, 1), top, nullptr, false);
  root->init();
  root->loadXml(top);
  const double loadMillis = millisSince(start);
  const int blocks = Block::getLiveBlockCount() - before - 1;

  const int textures = UIUtils::getTexturesCreated();
  double firstFrameMillis = 0;
  double drawMillis = 0;
  double worstMillis = 0;
  for (int frame = 0; frame <= kFrames; ++frame) {
    Ogre::ImGuiOverlay::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1280, 720));
    ImGui::Begin("Workflow", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_HorizontalScrollbar);
    start = std::chrono::steady_clock::now();
    root->draw(ImVec2(0, 0));
    const double millis = millisSince(start);
    ImGui::End();
    ImGui::EndFrame();
    // The first frame makes the textures; the others are the steady state.
    if (frame == 0) {
      firstFrameMillis = millis;
    } else {
      drawMillis += millis;
      worstMillis = std::max(worstMillis, millis);
    }
  }
  // Loaded again over the drawn tree, as an undo or a stop does: the new
  // blocks take the old ones' sizes.
  start = std::chrono::steady_clock::now();
  root->loadXml(top);
  const double reloadMillis = millisSince(start);
  std::cout << blocks << " blocks: load " << loadMillis << " ms, first frame " << firstFrameMillis
            << " ms, then " << drawMillis / kFrames << " ms a frame (worst " << worstMillis
            << " ms); textures created " << UIUtils::getTexturesCreated() - textures << "; reload "
            << reloadMillis << " ms\n";
  root.reset();
  Block::resetClassState();
  return 0;
}
