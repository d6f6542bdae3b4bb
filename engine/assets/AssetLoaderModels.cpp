// The files a model brings, by the one rule of what comes with a model
// (listModelNamedFiles): for a downloaded model, what its text names in one
// batch from its own URL folder, then what its libraries and materials name
// in a second, stored flat in the cache under their file names in lower
// case, where OGRE looks beside the model; for a local model, copied from
// its local asset folders. Nothing is guessed from a model's extension.
#include "engine/assets/AssetLoader.h"

#include "engine/models/ModelCompanionName.h"
#include "engine/models/ModelSideFiles.h"
#include "utils/core/ZrvLog.h"
#include "utils/net/IMyHttpClient.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/ModelSideFileNames.h"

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

using Refusal = std::optional<std::string> (*)(const std::string& name);

// Logs the refusal of each name the model's text gives before its reader
// runs, so that each is logged as the model writes it, not as the reader
// guesses at the file afterwards.
void refuseTextNames(const HttpRequestData& model, ModelSideFiles& sideFiles, Refusal refusal) {
  for (const std::string& name :
       ModelSideFileNames::namedBy(model.responseBody, AssetLoader::extractUrlExtension(model.url))) {
    if (const auto reason = refusal(name)) sideFiles.refuse(name, *reason);
  }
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

// Two models naming one file fetch it once.
void appendOnce(std::vector<std::string>& urls, std::unordered_set<std::string>& seen, const std::string& url) {
  if (seen.insert(url).second) urls.push_back(url);
}

}  // namespace

bool AssetLoader::isCached(const std::string& url) const {
  return httpClient && (httpClient->isUrlInCache(url) || httpClient->isUrlInFlatCache(url));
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
    // What the text names comes first: the importer reads the buffers, and
    // the libraries name the rest. Refused names are logged by the second
    // step, which sees them all.
    const std::string base = extractUrlBaseDir(result->url);
    for (const std::string& name : ModelSideFileNames::namedBy(result->responseBody, extractUrlExtension(result->url))) {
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
    const std::string base = extractUrlBaseDir(result->url);
    const auto sideFiles = cachedSideFiles(result->url);
    refuseTextNames(*result, *sideFiles, remoteRefusal);
    // What a library names is fetched from the model's folder too: the
    // model's reader looks for it beside the model.
    for (const std::string& name :
         listSideFiles(modelFileName(result->url), result->responseBody, sideFiles->importerCompanions())) {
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
  const auto sideFiles = ModelSideFiles::inFolders(kOwner, result.url, localAssets.sideFileFolders());
  refuseTextNames(result, *sideFiles, sideFileRefusal);
  // Cached under their bare names, beside the model, where its reader asks
  // for them.
  for (const std::string& name :
       listSideFiles(modelFileName(result.url), result.responseBody, sideFiles->importerCompanions())) {
    const auto bytes = sideFiles->read(name);
    if (bytes && !bytes->empty()) writeAssetToCache(companionResourceName(name).value_or(""), *bytes);
  }
}

}  // namespace Zorvane3D
