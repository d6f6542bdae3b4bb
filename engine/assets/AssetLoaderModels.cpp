// The files a model brings: the material libraries an OBJ names and the
// textures of its materials, fetched from the model's own folder into the
// cache (flat, under their file names, where OGRE looks beside the model)
// or, for the user's own models, copied from the local asset folders.
#include "engine/assets/AssetLoader.h"

#include "utils/core/ZrvLog.h"
#include "utils/net/IMyHttpClient.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"
#include "utils/storage/ObjCompanions.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <algorithm>
#include <unordered_set>

namespace Zorvane3D {

namespace {

constexpr const char* kLocalScheme = "local://";

bool isLocalUrl(const std::string& url) { return url.rfind(kLocalScheme, 0) == 0; }

bool isFetchedModel(const std::shared_ptr<HttpRequestData>& result) {
  return result && result->success && !result->responseBody.empty() && AssetLoader::isModelFileUrl(result->url);
}

// Names inside downloaded files are outside input: one that is rooted,
// climbs with "..", or would change the request ("?", "#", "%", control
// bytes) is not looked for.
bool isPlainRelativeName(const std::string& name) {
  if (name.empty() || FileManager::isRootedName(name) || FileManager::hasParentTraversal(name)) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || c == '?' || c == '#' || c == '%';
  });
}

void appendAll(std::vector<std::string>& names, const std::vector<std::string>& more) {
  names.insert(names.end(), more.begin(), more.end());
}

// Two models naming one library or texture fetch it once.
void appendOnce(std::vector<std::string>& urls, std::unordered_set<std::string>& seen, const std::string& url) {
  if (seen.insert(url).second) urls.push_back(url);
}

}  // namespace

bool AssetLoader::isCached(const std::string& url) const {
  return httpClient && (httpClient->isUrlInCache(url) || httpClient->isUrlInFlatCache(url));
}

bool AssetLoader::readCached(const std::string& url, std::vector<std::uint8_t>& bytes) const {
  if (!httpClient) return false;
  bytes.clear();
  if (httpClient->getFromCache(url, bytes) && !bytes.empty()) return true;
  bytes.clear();
  return httpClient->getFromFlatCache(url, bytes) && !bytes.empty();
}

void AssetLoader::discoverAndDownloadModelTextures(const Results& results, Completion completion, Progress progress,
                                                   int retries) {
  std::vector<std::string> companionUrls;
  std::unordered_set<std::string> seen;
  for (const auto& result : results) {
    if (!isFetchedModel(result)) continue;
    if (isLocalUrl(result->url)) {
      resolveLocalModelDependencies(*result);
      continue;
    }
    const std::string base = extractUrlBaseDir(result->url);
    for (const std::string& name :
         ObjCompanions::extractCompanionFiles(result->responseBody, extractUrlExtension(result->url))) {
      if (!isPlainRelativeName(name)) {
        ZrvLog::message("AssetLoader: Skipping material library '" + ZrvLog::printable(name) + "' of " +
                        result->url);
        continue;
      }
      if (!isCached(base + name)) appendOnce(companionUrls, seen, base + name);
    }
  }
  if (companionUrls.empty() || !httpClient) {
    processModelTextureDiscovery(results, std::move(completion), std::move(progress), retries);
    return;
  }
  ZrvLog::message("AssetLoader: Downloading " + std::to_string(companionUrls.size()) +
                  " companion files (e.g. .mtl) from model files");
  Progress companionWindow = mapProgressWindow(progress, 0, 0.5);
  httpClient->httpGetMulti(
      companionUrls,
      [this, results, completion = std::move(completion), textureWindow = mapProgressWindow(progress, 0.5, 1.0),
       retries](const Results&) { processModelTextureDiscovery(results, completion, textureWindow, retries); },
      true, retries, std::move(companionWindow), true);
}

void AssetLoader::processModelTextureDiscovery(const Results& results, Completion completion, Progress progress,
                                               int retries) {
  std::vector<std::string> textureUrls;
  std::unordered_set<std::string> seen;
  for (const auto& result : results) {
    if (!isFetchedModel(result) || isLocalUrl(result->url)) continue;
    const std::string extension = extractUrlExtension(result->url);
    const std::string base = extractUrlBaseDir(result->url);
    std::vector<std::string> names = extractTexturePathsFromModel(result->responseBody, extension);
    if (Zorvane3DUtils::toLower(extension) == "obj") {
      for (const std::string& library : ObjCompanions::extractCompanionFiles(result->responseBody, extension)) {
        std::vector<std::uint8_t> bytes;
        if (!isPlainRelativeName(library) || !readCached(base + library, bytes)) continue;
        appendAll(names, ObjCompanions::extractTexturesFromMtl(bytes));
      }
    }
    for (const std::string& name : names) {
      if (isPlainRelativeName(name) && !isCached(base + name)) appendOnce(textureUrls, seen, base + name);
    }
  }
  if (textureUrls.empty() || !httpClient) {
    if (completion) completion();
    return;
  }
  httpClient->httpGetMulti(
      textureUrls, [completion = std::move(completion)](const Results&) {
        if (completion) completion();
      },
      true, retries, std::move(progress), true);
}

void AssetLoader::resolveLocalModelDependencies(const HttpRequestData& result) {
  const std::string extension = extractUrlExtension(result.url);
  std::vector<std::string> names = extractTexturePathsFromModel(result.responseBody, extension);
  for (const std::string& library : ObjCompanions::extractCompanionFiles(result.responseBody, extension)) {
    // Neither read nor written outside the asset folders.
    if (!isPlainRelativeName(library)) continue;
    std::vector<std::uint8_t> bytes;
    if (!LocalStorage::readLocalAsset("models", library, bytes) || bytes.empty()) continue;
    writeAssetToCache(library, bytes);
    appendAll(names, ObjCompanions::extractTexturesFromMtl(bytes));
  }
  for (const std::string& name : names) {
    if (!isPlainRelativeName(name)) continue;
    std::vector<std::uint8_t> bytes;
    if ((!LocalStorage::readLocalAsset("models", name, bytes) || bytes.empty()) &&
        (!LocalStorage::readLocalAsset("textures", name, bytes) || bytes.empty())) {
      continue;
    }
    writeAssetToCache(name, bytes);
  }
}

}  // namespace Zorvane3D
