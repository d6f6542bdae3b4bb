// Times a frame of the texture picker with its popup open over a document
// of N Materials (500 by default) and one Cube: every frame the grid
// queries the document for its Materials and Shaders, sorts them and asks
// the texture manager for a texture of each name, then draws the grid in a
// 1000 x 720 ImGui frame of the benchmark's own. Prints the mean and median
// microseconds a frame.
// Usage: ZrvTexturePickerBenchmark [materials] [frames]
#include "editor/attributes/AttributeContext.h"
#include "editor/attributes/TexturePicker.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/CodeSchema.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/ui2d/ImGuiFrames.h"
#include "testing/HeadlessOgre.h"

#include <OgreTextureManager.h>
#include <imgui.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

using namespace Zorvane3D;

namespace {

using Clock = std::chrono::steady_clock;

std::string materialsDocument(int materials) {
  std::string xml = "<Quillmoor3D>";
  for (int i = 0; i < materials; ++i) {
    xml += "<Material name=\"stone" + std::to_string(i) + "\" color=\"0x" + (i % 2 ? "FF0000" : "00FF00") + "\"/>";
  }
  return xml + "<Cube name=\"box\" texture=\"stone1\"/></Quillmoor3D>";
}

}  // namespace

int main(int argc, char** argv) {
  const int materials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
  const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 300;
  const std::filesystem::path media = std::filesystem::canonical("/proc/self/exe").parent_path() / "media";
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "zrv-texture-picker-benchmark";
  std::filesystem::create_directories(home);
  setenv("XDG_DATA_HOME", home.c_str(), 1);

  int status = 0;
  {
    Testing::HeadlessOgre ogre;
    // The grid asks it for a texture of every name, as in the editor.
    Ogre::DefaultTextureManager textures;
    Zorvane3DEngine engine("ZrvCompiler");
    engine.setupHeadless(CodeSchema::fromFile((media / "codeSchema.xml").string()));
    Testing::ImGuiContextScope imgui(ImVec2(1000, 720));
    const auto store = ZrvSourceFiles::getInstance();
    if (!store->updateSourceFile(materialsDocument(materials))) {
      std::printf("the document did not load\n");
      status = 1;
    } else {
      std::unordered_map<std::string, bool> openStates;
      AttributeContext context;
      context.engine = &engine;
      context.pickerOpenStates = &openStates;
      TexturePicker picker;
      picker.setContext(&context);
      pugi::xml_document schema;
      schema.load_string(R"(<attribute name="texture" type="string"/>)");
      std::vector<double> micros;
      for (int i = 0; i < frames + 10; ++i) {
        const Clock::time_point start = Clock::now();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 300));
        ImGui::Begin("attributes", nullptr, ImGuiWindowFlags_NoDecoration);
        if (i == 0) {
          picker.setPickerOpen("texture", true);
          ImGui::OpenPopup("texture");
        }
        pugi::xml_node cube = store->getMainSourceFile()->document_element().child("Cube");
        picker.render("texture", cube.attribute("texture"), cube, schema.child("attribute"));
        ImGui::End();
        ImGui::Render();
        // The first frames lay the popup out.
        if (i >= 10) micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      }
      double total = 0;
      for (const double value : micros) total += value;
      std::sort(micros.begin(), micros.end());
      std::printf("materials: %d\nframes: %d\npopup open: %s\n", materials, frames,
                  openStates["texture"] ? "yes" : "no");
      std::printf("frame with the grid open: mean %.1f us, median %.1f us\n", total / static_cast<double>(frames),
                  micros[micros.size() / 2]);
    }
    store->clear();
  }
  std::filesystem::remove_all(home);
  return status;
}
