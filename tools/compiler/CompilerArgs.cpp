/*
 * Reads the compiler's command line into a CompilerArgs, and prints the usage text to stderr when
 * the run should not go on. parseArgs walks the arguments once, lets valueField find the field an
 * option fills, and checks the required paths at the end. Its false covers both --help and an
 * error, so the caller cannot tell them apart by the result.
 */
#include "tools/compiler/CompilerArgs.h"

#include <cstdio>
#include <string_view>

namespace Zorvane3D {

void printUsage(const char* programName) {
  std::fprintf(stderr,
               "Usage: %s --input <xml_file> --output <lua_file> [--media-path <path>]\n"
               "\n"
               "Converts Zorvane3D XML game files to Lua scripts.\n"
               "\n"
               "Options:\n"
               "  --input <xml_file>      Input XML file path\n"
               "  --output <lua_file>     Output Lua file path\n"
               "  --assets-output <file>  Output assets-only XML (nodes with hasAssets=true)\n"
               "  --meta-output <file>    Output metadata JSON (yieldCount, etc.)\n"
               "  --media-path <path>     Path to Media directory (default: ./Media)\n"
               "  --validate-schema       Validate the input XML against codeSchema and exit (no Lua output)\n"
               "  --help                  Show this help message\n",
               programName);
}

namespace {

// The pointer leads into args, so the caller's write sets the field directly, and a repeated
// option keeps its last value. Null means a flag or an unknown option.
std::string* valueField(std::string_view option, CompilerArgs& args) {
  if (option == "--input") return &args.inputPath;
  if (option == "--output") return &args.outputPath;
  if (option == "--assets-output") return &args.assetsOutputPath;
  if (option == "--meta-output") return &args.metaOutputPath;
  if (option == "--media-path") return &args.mediaPath;
  return nullptr;
}

}  // namespace

bool parseArgs(int argc, char** argv, CompilerArgs& args) {
  const char* programName = argc > 0 ? argv[0] : "ZrvCompiler";
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help") {
      printUsage(programName);
      return false;
    }
    std::string* field = valueField(argument, args);
    // A value option that comes last has nothing to take and ends in the unknown-argument error
    // below.
    if (field && i + 1 < argc) {
      // The next argument is the value, whatever it looks like.
      *field = argv[++i];
      continue;
    }
    if (argument == "--validate-schema") {
      args.validateSchemaOnly = true;
      continue;
    }
    std::fprintf(stderr, "Unknown argument: %s\n", argv[i]);
    printUsage(programName);
    return false;
  }
  // An empty path counts as missing. --input game.xml alone fails, but passes with
  // --validate-schema, which writes no Lua.
  if (!args.inputPath.empty() && (args.validateSchemaOnly || !args.outputPath.empty())) return true;
  std::fprintf(stderr, "Error: --input%s required.\n", args.validateSchemaOnly ? "" : " and --output");
  printUsage(programName);
  return false;
}

}  // namespace Zorvane3D
