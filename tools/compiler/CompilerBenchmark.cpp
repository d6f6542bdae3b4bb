// Measures the compiler on a large generated game document: levels of
// nested groups eight elements deep, with objects and actions at every
// depth. Prints the time per element and the Lua written per second.
//
//   ZrvCompilerBenchmark [--levels <count>] [--runs <count>] [--media-path <path>]

#include "engine/core/Zorvane3DEngine.h"
#include "engine/script/ScriptResult.h"
#include "tools/compiler/CompilerSteps.h"

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace Zorvane3D;

namespace {

constexpr int kDepth = 8;

struct Options {
  int levels = 6;
  int runs = 5;
  std::string mediaPath = "Media";
};

bool readOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    if (name == "--levels") {
      options.levels = std::max(1, std::atoi(argv[i + 1]));
    } else if (name == "--runs") {
      options.runs = std::max(1, std::atoi(argv[i + 1]));
    } else if (name == "--media-path") {
      options.mediaPath = argv[i + 1];
    } else {
      return false;
    }
  }
  return argc % 2 == 1;
}

std::string number(int value) { return std::to_string(value); }

// Elements below a group at `depth` (the level's children are at depth 2):
// a box and an action at every depth, two subgroups down to depth 7, and a
// row of objects and actions at depth 8.
void addGroup(pugi::xml_node parent, int depth, int& serial) {
  pugi::xml_node group = parent.append_child("Group");
  group.append_attribute("name") = ("group" + number(++serial)).c_str();
  group.append_attribute("x") = serial % 50;
  pugi::xml_node box = group.append_child("Cube");
  box.append_attribute("name") = ("box" + number(++serial)).c_str();
  box.append_attribute("y") = 10;
  pugi::xml_node step = group.append_child("Increment");
  step.append_attribute("var") = "counter";
  step.append_attribute("value") = 1;
  if (depth + 1 < kDepth) {
    addGroup(group, depth + 1, serial);
    addGroup(group, depth + 1, serial);
    return;
  }
  for (int i = 0; i < 4; ++i) {
    pugi::xml_node ball = group.append_child("Sphere");
    ball.append_attribute("name") = ("ball" + number(++serial)).c_str();
    ball.append_attribute("radius") = 20;
    pugi::xml_node set = group.append_child("Set");
    set.append_attribute("var") = "counter";
    set.append_attribute("value") = "counter + 1";
  }
}

void buildDocument(pugi::xml_document& document, int levels) {
  pugi::xml_node root = document.append_child("Quillmoor3D");
  root.append_attribute("name") = "Benchmark";
  int serial = 0;
  for (int i = 0; i < levels; ++i) {
    pugi::xml_node level = root.append_child("Level");
    level.append_attribute("name") = ("level" + number(i)).c_str();
    pugi::xml_node counter = level.append_child("Var");
    counter.append_attribute("var") = "counter";
    counter.append_attribute("value") = 0;
    addGroup(level, 2, serial);
    addGroup(level, 2, serial);
  }
}

// Elements below the root, and the deepest of them (the root's children
// are at depth 1).
void measure(const pugi::xml_node& node, int depth, int& count, int& deepest) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    ++count;
    deepest = std::max(deepest, depth);
    measure(child, depth + 1, count, deepest);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_NUMERIC, "C");
  Options options;
  if (!readOptions(argc, argv, options)) {
    std::fprintf(stderr, "Usage: %s [--levels <count>] [--runs <count>] [--media-path <path>]\n", argv[0]);
    return 1;
  }
  try {
    pugi::xml_document document;
    buildDocument(document, options.levels);
    int elements = 0;
    int depth = 0;
    measure(document.document_element(), 1, elements, depth);

    CompilerOgre ogre = initOgreHeadless(locateMediaFolder(options.mediaPath));
    auto engine = std::make_unique<Zorvane3DEngine>("ZrvCompiler");
    engine->setupHeadless();

    std::vector<double> seconds;
    std::size_t luaBytes = 0;
    std::size_t errors = 0;
    for (int run = 0; run < options.runs; ++run) {
      const auto start = std::chrono::steady_clock::now();
      const ScriptResult result = compileXmlToLua(*engine, document);
      seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      luaBytes = result.coroutineScript.size();
      errors = result.errors.size();
    }
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];

    std::printf("elements:          %d (nesting depth %d, %d levels)\n", elements, depth, options.levels);
    std::printf("runs:              %d (median taken)\n", options.runs);
    std::printf("time per run:      %.1f ms\n", median * 1e3);
    std::printf("time per element:  %.2f us\n", median * 1e6 / elements);
    std::printf("Lua written:       %zu bytes\n", luaBytes);
    std::printf("Lua per second:    %.2f MB/s\n", static_cast<double>(luaBytes) / median / 1e6);
    std::printf("generation errors: %zu\n", errors);
    engine.reset();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Error: %s\n", error.what());
    return 1;
  }
  return 0;
}
