// Measures the script compiler against Lua's own compiler. It writes a game
// document of N objects made of every command of the schema, with
// nested blocks of game logic (functions, loops, conditions),
// runs ZrvCompiler on it as a child process and `luac5.4 -p` on the Lua it
// wrote, and prints the medians and their ratio. A flat document of a given
// size shows that the time grows in proportion to the document.
//
//   ZrvCompilerBenchmark [--objects N] [--runs N] [--flat-mb N] [--media-path PATH]
//                        [--compiler PATH] [--luac PATH]
//
// With ZRV_BENCHMARK_KEEP set, the documents and their Lua stay in the
// temporary folder it names, for profiling.

#include "engine/document/CodeSchema.h"
#include "tools/compiler/BenchmarkGame.h"
#include "tools/compiler/CompilerSteps.h"

#include <pugixml.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

using namespace Zorvane3D;
namespace fs = std::filesystem;

namespace {

struct Options {
  int objects = 2400;
  int runs = 5;
  int flatMegabytes = 50;
  std::string mediaPath = "Media";
  std::string compiler;
  std::string luac = "luac5.4";
};

bool readOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--objects") {
      options.objects = std::max(1, std::atoi(value.c_str()));
    } else if (name == "--runs") {
      options.runs = std::max(1, std::atoi(value.c_str()));
    } else if (name == "--flat-mb") {
      options.flatMegabytes = std::max(0, std::atoi(value.c_str()));
    } else if (name == "--media-path") {
      options.mediaPath = value;
    } else if (name == "--compiler") {
      options.compiler = value;
    } else if (name == "--luac") {
      options.luac = value;
    } else {
      return false;
    }
  }
  return argc % 2 == 1;
}

// Wall-clock seconds of one run of a program; throws when it fails.
struct ProgramRun {
  double seconds = 0;
  int exitCode = 0;
};

// Runs a program with its output thrown away and its errors in `errors`.
ProgramRun runProgram(const std::vector<std::string>& arguments, const std::string& errors) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + arguments[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {seconds, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
}

double timeProgram(const std::vector<std::string>& arguments) {
  const ProgramRun run = runProgram(arguments, "/dev/null");
  if (run.exitCode != 0) throw std::runtime_error(arguments[0] + " failed");
  return run.seconds;
}

// The compiler's "Error: " line, for a refused document.
std::string errorLineOf(const fs::path& errors) {
  std::ifstream in(errors);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Error: ", 0) == 0) return line;
  }
  return "no error line";
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Every command of the schema that a game can hold.
std::vector<pugi::xml_node> gameCommands(CodeSchema& schema) {
  std::vector<pugi::xml_node> commands;
  for (const pugi::xml_node& command : schema.getCommands("")) {
    const std::string name = command.attribute("name").value();
    if (schema.isCommand(name) && !command.attribute("unimplemented") && !command.attribute("assetLibraryPreset")) {
      commands.push_back(command);
    }
  }
  return commands;
}

void writeFile(const fs::path& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file || std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fclose(file) != 0) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

struct Timing {
  std::size_t xmlBytes = 0;
  std::size_t luaBytes = 0;
  double compile = 0;
  double luac = 0;
  // The compiler's error when it refused the document; then luac is not run.
  std::string refusal;
};

Timing measure(const Options& options, const std::string& xml, const fs::path& folder, int runs) {
  const fs::path input = folder / "benchmark.xml";
  const fs::path output = folder / "benchmark.lua";
  writeFile(input, xml);
  const fs::path errors = folder / "compiler-errors.txt";
  std::vector<double> compile;
  std::vector<double> luac;
  // Taken in turns, so both see the same load on a shared machine.
  for (int run = 0; run < runs; ++run) {
    const ProgramRun compiled = runProgram(
        {options.compiler, "--input", input.string(), "--output", output.string(), "--media-path", options.mediaPath},
        errors.string());
    if (compiled.exitCode != 0) return {xml.size(), 0, compiled.seconds, 0, errorLineOf(errors)};
    compile.push_back(compiled.seconds);
    luac.push_back(timeProgram({options.luac, "-p", output.string()}));
  }
  return {xml.size(), static_cast<std::size_t>(fs::file_size(output)), median(compile), median(luac), ""};
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_NUMERIC, "C");
  Options options;
  if (!readOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "Usage: %s [--objects N] [--runs N] [--flat-mb N] [--media-path PATH] [--compiler PATH] "
                 "[--luac PATH]\n",
                 argv[0]);
    return 1;
  }
  try {
    if (options.compiler.empty()) options.compiler = (fs::read_symlink("/proc/self/exe").parent_path() / "ZrvCompiler").string();
    options.mediaPath = fs::absolute(locateMediaFolder(options.mediaPath)).string();

    std::vector<pugi::xml_node> commands;
    std::shared_ptr<CodeSchema> schema = loadCodeSchema(options.mediaPath);
    commands = gameCommands(*schema);
    if (commands.empty()) throw std::runtime_error("the schema lists no command");

    const fs::path folder = fs::temp_directory_path() / ("zrv-compiler-benchmark-" + std::to_string(getpid()));
    fs::create_directories(folder);

    std::printf("commands:                 %zu\n", commands.size());
    const Timing game = measure(options, buildBenchmarkGame(commands, options.objects, false), folder, options.runs);
    if (!game.refusal.empty()) throw std::runtime_error("the compiler refused the game: " + game.refusal);
    std::printf("objects:                  %d (%zu bytes of XML, %zu bytes of Lua)\n", options.objects,
                game.xmlBytes, game.luaBytes);
    std::printf("runs:                     %d (medians)\n", options.runs);
    std::printf("ZrvCompiler:              %.1f ms\n", game.compile * 1e3);
    std::printf("luac5.4 -p:               %.1f ms\n", game.luac * 1e3);
    std::printf("ratio:                    %.2f\n", game.compile / game.luac);

    if (options.flatMegabytes > 0) {
      // Objects of the same mix in one level, as many as fill the size.
      const double bytesPerObject = static_cast<double>(game.xmlBytes) / options.objects;
      const int flatObjects = static_cast<int>(options.flatMegabytes * 1e6 / bytesPerObject);
      const Timing flat = measure(options, buildBenchmarkGame(commands, flatObjects, true), folder, 1);
      std::printf("flat document:            %d objects, %.1f MB of XML, %.1f MB of Lua\n", flatObjects,
                  flat.xmlBytes / 1e6, flat.luaBytes / 1e6);
      std::printf("ZrvCompiler:              %.2f s (%.1f ms per MB of XML; %.1f for the game above)\n",
                  flat.compile, flat.compile * 1e3 / (flat.xmlBytes / 1e6), game.compile * 1e3 / (game.xmlBytes / 1e6));
      if (flat.refusal.empty()) {
        std::printf("luac5.4 -p:               %.2f s (ratio %.2f)\n", flat.luac, flat.compile / flat.luac);
      } else {
        std::printf("refused:                  %s\n", flat.refusal.c_str());
      }
    }
    if (std::getenv("ZRV_BENCHMARK_KEEP")) {
      std::printf("files kept in:            %s\n", folder.c_str());
    } else {
      fs::remove_all(folder);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Error: %s\n", error.what());
    return 1;
  }
  return 0;
}
