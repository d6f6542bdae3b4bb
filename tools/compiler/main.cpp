#include "engine/document/CodeSchema.h"
#include "engine/document/SchemaValidator.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/script/ScriptParser.h"
#include "engine/script/ScriptResult.h"
#include "tools/compiler/BatchHeap.h"
#include "tools/compiler/CompilerArgs.h"
#include "tools/compiler/CompilerSteps.h"
#include "utils/export/GamePackage.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/XmlParseFailure.h"

#include <pugixml.hpp>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace Zorvane3D;

namespace {

// A compile's heap peaks near 80 times the document's size.
std::size_t batchHeapSize(const std::string& inputPath) {
  constexpr std::uintmax_t kMin = std::uintmax_t{32} << 20;
  constexpr std::uintmax_t kMax = std::uintmax_t{1} << 30;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(inputPath, ec);
  return static_cast<std::size_t>(ec ? kMin : std::clamp(size * 80, kMin, kMax));
}

void printError(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

// Why the input did not load: where and why it does not parse, or why it
// could not be read.
std::string loadFailure(const pugi::xml_parse_result& parsed, const std::string& path) {
  if (parsed.status == pugi::status_file_not_found || parsed.status == pugi::status_io_error ||
      parsed.status == pugi::status_out_of_memory) {
    return parsed.description();
  }
  std::ifstream in(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return XmlParseFailure::of(parsed, text).message();
}

void printSuccess(const std::string& line) { std::fprintf(stdout, "%s\n", line.c_str()); }

// Prints the outcome of the schema check; true when there were issues.
bool reportSchemaIssues(const pugi::xml_document& document, CodeSchema& schema, const std::string& inputPath) {
  const std::vector<std::string> issues = SchemaValidator::validate(document.document_element(), schema, 200);
  if (issues.empty()) {
    printSuccess("Schema validation: OK (" + inputPath + ")");
    return false;
  }
  printError("Schema validation: " + std::to_string(issues.size()) + " issue(s) in '" + inputPath + "':");
  for (const auto& issue : issues) printError("  - " + issue);
  return true;
}

// The generated program, its assets document and its metadata. An output
// that could not be written fails the run: the export would otherwise pack
// a game without it.
int compileAndWrite(pugi::xml_document&& document, const std::shared_ptr<CodeSchema>& schema,
                    const CompilerArgs& args) {
  // The generator is the whole of the headless engine a compile needs; a
  // failure to make it keeps the message callers know.
  std::unique_ptr<ScriptParser> parser;
  try {
    parser = createScriptParser(schema);
  } catch (const std::exception& error) {
    printError(std::string("Error: Failed to create engine: ") + error.what());
    return 1;
  }

  ScriptResult result;
  try {
    result = compileXmlToLua(*parser, std::move(document));
  } catch (const std::exception& error) {
    printError(std::string("Error: ") + error.what());
    return 1;
  }
  if (!result.errors.empty()) {
    printError("Compilation warnings/errors:");
    for (const auto& error : result.errors) printError("  " + error.message);
  }
  if (result.coroutineScript.empty()) {
    printError("Error: Script compilation produced empty output.");
    return 1;
  }

  std::string reason;
  if (!writeOutputFile(args.outputPath, result.coroutineScript, reason)) {
    ZrvLog::error("write " + args.outputPath, reason);
    printError("Error: Failed to open output file '" + args.outputPath + "'");
    return 1;
  }
  printSuccess("Successfully compiled '" + args.inputPath + "' -> '" + args.outputPath + "'");

  if (!args.assetsOutputPath.empty()) {
    pugi::xml_document* main = ZrvSourceFiles::getInstance()->getMainSourceFile();
    if (!main) {
      printError("Warning: No source XML available for assets generation");
    } else {
      if (!generateAssetsXml(*main, *schema, args.assetsOutputPath, reason)) {
        printError("Error: Failed to write assets XML '" + args.assetsOutputPath + "': " + reason);
        return 1;
      }
      printSuccess("Generated assets XML: '" + args.assetsOutputPath + "'");
    }
  }

  if (!args.metaOutputPath.empty()) {
    if (!generateMetaJson(result, args.metaOutputPath, reason)) {
      printError("Error: Failed to write meta output file '" + args.metaOutputPath + "': " + reason);
      return 1;
    }
    printSuccess("Generated metadata: '" + args.metaOutputPath + "'");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Documents and generated Lua write and read numbers with "%f".
  std::setlocale(LC_NUMERIC, "C");
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--version") {
      std::printf("%d\n", GamePackage::kCompilerVersion);
      return 0;
    }
  }

  CompilerArgs args;
  if (!parseArgs(argc, argv, args)) return 1;
  prepareBatchHeap(batchHeapSize(args.inputPath));

  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_file(args.inputPath.c_str());
  if (!parsed) {
    printError("Error: Failed to parse XML file '" + args.inputPath + "': " + loadFailure(parsed, args.inputPath));
    return 1;
  }

  CompilerOgre ogre;
  try {
    ogre = initOgreHeadless(locateMediaFolder(args.mediaPath));
  } catch (const std::exception& error) {
    printError(std::string("Error: Failed to initialize Ogre: ") + error.what());
    return 1;
  }

  // One schema for the whole run: the check, the generator and the assets
  // document all read it.
  std::shared_ptr<CodeSchema> schema;
  try {
    schema = loadCodeSchema(locateMediaFolder(args.mediaPath));
  } catch (const std::exception& error) {
    printError(std::string("Error: Failed to load the code schema: ") + error.what());
    return 1;
  }
  const bool issues = reportSchemaIssues(document, *schema, args.inputPath);
  // Issues do not stop a compilation: the generator reports what it cannot
  // turn into Lua.
  if (args.validateSchemaOnly) return issues ? 2 : 0;

  return compileAndWrite(std::move(document), schema, args);
}
