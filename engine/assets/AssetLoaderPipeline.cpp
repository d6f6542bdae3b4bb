// The loading pipeline: collect, split local from remote, read or download,
// cache and prepare each asset, bring in what models name, register the
// cache with OGRE, then complete once.
#include "engine/assets/AssetLoader.h"

#include "engine/assets/AssetPathManager.h"
#include "engine/assets/UnreadableFiles.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/MaterialManager.h"
#include "utils/core/ZrvLog.h"
#include "utils/net/HttpRequestData.h"
#include "utils/net/IMyHttpClient.h"
#include "utils/net/ServiceReach.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/ImageResampler.h"

#include <pugixml.hpp>

namespace Zorvane3D {

namespace {

// What is said of a picture whose header declares more pixels than may be
// decoded; empty for every other file.
std::string oversizedPicture(const std::string& assetPath, const std::vector<std::uint8_t>& bytes) {
  // Both stay zero unless the header can be read. A picture whose header is unreadable also yields
  // an empty string, so it goes on to createMaterialFromTexture and is reported there as not being
  // a picture.
  int width = 0;
  int height = 0;
  if (!UnreadableFiles::isPictureName(assetPath) || !ImageResampler::readDimensions(bytes, width, height)) return "";
  return ImageResampler::overLimits(width, height);
}

}  // namespace

// Everything needed from the document is copied into the URL map before the download begins. The
// completion is wrapped rather than called here, so the wait for the video player comes after the
// assets. A null document completes at once, without that wait.
void AssetLoader::LoadXmlAssets(pugi::xml_document* document, Completion completion, Progress progress,
                                int retries) {
  if (!document) {
    if (completion) completion();
    return;
  }
  collectPlaneMaterials(document);
  AssetUrlMap urlMap;
  collectAssetNodesFromXml(document, urlMap, true);
  // Started before the downloads so that the two run side by side. It is false when the document
  // uses no video or the player is already warm, and the wrapped completion then passes straight
  // through.
  const bool gate = startVideoWarmupFor(document);
  // Nothing below reads the document again: it may be gone before the
  // downloads end.
  downloadAndProcessAssets(std::move(urlMap), wrapWithVideoWarmupGate(std::move(completion), gate),
                           std::move(progress), retries);
}

// Loads what a single element names, with the same pipeline but no video gate and no progress
// reports.
void AssetLoader::LoadNodeAssets(const pugi::xml_node& element, int documentVersion, Completion completion,
                                 int retries) {
  std::vector<std::string> paths;
  if (!HasAssets(element, paths)) {
    if (completion) completion();
    return;
  }
  AssetUrlMap urlMap;
  for (const std::string& path : paths) {
    const int version = assetPathManager->getAssetVersion(element, documentVersion);
    std::string url = tryBuildAssetUrl(version, element.name(), path);
    // No URL means this path was refused, and only it is skipped. If every path is refused, the
    // map stays empty and the pipeline completes at once.
    if (url.empty()) continue;
    urlMap[url].push_back(AssetNode::of(element, path, url));
  }
  downloadAndProcessAssets(std::move(urlMap), std::move(completion), {}, retries);
}

// A record counts as loaded if its material is loaded or its URL is marked in loadedAssets. Failed
// fetches are never marked, so a document naming such a file keeps answering false unless a loaded
// material covers it.
bool AssetLoader::IsAssetsLoaded(pugi::xml_document* document) {
  if (!document) return true;
  AssetUrlMap urlMap;
  collectAssetNodesFromXml(document, urlMap, false);
  for (const auto& [url, records] : urlMap) {
    const auto loaded = loadedAssets.find(url);
    const bool urlLoaded = loaded != loadedAssets.end() && loaded->second;
    for (const AssetNode& record : records) {
      if (!isLoadedMaterial(record) && !urlLoaded) return false;
    }
  }
  return true;
}

void AssetLoader::downloadAndProcessAssets(AssetUrlMap urlMap, Completion completion, Progress progress,
                                           int retries) {
  // With nothing to load, the completion runs directly and finalizeAssetPipeline is skipped, so
  // setupAssets is not called on this path.
  if (urlMap.empty()) {
    if (completion) completion();
    return;
  }
  Results localResults;
  std::vector<std::string> remoteUrls;
  partitionByLocality(urlMap, localResults, remoteUrls);
  ZrvLog::message("AssetLoader: URLs to load: " + std::to_string(remoteUrls.size()) + " remote, " +
                  std::to_string(localResults.size()) + " local");
  // Local files are handled before any request is sent, while the map is still here: it is moved
  // into the download callback below.
  processHttpResults(localResults, urlMap);
  // Without a client each remote URL still goes through processHttpResult as a failure, so the
  // user gets a report for it, and the pipeline completes instead of waiting for an answer.
  if (remoteUrls.empty() || !httpClient) {
    for (const std::string& url : remoteUrls) {
      HttpRequestData unsent;
      unsent.url = url;
      unsent.clientError = "no HTTP client";
      processHttpResult(unsent, urlMap);
    }
    finalizeAssetPipeline(std::move(localResults), std::move(completion), std::move(progress), retries);
    return;
  }
  // Downloading fills the first 85 percent of the caller's progress and the later steps the rest:
  // a download half done reports 0.425.
  Progress downloadWindow = mapProgressWindow(progress, 0, 0.85);
  // The callback takes over the map, the completion and the local results, because this method may
  // have returned when it runs. It holds the loader by plain pointer, so the loader must outlive
  // the request.
  httpClient->httpGetMulti(
      remoteUrls,
      [this, urlMap = std::move(urlMap), completion = std::move(completion),
       laterWindow = mapProgressWindow(progress, 0.85, 1.0), retries,
       localResults = std::move(localResults)](Results remoteResults) {
        processHttpResults(remoteResults, urlMap);
        // The local results were processed earlier and are added only now, so that the search for
        // model textures sees local and remote models together.
        remoteResults.insert(remoteResults.end(), localResults.begin(), localResults.end());
        finalizeAssetPipeline(std::move(remoteResults), completion, laterWindow, retries);
      },
      true, retries, std::move(downloadWindow), false);
}

void AssetLoader::partitionByLocality(const AssetUrlMap& urlMap, Results& localResults,
                                      std::vector<std::string>& remoteUrls) {
  // The map has one entry per URL, so a file named by several elements is read or downloaded once
  // and shared by their records.
  for (const auto& entry : urlMap) {
    if (AssetLoader::isLocalUrl(entry.first)) {
      localResults.push_back(makeLocalRequestResult(entry.first));
    } else {
      remoteUrls.push_back(entry.first);
    }
  }
}

std::shared_ptr<HttpRequestData> AssetLoader::makeLocalRequestResult(const std::string& url) const {
  auto result = std::make_shared<HttpRequestData>();
  result->url = url;
  // The status is 200 even if the read below fails. reportFetchFailure relies on this: a local URL
  // with status 200 and no success means the file was not found.
  result->statusCode = 200;
  result->completed = true;
  const std::string rest = url.substr(AssetLoader::kLocalScheme.size());
  const auto slash = rest.find('/');
  if (slash != std::string::npos) {
    result->success = localAssets.read(rest.substr(0, slash), rest.substr(slash + 1), result->responseBody);
  }
  return result;
}

void AssetLoader::processHttpResults(const Results& results, const AssetUrlMap& urlMap) {
  for (const auto& result : results) {
    if (result) processHttpResult(*result, urlMap);
  }
}

void AssetLoader::processHttpResult(HttpRequestData& result, const AssetUrlMap& urlMap) {
  const auto found = urlMap.find(result.url);
  // An empty body is no asset: it is neither cached nor marked. The HTTP
  // client has made its retries: the failure is final.
  if (!result.success || result.responseBody.empty()) {
    ZrvLog::message("Failed to fetch data for url " + result.url);
    if (found != urlMap.end()) reportFetchFailure(result, found->second);
    return;
  }
  // An answer under a URL that no record asked for is neither cached nor marked.
  if (found == urlMap.end()) return;
  for (const AssetNode& record : found->second) proccessAssetNode(record, result.responseBody);
  // The mark means that the bytes arrived, not that they could be used: a picture refused in
  // proccessAssetNode is still marked here.
  loadedAssets[result.url] = true;
}

// The order of the tests matters. Success here can only mean an empty body, and a missing local
// file must be told apart before the remote status codes are looked at. A 503 without a client
// error gives "HTTP 503", and a status of zero asks ServiceReach for the reason.
void AssetLoader::reportFetchFailure(const HttpRequestData& result, const std::vector<AssetNode>& records) {
  std::string_view why = UnreadableFiles::kNotDownloaded;
  std::string detail;
  if (result.success || (isLocalUrl(result.url) && result.statusCode == 200)) {
    why = result.success ? UnreadableFiles::kEmpty : UnreadableFiles::kNotFound;
  } else if (result.statusCode == 404 || result.statusCode == 410) {
    why = UnreadableFiles::kNotFound;
  } else if (!result.clientError.empty()) {
    detail = result.clientError;
  } else {
    detail = result.statusCode > 0 ? "HTTP " + std::to_string(result.statusCode) : ServiceReach::unreachedBy(&result);
    if (detail.empty()) detail = "no answer";
  }
  // One report per record, so each block naming the file gets its own.
  for (const AssetNode& record : records) {
    if (UnreadableFiles::isReported(record.assetPath)) {
      UnreadableFiles::report(record.blockId, record.assetPath, why, detail);
    }
  }
}

void AssetLoader::proccessAssetNode(const AssetNode& record, std::vector<std::uint8_t>& bytes) {
  if (AssetLoader::isLocalUrl(record.url)) {
    const std::string rest = record.url.substr(AssetLoader::kLocalScheme.size());
    const auto slash = rest.find('/');
    if (slash != std::string::npos) {
      // Local files are copied into the cache by file name, while remote ones go through the HTTP
      // client, which is skipped if it already holds the URL.
      writeAssetToCache(FileManager::toLocalCacheFileName(rest.substr(slash + 1)), bytes);
    }
  } else if (httpClient && !httpClient->isUrlInCache(record.url)) {
    httpClient->addToCache(record.url, bytes, false);
  }
  // These two need only the cached bytes at this stage; no material is made from them here.
  if (record.elementName == "Material" || record.elementName == "LoadSound") return;
  // Refused from its header: a small file can declare more pixels than
  // can be decoded, and "not a picture" would send the user looking for
  // the wrong fault.
  if (const std::string over = oversizedPicture(record.assetPath, bytes); !over.empty()) {
    UnreadableFiles::report(record.blockId, record.assetPath, UnreadableFiles::kTooLarge, over);
  } else if (!createMaterialFromTexture(record.assetPath, bytes)) {
    UnreadableFiles::report(record.blockId, record.assetPath, UnreadableFiles::kNotAPicture);
  }
}

void AssetLoader::finalizeAssetPipeline(Results results, Completion completion, Progress progress, int retries) {
  // setupAssets must run before the caller's completion, which may then count on the assets being
  // set up. The step is handed to discoverAndDownloadModelTextures, so it follows the textures
  // that models name.
  Completion finalStep = [this, completion = std::move(completion)] {
    if (engine) engine->setupAssets();
    if (completion) completion();
  };
  discoverAndDownloadModelTextures(results, std::move(finalStep), std::move(progress), retries);
}

}  // namespace Zorvane3D
