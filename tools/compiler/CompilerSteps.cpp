#include "tools/compiler/CompilerSteps.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/CodeSchema.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/script/ScriptParser.h"
#include "engine/script/ScriptResult.h"
#include "utils/storage/AtomicFileWriter.h"

#include <OgreLogManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

constexpr const char* kDefaultMediaPath = "Media";

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

}  // namespace

CompilerOgre::CompilerOgre() = default;
CompilerOgre::CompilerOgre(CompilerOgre&&) noexcept = default;
CompilerOgre& CompilerOgre::operator=(CompilerOgre&&) noexcept = default;

CompilerOgre::~CompilerOgre() {
  root.reset();
  logManager.reset();
}

std::string locateMediaFolder(const std::string& mediaPath) {
  std::error_code ec;
  if (mediaPath != kDefaultMediaPath || fs::exists(mediaPath, ec)) return mediaPath;
  std::vector<std::string> matches;
  for (const auto& entry : fs::directory_iterator(".", ec)) {
    const std::string name = entry.path().filename().string();
    if (equalsIgnoringCase(name, mediaPath) && entry.is_directory(ec)) matches.push_back(name);
  }
  if (matches.empty()) return mediaPath;
  // Directory order is arbitrary: the same folder is chosen on every run.
  return *std::min_element(matches.begin(), matches.end());
}

CompilerOgre initOgreHeadless(const std::string& mediaPath) {
  std::error_code ec;
  if (!fs::is_directory(mediaPath, ec)) throw std::runtime_error("media folder '" + mediaPath + "' does not exist");
  CompilerOgre ogre;
  ogre.logManager = std::make_unique<Ogre::LogManager>();
  ogre.logManager->createLog("ZrvCompiler.log", true, false, false);
  ogre.root = std::make_unique<Ogre::Root>("", "", "ZrvCompiler.log");
  auto& resources = Ogre::ResourceGroupManager::getSingleton();
  resources.addResourceLocation(mediaPath, "FileSystem", Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME,
                                false, true);
  resources.initialiseAllResourceGroups();
  return ogre;
}

ScriptResult compileXmlToLua(Zorvane3DEngine& engine, const pugi::xml_document& document) {
  std::ostringstream text;
  document.save(text, "\t", pugi::format_indent);
  // The engine keeps its documents in the process's one store.
  const auto store = ZrvSourceFiles::getInstance();
  store->updateSourceFile(text.str());
  pugi::xml_document* main = store->getMainSourceFile();
  if (!main || !main->document_element()) throw std::runtime_error("Failed to load XML into source files");
  const auto parser = engine.getScriptParser();
  if (!parser) throw std::runtime_error("ScriptParser not available");
  return parser->getScriptWithCodeBlocks(main);
}

bool writeOutputFile(const std::string& path, const std::string& text, std::string& error) {
  return AtomicFileWriter::write(path, text.data(), text.size(), error);
}

bool generateAssetsXml(const pugi::xml_document& document, CodeSchema& schema, const std::string& path,
                       std::string& error) {
  const pugi::xml_document assets = schema.generateAssetsXml(document);
  std::ostringstream text;
  assets.save(text, "  ", pugi::format_default, pugi::encoding_utf8);
  return writeOutputFile(path, text.str(), error);
}

std::string metaJsonText(const ScriptResult& result) {
  nlohmann::ordered_json meta;
  meta["compilerVersion"] = kCompilerVersion;
  meta["yieldCount"] = result.yieldCount;
  return meta.dump(2) + "\n";
}

bool generateMetaJson(const ScriptResult& result, const std::string& path, std::string& error) {
  return writeOutputFile(path, metaJsonText(result), error);
}

}  // namespace Zorvane3D
