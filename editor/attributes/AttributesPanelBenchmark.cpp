// Times the properties panel's frame as the editor pays for it: a Cube of
// the shipped schema (49 attributes, each with a value) shown in a
// 1000 x 720 ImGui frame of the benchmark's own, once without a search
// (the schema's closed groups stay closed) and once searching "e", which
// draws nearly every attribute under separators. The groups, their order
// and the search are rebuilt from the schema every frame. Prints the mean
// and median microseconds a frame of each.
// Usage: ZrvAttributesPanelBenchmark [frames]
#include "editor/attributes/AttributesEditor.h"
#include "editor/blocks/Block.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/CodeSchema.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/ui2d/ImGuiFrames.h"
#include "testing/HeadlessOgre.h"

#include <OgreRenderTargetListener.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Zorvane3D;

namespace {

using Clock = std::chrono::steady_clock;

// A Cube with every attribute the schema gives it.
std::string cubeDocument(CodeSchema& schema) {
  std::string xml = "<Quillmoor3D><Cube";
  int n = 0;
  for (const pugi::xml_node& attribute : schema.getAttributes("Cube", "")) {
    const std::string name = attribute.attribute("name").value();
    const std::string type = attribute.attribute("type").value();
    const std::string value = type == "number" || type == "int" ? std::to_string(++n) : type == "boolean" ? "1" : name;
    xml += " " + name + "=\"" + value + "\"";
  }
  return xml + "/></Quillmoor3D>";
}

struct Figures {
  double mean = 0;
  double median = 0;
};

Figures timeFrames(AttributesEditor& panel, int frames) {
  const Ogre::RenderTargetViewportEvent event{nullptr};
  std::vector<double> micros;
  micros.reserve(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const Clock::time_point start = Clock::now();
    ImGui::NewFrame();
    panel.draw(event);
    ImGui::Render();
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  double total = 0;
  for (const double value : micros) total += value;
  std::sort(micros.begin(), micros.end());
  return {total / static_cast<double>(micros.size()), micros[micros.size() / 2]};
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  const std::filesystem::path media = std::filesystem::canonical("/proc/self/exe").parent_path() / "media";
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "zrv-attributes-panel-benchmark";
  std::filesystem::create_directories(home);
  setenv("XDG_DATA_HOME", home.c_str(), 1);

  int status = 0;
  {
    Testing::HeadlessOgre ogre;
    Zorvane3DEngine engine("ZrvCompiler");
    const auto schema = CodeSchema::fromFile((media / "codeSchema.xml").string());
    engine.setupHeadless(schema);
    Testing::ImGuiContextScope imgui(ImVec2(1000, 720));
    const auto store = ZrvSourceFiles::getInstance();
    if (!store->updateSourceFile(cubeDocument(*schema))) {
      std::printf("the Cube document did not load\n");
      status = 1;
    } else {
      pugi::xml_node top = store->getMainSourceFile()->document_element();
      auto tree = std::make_shared<Block>("mainBlock", ImVec4(1, 1, 1, 1), top, nullptr, false);
      tree->init();
      tree->loadXml(top);
      AttributesEditor panel("attributesEditor");
      panel.setBlock(tree->getChilds().front(), false);
      std::printf("attributes: %zu\nframes: %d\n", schema->getAttributes("Cube", "").size(), frames);
      timeFrames(panel, 50);
      const Figures plain = timeFrames(panel, frames);
      std::printf("panel frame, no search: mean %.1f us, median %.1f us\n", plain.mean, plain.median);
      panel.setSearchText("e");
      timeFrames(panel, 50);
      const Figures searched = timeFrames(panel, frames);
      std::printf("panel frame, search \"e\": mean %.1f us, median %.1f us\n", searched.mean, searched.median);
      panel.setBlock(nullptr, false);
      tree.reset();
      Block::resetClassState();
    }
    store->clear();
  }
  std::filesystem::remove_all(home);
  return status;
}
