/*
 * Turns a game document into a map from URL to the elements that need it, and holds the helpers
 * that write to the asset cache and scale progress. For each element the code schema tells which
 * attributes carry assets; their values or defaults are split, extended by companion rules and
 * made into URLs by the path manager. The same expansion can be run on a single value without a
 * document. The engine's parts are taken once, on construction, and without a schema the
 * collection finds nothing.
 */
#include "engine/assets/AssetLoader.h"

#include "engine/assets/AssetPathManager.h"
#include "engine/assets/VideoWarmup.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/CodeSchema.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/script/ScriptParser.h"
#include "utils/account/ApiConfig.h"
#include "utils/core/ZrvLog.h"
#include "utils/net/MyHttpClient.h"
#include "utils/storage/AssetNames.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/ShippedPictures.h"
#include "utils/storage/XmlTreeWalk.h"

#include <pugixml.hpp>

#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace Zorvane3D {

namespace {

constexpr const char* kCacheName = "Zorvane3D";

using AssetNames::isUsableAssetPath;
using AssetNames::splitPieces;

}  // namespace

AssetLoader::AssetLoader()
    : engine(Zorvane3DEngine::getEngine()),
      assetBaseUrl(ApiConfig::prodApiBaseUrl + "/editor/"),
      assetPathManager(std::make_unique<AssetPathManager>()),
      videoWarmup(std::make_shared<VideoWarmup>()) {
  // Without an engine these pointers stay empty: no script parser means no schema and so no
  // assets, and no material manager means that no material counts as loaded.
  if (engine) {
    materialManager = engine->getMaterialManager();
    scriptParser = engine->getScriptParser();
    httpClient = engine->getHttpClient();
  }
}

// Defined here because the header only declares AssetPathManager, and destroying the unique_ptr
// needs the complete type.
AssetLoader::~AssetLoader() = default;

void AssetLoader::Clear() {
  loadedAssets.clear();
  planeTextures.clear();
  // The scene that drew them is gone.
  forgetDrawnResources();
}

bool AssetLoader::HasAssets(const pugi::xml_node& element, std::vector<std::string>& paths) {
  SubDirTable subDirs;
  return HasAssetsWithSubDirs(element, paths, subDirs);
}

bool AssetLoader::HasAssetsWithSubDirs(const pugi::xml_node& element, std::vector<std::string>& paths,
                                       SubDirTable& subDirs) {
  // Emptied before any early return, since collectNode hands in the same vector for one node after
  // another and a false result must not leave old paths behind.
  paths.clear();
  CodeSchema* schema = scriptParser ? scriptParser->schema.get() : nullptr;
  if (!schema || element.type() != pugi::node_element) return false;
  const pugi::xml_node command = schema->getCommand(element.name());
  if (!command || std::strcmp(command.attribute("hasAssets").value(), "true") != 0) return false;
  for (const pugi::xml_node& definition : schema->getAssetsAttributes(element.name())) {
    const char* attributeName = definition.attribute("name").value();
    if (*attributeName == '\0') continue;
    std::string value;
    std::string subDir;
    // An attribute that is present wins even when its value is empty; the default and its
    // sub-directory count only when it is absent.
    if (const pugi::xml_attribute own = element.attribute(attributeName)) {
      value = own.value();
    } else {
      value = definition.attribute("default").value();
      subDir = definition.attribute("defaultSubDir").value();
    }
    const std::vector<std::string> expanded = expandAttributeValue(value, definition.attribute("additionalFiles").value());
    if (!subDir.empty()) {
      // The default's sub-directory holds the default itself, not its companions.
      for (const std::string& piece : splitPieces(value, ',')) subDirs[piece] = subDir;
    }
    paths.insert(paths.end(), expanded.begin(), expanded.end());
  }
  return !paths.empty();
}

std::vector<std::string> AssetLoader::expandAttributeValue(const std::string& value, const std::string& rules) {
  std::vector<std::string> paths;
  for (const std::string& piece : splitPieces(value, ',')) {
    // The program's own pictures are in its media folder: nothing to fetch.
    if (ShippedPictures::isShipped(piece)) continue;
    if (isUsableAssetPath(piece)) paths.push_back(piece);
    // Runs even for a piece that was not usable itself, since each companion's name is checked on
    // its own. A piece's companions come right after it in the list.
    addAdditionalAssetFiles(piece, rules, paths);
  }
  return paths;
}

// Uses the given value as it stands: unlike the walk over elements, it puts no schema default in
// place of an empty one.
std::vector<std::string> AssetLoader::expandAssetValue(const std::string& nodeName, const std::string& attributeName,
                                                       const std::string& value) {
  CodeSchema* schema = scriptParser ? scriptParser->schema.get() : nullptr;
  if (!schema) return {};
  const pugi::xml_node command = schema->getCommand(nodeName);
  if (!command || std::strcmp(command.attribute("hasAssets").value(), "true") != 0) return {};
  for (const pugi::xml_node& definition : schema->getAssetsAttributes(nodeName)) {
    if (attributeName == definition.attribute("name").value()) {
      return expandAttributeValue(value, definition.attribute("additionalFiles").value());
    }
  }
  return {};
}

void AssetLoader::addAdditionalAssetFiles(const std::string& assetPath, const std::string& rules,
                                          std::vector<std::string>& paths) {
  if (rules.empty()) return;
  const auto dot = assetPath.rfind('.');
  // A path without a dot serves as its own extension and stem. With the rule "obj=mtl,png",
  // "trees/oak.obj" adds "trees/oak.mtl" and "trees/oak.png".
  const std::string extension = dot == std::string::npos ? assetPath : assetPath.substr(dot + 1);
  const std::string stem = dot == std::string::npos ? assetPath : assetPath.substr(0, dot);
  for (const std::string& rule : splitPieces(rules, ';')) {
    const auto equals = rule.find('=');
    // Case counts, so "obj=mtl" does not apply to "oak.OBJ". The loop goes on after a match, and a
    // second rule for the same extension adds its companions too.
    if (equals == std::string::npos || rule.compare(0, equals, extension) != 0) continue;
    for (const std::string& companion : splitPieces(rule.substr(equals + 1), ',')) {
      std::string path = stem + "." + companion;
      if (isUsableAssetPath(path)) paths.push_back(std::move(path));
    }
  }
}

int AssetLoader::collectAssetNodesFromXml(pugi::xml_document* document, AssetUrlMap& urlMap, bool skipLoadedMaterials) {
  urlMap.clear();
  const int documentVersion = assetPathManager->getVersionFromXml(document);
  ZrvLog::message("AssetLoader: Using Version " + std::to_string(documentVersion) + " as document default version.");
  // Without a document the caller still gets a version, with an empty map.
  if (!document) return documentVersion;
  // Shared by all nodes of the walk to save allocations; their contents mean something only within
  // one collectNode call.
  std::vector<std::string> paths;
  SubDirTable subDirs;
  XmlTreeWalk::preOrder(*document, [&](pugi::xml_node node) {
    collectNode(node, documentVersion, skipLoadedMaterials, paths, subDirs, urlMap);
    return XmlTreeWalk::Step::Into;
  });
  return documentVersion;
}

void AssetLoader::collectNode(const pugi::xml_node& node, int documentVersion, bool skipLoadedMaterials,
                              std::vector<std::string>& paths, SubDirTable& subDirs, AssetUrlMap& urlMap) {
  // HasAssetsWithSubDirs only adds to this table. An entry kept from an earlier element would send
  // a path of the same name on this one to the wrong asset folder.
  subDirs.clear();
  if (!HasAssetsWithSubDirs(node, paths, subDirs)) return;
  for (const std::string& path : paths) {
    const int version = assetPathManager->getAssetVersion(node, documentVersion);
    // A path that came from a default with a sub-directory is addressed by the node name belonging
    // to that folder's asset type instead of the element's own name.
    const auto subDir = subDirs.find(path);
    const std::string nodeName =
        subDir == subDirs.end() ? node.name() : assetPathManager->getNodeNameForAssetType(subDir->second);
    std::string url = tryBuildAssetUrl(version, nodeName, path);
    if (url.empty()) continue;
    ZrvLog::message("AssetLoader: Built URL '" + url + "' from asset path '" + path + "' using version " +
                    std::to_string(version));
    AssetNode record = AssetNode::of(node, path, url);
    if (skipLoadedMaterials && isLoadedMaterial(record)) continue;
    // Elements sharing a URL gather under one key, so a single result can serve them all; records
    // keep document order within it.
    urlMap[url].push_back(std::move(record));
  }
}

// Only invalid_argument becomes an empty URL, which collectNode skips; any other exception passes
// through to the caller.
std::string AssetLoader::tryBuildAssetUrl(int version, const std::string& nodeName, const std::string& path) const {
  try {
    return assetPathManager->buildAssetUrl(version, nodeName, path);
  } catch (const std::invalid_argument& e) {
    // One bad user id must not leave the rest of the game's assets out.
    ZrvLog::message(std::string("AssetLoader: ") + e.what());
    return {};
  }
}

// Without a material manager the answer is false, so the record stays in the map.
bool AssetLoader::isLoadedMaterial(const AssetNode& record) const {
  return record.elementName == "Material" && !record.materialName.empty() && materialManager &&
         materialManager->isMaterialLoaded(record.materialName);
}

std::string AssetLoader::getAssetBaseUrl(const pugi::xml_node& element) const {
  return assetBaseUrl + AssetNames::assetTypeOfNode(element.name()) + "/";
}

void AssetLoader::writeAssetToCache(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  if (name.empty()) return;
  const std::string folder = FileManager::getAssetsCachePath(kCacheName);
  // No cache folder: the asset is not kept (the folder's lookup said why).
  if (folder.empty()) return;
  // Checked before the join below, because a name with ".." parts could otherwise lead the write
  // above the cache folder.
  if (!FileManager::staysInsideFolder(folder, name)) {
    ZrvLog::message("AssetLoader: Not writing '" + ZrvLog::printable(name) + "': it leads outside the asset cache");
    return;
  }
  FileManager::writeBinaryFile(folder + "/" + name, bytes);
}

std::function<void(double)> AssetLoader::mapProgressWindow(std::function<void(double)> progress, double low,
                                                           double high) {
  // Calling an empty std::function throws, so an empty callback is handed back as empty instead of
  // being wrapped.
  if (!progress) return {};
  // The callback is moved into the lambda and so outlives this call. With a window of 0.85 to 1, a
  // fraction of 0.5 is reported as 0.85 + 0.15 * 0.5 = 0.925.
  return [progress = std::move(progress), low, high](double fraction) { progress(low + (high - low) * fraction); };
}

}  // namespace Zorvane3D
