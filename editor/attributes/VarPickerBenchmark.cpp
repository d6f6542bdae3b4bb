// Times what the variable picker collects when its popup opens, on a game
// document of about 5,000 elements of the shipped schema: 50 named models, each
// holding 20 conditions of 4 commands with a variable among them, and the
// edited Set beside the last variable. Every opening walks the whole document
// for the named models and the flagged commands. Prints the mean and median
// milliseconds an opening takes and the sources it found.
// Usage: ZrvVarPickerBenchmark [openings]
#include "editor/attributes/AttributeContext.h"
#include "editor/attributes/VarPicker.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/CodeSchema.h"
#include "engine/document/ZrvSourceFiles.h"
#include "testing/HeadlessOgre.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Zorvane3D;

namespace {

constexpr int kModels = 50;
constexpr int kConditionsPerModel = 20;

// 50 x (1 model + 20 x (1 condition + 4 commands)) = 5,050 elements; with
// the root and the edited Set, 5,052.
std::string benchmarkDocument() {
  std::string xml = "<Quillmoor3D>";
  for (int model = 0; model < kModels; ++model) {
    xml += "<Model name=\"model" + std::to_string(model) + "\" x=\"1\">";
    for (int condition = 0; condition < kConditionsPerModel; ++condition) {
      xml += "<If var=\"x\" eq=\"1\"><Var var=\"v" + std::to_string(condition) +
             "\" value=\"0\"/><Set var=\"x\" value=\"1\"/><Rotate/><Wait time=\"1\"/>";
      if (model == kModels - 1 && condition == kConditionsPerModel - 1)
        xml += "<Set name=\"edited\" var=\"model3.x\"/>";
      xml += "</If>";
    }
    xml += "</Model>";
  }
  return xml + "</Quillmoor3D>";
}

}  // namespace

int main(int argc, char** argv) {
  const int openings = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  const std::filesystem::path media = std::filesystem::canonical("/proc/self/exe").parent_path() / "media";
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "zrv-var-picker-benchmark";
  std::filesystem::create_directories(home);
  setenv("XDG_DATA_HOME", home.c_str(), 1);

  int status = 0;
  {
    Testing::HeadlessOgre ogre;
    Zorvane3DEngine engine("ZrvCompiler");
    engine.setupHeadless(CodeSchema::fromFile((media / "codeSchema.xml").string()));
    const auto store = ZrvSourceFiles::getInstance();
    if (!store->updateSourceFile(benchmarkDocument())) {
      std::printf("the document did not load\n");
      status = 1;
    } else {
      pugi::xml_document& document = *store->getMainSourceFile();
      const std::size_t elements = document.select_nodes("//*").size();
      pugi::xml_node edited = document.select_node("//Set[@name='edited']").node();
      AttributeContext context;
      context.engine = &engine;
      VarPicker picker;
      picker.setContext(&context);
      std::size_t sources = picker.collectSourcesFor(edited, "value").size();
      std::vector<double> millis;
      millis.reserve(static_cast<std::size_t>(openings));
      for (int i = 0; i < openings; ++i) {
        const auto start = std::chrono::steady_clock::now();
        sources = picker.collectSourcesFor(edited, "value").size();
        millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      }
      double total = 0;
      for (const double value : millis) total += value;
      std::sort(millis.begin(), millis.end());
      std::printf("elements: %zu\nnamed models: %d\nsources: %zu\nopenings: %d\n", elements, kModels, sources,
                  openings);
      std::printf("collecting the sources: mean %.3f ms, median %.3f ms per opening\n",
                  total / static_cast<double>(millis.size()), millis[millis.size() / 2]);
    }
    store->clear();
  }
  std::filesystem::remove_all(home);
  return status;
}
