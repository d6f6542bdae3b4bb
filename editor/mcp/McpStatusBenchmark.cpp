// Times get_status and get_game_xml on a 5,000-element game, as agents poll
// them: both serialise and hash the whole document on every call. Prints
// the milliseconds per call of each.
#include "editor/mcp/ZrvMcpTools.h"
#include "editor/shell/ZrvLogRingBuffer.h"
#include "engine/core/Zorvane3DEngine.h"
#include "testing/HeadlessOgre.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace Zorvane3D;
using nlohmann::json;

namespace {

constexpr int kElements = 5000;

// One root, 50 levels of 99 cubes each: 5,000 elements with the root.
std::string largeGame() {
  std::string xml = "<Quillmoor3D name=\"bench\">";
  int count = 1;
  for (int level = 0; count < kElements; ++level) {
    xml += "<Level name=\"L" + std::to_string(level) + "\">";
    ++count;
    // The second condition trims the last level. The root and 49 full levels make 4,901 elements
    // and the last level's own tag 4,902, so it takes 98 cubes to reach 5,000.
    for (int cube = 0; cube < 99 && count < kElements; ++cube, ++count) {
      xml += "<Cube name=\"c" + std::to_string(count) + "\" x=\"" + std::to_string(cube) + "\" y=\"0\" z=\"0\"/>";
    }
    xml += "</Level>";
  }
  return xml + "</Quillmoor3D>";
}

// Gives the mean over all calls, the first included, with no warm-up. `calls` must be above zero
// because it is the divisor.
double millisecondsPerCall(ZrvMcpTools& tools, const char* name, int calls) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) tools.call(name, json::object());
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / calls;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_NUMERIC, "C");
  // An argument that is not a number reads as 0 and is raised to 1, which keeps the division in
  // millisecondsPerCall() valid.
  const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  Testing::TempDir home;
  // Both variables are set before Ogre and the engine exist, so whatever reads them from then on
  // gets the temporary folder. Locals are destroyed in reverse order, so the folder and these
  // settings outlast the engine.
  Testing::ScopedEnv homeEnv{"HOME", home.path().string()};
  Testing::ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  Testing::HeadlessOgre ogre;
  Zorvane3DEngine engine("ZrvCompiler");
  engine.setupHeadless();
  if (!engine.setXmlSourceString(largeGame())) {
    std::fprintf(stderr, "the benchmark game did not load\n");
    return 1;
  }
  ZrvLogRingBuffer logs;
  ZrvMcpTools tools(nullptr, logs);
  const std::size_t bytes = engine.getSourceXmlString(true, false).size();
  std::printf("game: %d elements, %zu bytes of XML with ids\n", kElements, bytes);
  std::printf("get_status    %4d calls: %.3f ms per call\n", calls, millisecondsPerCall(tools, "get_status", calls));
  std::printf("get_game_xml  %4d calls: %.3f ms per call\n", calls, millisecondsPerCall(tools, "get_game_xml", calls));
  return 0;
}
