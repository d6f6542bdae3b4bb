// The files a model brings, by the one rule of what comes with a model
// (listModelNamedFiles): for a downloaded model, what its text names in one
// batch from below its own URL folder, then what its libraries and
// materials name in a second, stored flat in the cache under their file
// names in lower case, where the model's reader looks beside the model; for
// a local model, copied from its local asset folders into its own folder in
// the cache, under the paths it gives them. Nothing is guessed from a
// model's extension.
#include "engine/assets/AssetLoader.h"

#include "engine/models/ModelSideFiles.h"
#include "utils/core/ZrvLog.h"
#include "utils/net/IMyHttpClient.h"
#include "utils/storage/AtomicFileWriter.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/ModelSideFileNames.h"
#include "utils/storage/SideFilePath.h"
#include "utils/storage/SideFileRefusal.h"

#include <algorithm>
#include <filesystem>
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
// they are kept under their lower-case file names.
std::shared_ptr<ModelSideFiles> cachedSideFiles(const std::string& model) {
  return ModelSideFiles::inFolders(kOwner, model,
                                   {{FileManager::getAssetsCachePath("Zorvane3D"), AssetFolderFile::Links::Refuse,
                                     SideFileFolder::Layout::ByLowerCaseFileName}});
}

// What a downloaded model's `name` is fetched as, below the model's URL
// folder: the path it names there (another machine's path by its file
// name).
std::string remotePath(const std::string& name) { return SideFilePath::of(name).value_or(name); }

// A local model's own folder in the cache, emptied: what an earlier load
// put there may be gone from the store since.
std::filesystem::path freshCacheFolder(const std::string& modelName) {
  const std::string cache = FileManager::getAssetsCachePath("Zorvane3D");
  const std::string cacheName = FileManager::toLocalCacheFileName(modelName);
  if (cache.empty() || cacheName.empty()) return {};
  const std::filesystem::path own = std::filesystem::path(cache) / SideFilePath::folderOf(cacheName);
  std::string error;
  if (!FileManager::removeTree(own.string(), error)) {
    ZrvLog::message(std::string(kOwner) + ": Not caching the files of " + ZrvLog::printable(modelName) + ": " + error);
    return {};
  }
  return own;
}

void writeCachedSideFile(const std::filesystem::path& own, const std::string& path,
                         const std::vector<std::uint8_t>& bytes) {
  const std::filesystem::path target = own / path;
  std::error_code ec;
  std::filesystem::create_directories(target.parent_path(), ec);
  std::string error;
  if (ec || !AtomicFileWriter::write(target, bytes.data(), bytes.size(), error)) {
    ZrvLog::message(std::string(kOwner) + ": Not caching " + ZrvLog::printable(path) + ": " +
                    (ec ? ec.message() : error));
  }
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
      if (!remoteRefusal(name) && !isCached(base + remotePath(name))) {
        appendOnce(companionUrls, seen, base + remotePath(name));
      }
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
    // What the text names was asked for with the model's first batch; one
    // the server did not have is not asked for again.
    for (const std::string& name : ModelSideFileNames::namedBy(result->responseBody, extractUrlExtension(result->url))) {
      seen.insert(base + remotePath(name));
    }
    // What a library names is fetched from the model's folder too: the
    // model's reader looks for it beside the model.
    for (const std::string& name :
         listSideFiles(modelFileName(result->url), result->responseBody, sideFiles->importerCompanions())) {
      if (isFetchable(name, *sideFiles) && !isCached(base + remotePath(name))) {
        appendOnce(textureUrls, seen, base + remotePath(name));
      }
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
  const std::string name = modelFileName(result.url);
  const auto sideFiles = ModelSideFiles::inFolders(kOwner, result.url, localAssets.sideFileFolders(name));
  refuseTextNames(result, *sideFiles, sideFileRefusal);
  const std::filesystem::path own = freshCacheFolder(name);
  // Cached in the model's own folder under the paths it gives them, where
  // its reader asks for them.
  for (const std::string& named : listSideFiles(name, result.responseBody, sideFiles->importerCompanions())) {
    const auto bytes = sideFiles->read(named);
    if (bytes && !bytes->empty() && !own.empty()) writeCachedSideFile(own, *SideFilePath::of(named), *bytes);
  }
}

}  // namespace Zorvane3D
