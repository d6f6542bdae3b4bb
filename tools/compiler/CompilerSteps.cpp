/*
 * Provides the stages of one compiler run, from finding the media folder to writing the results.
 * The schema loaded from that folder feeds both the script parser and the assets document.
 * compileXmlToLua moves its document into the process-wide store, so generateAssetsXml cannot use
 * that same object afterwards. The generated program is checked as a whole before it is returned,
 * and the text outputs all go through writeOutputFile.
 */
#include "tools/compiler/CompilerSteps.h"

#include "engine/document/CodeSchema.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/script/LuaChunkCheck.h"
#include "engine/script/ScriptParser.h"
#include "engine/script/ScriptResult.h"
#include "utils/core/InstallFile.h"
#include "utils/export/GamePackage.h"
#include "utils/storage/AtomicFileWriter.h"
#include "utils/storage/CaseBlindFolder.h"
#include "utils/storage/KnownFolders.h"
#include "utils/storage/XmlUtils.h"

#include <OgreLogManager.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string_view>
#include <stdexcept>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

// Must equal the default of CompilerArgs::mediaPath, since locateMediaFolder recognises the
// default by this text. Typing "--media-path Media" therefore means the folder beside the program
// too.
constexpr const char* kDefaultMediaPath = "Media";

// Lua's limit on the functions one function may hold.
constexpr std::size_t kMaxFunctionsInOneFunction = 131071;

// Counts plain text matches, also inside strings, comments and longer names. For "function" the
// count can thus be too high but never too low, and too high costs only an extra compile. The word
// must not be empty, because the search advances by its length.
std::size_t countWord(std::string_view text, std::string_view word) {
  std::size_t count = 0;
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + word.size())) {
    ++count;
  }
  return count;
}

}  // namespace

// Defined here, where Ogre::LogManager is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
CompilerOgre::CompilerOgre() = default;
CompilerOgre::CompilerOgre(CompilerOgre&&) noexcept = default;
CompilerOgre& CompilerOgre::operator=(CompilerOgre&&) noexcept = default;

CompilerOgre::~CompilerOgre() = default;

std::string locateMediaFolder(const std::string& mediaPath) {
  if (mediaPath != kDefaultMediaPath) return mediaPath;
  const fs::path beside = KnownFolders::besideProgram(kDefaultMediaPath);
  const auto match = findFolderIgnoringCase(beside.parent_path(), kDefaultMediaPath);
  // Without a match the plain default path is returned, so that requireFolder can name it in its
  // error.
  return (match ? *match : beside).string();
}

CompilerOgre initOgreHeadless(const std::string& mediaPath) {
  InstallFile::requireFolder(mediaPath);
  CompilerOgre ogre;
  ogre.logManager = std::make_unique<Ogre::LogManager>();
  // The flags make it the default log, keep it off the console and leave the file output on. The
  // caller must hold the returned object for as long as anything logs.
  ogre.logManager->createLog("ZrvCompiler.log", true, false, false);
  return ogre;
}

std::shared_ptr<CodeSchema> loadCodeSchema(const std::string& mediaPath) {
  return CodeSchema::fromFile((fs::path(mediaPath) / "codeSchema.xml").string());
}

std::unique_ptr<ScriptParser> createScriptParser(std::shared_ptr<CodeSchema> schema) {
  return std::make_unique<ScriptParser>(std::move(schema));
}

ScriptResult compileXmlToLua(ScriptParser& parser, pugi::xml_document&& document) {
  // Documents live in the process's one store, as in the engine.
  const auto store = ZrvSourceFiles::getInstance();
  store->updateSourceDocument(std::move(document));
  pugi::xml_document* main = store->getMainSourceFile();
  if (!main || !main->document_element()) throw std::runtime_error("Failed to load XML into source files");
  ScriptResult result = parser.getScriptWithCodeBlocksCheckedAside(main);
  checkProgramAsAWhole(result.coroutineScript);
  return result;
}

void checkProgramAsAWhole(const std::string& program) {
  // Elements are compiled one by one as they are generated. A limit that
  // only a whole function can cross (the functions it holds: one or more
  // per object of the game) is checked on the whole program, when it has
  // enough functions to cross it.
  if (countWord(program, "function") <= kMaxFunctionsInOneFunction) return;
  LuaChunkCheck check;
  if (!check.validateScript(program, "=program")) {
    throw std::runtime_error("the game is too large for one Lua program: " + check.getLastValidationError());
  }
}

bool writeOutputFile(const std::string& path, const std::string& text, std::string& error) {
  return AtomicFileWriter::write(path, text.data(), text.size(), error);
}

bool generateAssetsXml(const pugi::xml_document& document, CodeSchema& schema, const std::string& path,
                       std::string& error) {
  const pugi::xml_document assets = schema.generateAssetsXml(document);
  std::ostringstream text;
  assets.save(text, XmlUtils::indentFor(assets, "  "), pugi::format_default, pugi::encoding_utf8);
  return writeOutputFile(path, text.str(), error);
}

std::string metaJsonText(const ScriptResult& result) {
  // ordered_json keeps the keys in the order they are added here.
  nlohmann::ordered_json meta;
  meta["compilerVersion"] = GamePackage::kCompilerVersion;
  meta["yieldCount"] = result.yieldCount;
  return meta.dump(2) + "\n";
}

bool generateMetaJson(const ScriptResult& result, const std::string& path, std::string& error) {
  return writeOutputFile(path, metaJsonText(result), error);
}

}  // namespace Zorvane3D
