// The files a model brings: the material libraries an OBJ names and the
// textures of its materials, fetched from the model's own folder into the
// cache (flat, under their file names, where OGRE looks beside the model)
// or, for the user's own models, copied from the local asset folders.
#include "engine/assets/AssetLoader.h"

#include "engine/models/ModelCompanionName.h"
#include "engine/models/ModelSideFiles.h"
#include "utils/core/ZrvLog.h"
#include "utils/net/IMyHttpClient.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"
#include "utils/storage/ObjCompanions.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace Zorvane3D {

namespace {

bool isFetchedModel(const std::shared_ptr<HttpRequestData>& result) {
  return result && result->success && !result->responseBody.empty() && AssetLoader::isModelFileUrl(result->url);
}

constexpr const char* kOwner = "AssetLoader";

// Why a name inside a downloaded file is not fetched from below the model's
// URL folder: the reasons of sideFileRefusal, or a byte that would change
// the request ("?", "#", "%", a control byte).
std::optional<std::string> remoteRefusal(const std::string& name) {
  if (auto reason = sideFileRefusal(name)) return reason;
  const bool changesRequest = std::any_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || c == '?' || c == '#' || c == '%';
  });
  if (changesRequest) return std::string("it would change the request");
  return std::nullopt;
}

bool isFetchable(const std::string& name, ModelSideFiles& sideFiles) {
  const auto reason = remoteRefusal(name);
  if (reason) sideFiles.refuse(name, *reason);
  return !reason;
}

// A downloaded model's side files: those already in the asset cache, where
// they are kept under their lower-case bare names.
std::shared_ptr<ModelSideFiles> cachedSideFiles(const std::string& model) {
  return ModelSideFiles::inFolders(
      kOwner, model, {{FileManager::getAssetsCachePath("Zorvane3D"), AssetFolderFile::Links::Refuse, true}});
}

// A local model's side files: the user's own, which the asset library keeps
// as links to the user's files.
std::shared_ptr<ModelSideFiles> localSideFiles(const std::string& model) {
  constexpr auto follow = AssetFolderFile::Links::FollowLast;
  return ModelSideFiles::inFolders(kOwner, model,
                                   {{LocalStorage::getAssetsPath("models"), follow, false},
                                    {LocalStorage::getAssetsPath("textures"), follow, false}});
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
    if (AssetLoader::isLocalUrl(result->url)) {
      resolveLocalModelDependencies(*result);
      continue;
    }
    // Refused names are logged by the texture step, which sees them all.
    const std::string base = extractUrlBaseDir(result->url);
    for (const std::string& name :
         ObjCompanions::extractCompanionFiles(result->responseBody, extractUrlExtension(result->url))) {
      if (!remoteRefusal(name) && !isCached(base + name)) appendOnce(companionUrls, seen, base + name);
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
    if (!isFetchedModel(result) || AssetLoader::isLocalUrl(result->url)) continue;
    const std::string extension = extractUrlExtension(result->url);
    const std::string base = extractUrlBaseDir(result->url);
    // The model's own names first, so that each refused one is logged as
    // the model gives it.
    const auto sideFiles = cachedSideFiles(result->url);
    std::vector<std::string> names;
    if (Zorvane3DUtils::toLower(extension) == "obj") {
      for (const std::string& library : ObjCompanions::extractCompanionFiles(result->responseBody, extension)) {
        std::vector<std::uint8_t> bytes;
        if (!isFetchable(library, *sideFiles) || !readCached(base + library, bytes)) continue;
        appendAll(names, ObjCompanions::extractTexturesFromMtl(bytes));
      }
    }
    appendAll(names, extractTexturePathsFromModel(result->responseBody, extension, sideFiles->importerCompanions()));
    for (const std::string& name : names) {
      if (isFetchable(name, *sideFiles) && !isCached(base + name)) appendOnce(textureUrls, seen, base + name);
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
  const auto sideFiles = localSideFiles(result.url);
  // Libraries and textures are cached under their bare names, beside the
  // model, where its reader asks for them. The model's own names come
  // first, so that each refused one is logged as the model gives it.
  std::vector<std::string> names;
  for (const std::string& library : ObjCompanions::extractCompanionFiles(result.responseBody, extension)) {
    const auto bytes = sideFiles->read(library);
    if (!bytes || bytes->empty()) continue;
    writeAssetToCache(companionResourceName(library).value_or(""), *bytes);
    appendAll(names, ObjCompanions::extractTexturesFromMtl(*bytes));
  }
  appendAll(names, extractTexturePathsFromModel(result.responseBody, extension, sideFiles->importerCompanions()));
  for (const std::string& name : names) {
    const auto bytes = sideFiles->read(name);
    if (bytes && !bytes->empty()) writeAssetToCache(companionResourceName(name).value_or(""), *bytes);
  }
}

}  // namespace Zorvane3D
