/*
 * Fills an export's media folder with the files that an XML asset list refers to, sorted into one
 * subfolder per asset type. The references are collected first and their number fixed as the job's
 * total; then each is copied from the local library, taken from the HTTP client's cache or
 * downloaded. Downloads can finish after bundle has returned, so a shared state carries the
 * counters, errors and callbacks. Each reference must end in exactly one completeOne, whether it
 * worked or not, because the call that reaches the total reports the result. A failed asset does
 * not stop the others: it is recorded as an error and listed as left out.
 */
#include "utils/export/AssetBundler.h"

#include "utils/core/ZrvLog.h"
#include "utils/export/AssetBundlerJob.h"
#include "utils/export/ExportStaging.h"
#include "utils/net/IMyHttpClient.h"
#include "utils/net/ServiceReach.h"
#include "utils/storage/AssetNames.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"
#include "utils/storage/XmlTreeWalk.h"

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace Zorvane3D {

using namespace AssetBundlerJob;

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLocalAssetPrefix = "local:";

void log(const std::string& message) { ZrvLog::message("AssetBundler: " + ZrvLog::printable(message)); }

// One asset reference of the list.
struct AssetRef {
  std::string attrValue;
  std::string assetType;  // also the media subfolder that receives the file
};

using ExpandValue = decltype(AssetBundleInput::expandValue);

// Every asset reference below the root, in document order, each
// node|attribute|value once. The root's own attributes are the game's ids
// ("guidId"), not assets. Walks without recursion: lists come nested
// arbitrarily deep.
void collectAssets(pugi::xml_node root, std::vector<AssetRef>& refs, std::unordered_set<std::string>& seen,
                   const ExpandValue& expandValue) {
  XmlTreeWalk::preOrderWithDepth(root, [&](pugi::xml_node node, int depth) {
    // The root's attributes are skipped, but the walk still goes on to its children.
    if (depth == 0 || node.type() != pugi::node_element) return XmlTreeWalk::Step::Into;
    const std::string nodeName = node.name();
    const std::string assetType = AssetNames::assetTypeOfNode(nodeName);
    for (const pugi::xml_attribute attribute : node.attributes()) {
      const std::string attributeName = attribute.name();
      const std::string value = attribute.value();
      if (attributeName == "name" || attributeName == "id" || value.empty()) continue;
      const std::vector<std::string> paths =
          expandValue ? expandValue(nodeName, attributeName, value) : std::vector<std::string>{value};
      for (const std::string& path : paths) {
        // The key includes node and attribute, so one path used by two attributes is listed twice.
        // bundleOne recognises the second by its destination.
        if (!path.empty() && seen.insert(nodeName + "|" + attributeName + "|" + path).second) {
          refs.push_back({path, assetType});
        }
      }
    }
    return XmlTreeWalk::Step::Into;
  });
}

// A file name that, joined to the type folder, names a file inside it.
bool isUsableFileName(const std::string& name) {
  // bundleOne passes names already cut at the last separator, so there this catches the empty rest
  // of "a/b/" as well as "." and "..", which would lead out of a plain file name.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// The first value placed at each destination of the job's references, and
// where its bytes come from: a second value from the same source is the
// same file, any other would overwrite it.
struct Placement {
  std::string source;
  std::string attrValue;
};
using Placements = std::unordered_map<std::string, Placement>;

void placeLocal(const State& state, const AssetRef& ref, const std::string& fileName, const std::string& destination) {
  const std::string sourcePath = LocalStorage::getAssetFilePath(ref.assetType, fileName);
  // The export's own copy: a disk that fills up is said as such.
  const std::error_code error = ExportStaging::copyFile(sourcePath, destination);
  if (error) {
    state->recordError("local asset copy failed (" + ref.assetType + "/" + fileName + "): " + error.message());
    // The destination serves as the key, so a later arrived call for the same destination can take
    // the entry back.
    state->leaveOut(destination, AssetNames::shownName(ref.attrValue), libraryCopyFailure(sourcePath, error));
  } else if (ref.assetType == "models") {
    bundleLocalSideFiles(state, sourcePath, destination);
  }
  // Comes after the side files, so the job cannot end while this model is still being handled.
  state->completeOne();
}

void placeCloud(const State& state, const AssetBundleInput& input, const AssetRef& ref, const fs::path& typeFolder,
                const std::string& destination) {
  // Without a resolver the address is empty, which ends the same way as an asset that cannot be
  // resolved.
  const std::string url = input.resolver ? input.resolver(ref.attrValue, ref.assetType) : std::string();
  if (url.empty()) {
    state->recordError("could not resolve URL for asset: " + ref.attrValue);
    state->leaveOut(destination, ref.attrValue, "it has no download address");
    state->completeOne();
    return;
  }
  // Values starting with "local:" went to placeLocal, so a local address here belongs to a value
  // not marked as local and cannot be downloaded.
  if (url.rfind("local://", 0) == 0) {
    state->recordError("resolver returned local:// url, expected a local: attrValue: " + ref.attrValue);
    state->leaveOut(destination, ref.attrValue, "it has no download address");
    state->completeOne();
    return;
  }
  const std::shared_ptr<IMyHttpClient>& client = input.httpClient;
  if (!client) {
    state->recordError("no http client to download " + url);
    state->leaveOut(destination, ref.attrValue, "download failed: no network client");
    state->completeOne();
    return;
  }
  const bool model = ref.assetType == "models";
  const std::string folder = typeFolder.string();
  // A cached file is written during this call, so its completeOne runs before bundle moves on to
  // the next reference.
  if (client->isUrlInCache(url)) {
    std::vector<std::uint8_t> bytes;
    const bool read = client->getFromCache(url, bytes);
    if (read && writeBytes(destination, bytes)) {
      if (model) bundleCloudSideFiles(state, client, url, bytes, folder);
    } else {
      state->recordError("cache read/write failed for " + url);
      state->leaveOut(destination, ref.attrValue,
                      read ? "could not be written to the export" : "could not be read from the download cache");
    }
    state->completeOne();
    return;
  }
  // The client keeps this callback until it has run: a weak reference
  // back to the client keeps the two from holding each other.
  std::weak_ptr<IMyHttpClient> weakClient = client;
  // The callback may run after bundle has returned, when input and ref are gone. It therefore
  // holds copies, and its share of the state keeps the job alive.
  client->httpGet(
      url.c_str(),
      [state, destination, url, model, weakClient, folder, name = ref.attrValue](std::shared_ptr<HttpRequestData> data) {
        try {
          // A successful answer with an empty body counts as a failed download, so no empty file
          // is put in the export.
          const bool fetched = data && data->success && !data->responseBody.empty();
          if (fetched && writeBytes(destination, data->responseBody)) {
            if (model) bundleCloudSideFiles(state, weakClient.lock(), url, data->responseBody, folder);
          } else {
            const std::string unreached = ServiceReach::unreachedBy(data.get());
            // Falls back to the status number, such as "status 404", or "status 0" when there is
            // no response object at all.
            const std::string why =
                !unreached.empty() ? unreached : "status " + std::to_string(data ? data->statusCode : 0);
            state->recordError("download failed (" + why + ") for " + url);
            state->leaveOut(destination, name, fetched ? "could not be written to the export" : "download failed: " + why);
          }
        } catch (...) {
          // Nothing may leave the callback before completeOne: a reference that is never counted
          // would keep the job from ever ending.
          state->recordCurrentException();
        }
        state->completeOne();
      },
      true, 3, false, false, {});
}

// Picks the destination and settles whether this reference is the one to fill it. Paths that
// return early complete the reference here; otherwise placeLocal or placeCloud does.
void bundleOne(const State& state, const AssetBundleInput& input, const AssetRef& ref, Placements& placements) {
  const fs::path typeFolder = fs::path(input.outputMediaDir) / ref.assetType;
  // A folder that cannot be made fails the copy or write below, which says so.
  std::error_code ignored;
  fs::create_directories(typeFolder, ignored);

  const bool local = ref.attrValue.compare(0, kLocalAssetPrefix.size(), kLocalAssetPrefix) == 0;
  // "local:trees/oak.png" and "trees/oak.png" both become "oak.png"; folders in the value are not
  // kept.
  const std::string fileName = baseName(local ? ref.attrValue.substr(kLocalAssetPrefix.size()) : ref.attrValue);
  if (!isUsableFileName(fileName)) {
    state->recordError("unusable asset name: " + ref.attrValue);
    // No destination exists for such a name, so the key is made from the value, with a prefix that
    // sets it apart from destination keys.
    state->leaveOut("name:" + ref.attrValue, ref.attrValue, "its name is no file name");
    state->completeOne();
    return;
  }
  const std::string destinationName = local ? FileManager::toLocalCacheFileName(fileName) : fileName;
  const std::string destination = (typeFolder / destinationName).string();
  // Local files are looked up by type and bare name, so "local:a/x.png" and "local:b/x.png" are
  // one source. For cloud values the whole value counts: "a/x.png" and "b/x.png" differ and
  // collide over x.png.
  const std::string source = local ? std::string(kLocalAssetPrefix) + fileName : ref.attrValue;
  // try_emplace leaves an existing entry as it is, so placed then points to the asset that came
  // first and keeps the name.
  const auto [placed, first] = placements.try_emplace(destination, Placement{source, ref.attrValue});
  if (!first) {
    if (placed->second.source != source) {
      state->recordError("two assets share the file name " + destinationName + ": " + placed->second.attrValue +
                         ", " + ref.attrValue);
      // Not keyed by the destination, which belongs to the first asset: that one's arrival must
      // not remove this entry.
      state->leaveOut("name:" + ref.attrValue, AssetNames::shownName(ref.attrValue),
                      "its file name is taken by " + AssetNames::shownName(placed->second.attrValue));
    }
    state->completeOne();
    return;
  }
  // A model's companion may have landed there already: the same file.
  if (!state->claim(destination)) {
    // Still counted, because the total includes this reference although there is nothing left to
    // copy.
    state->completeOne();
    return;
  }
  if (local) {
    placeLocal(state, ref, fileName, destination);
  } else {
    placeCloud(state, input, ref, typeFolder, destination);
  }
}

// An exception from the caller's function is logged and goes no further, so it cannot reach the
// HTTP client or make bundle report a second time.
void callCompletion(const AssetBundler::Completion& onComplete, bool ok, const std::string& message,
                    const std::vector<LeftOutAsset>& leftOut) {
  if (!onComplete) return;
  try {
    onComplete(ok, message, leftOut);
  } catch (const std::exception& e) {
    log(std::string("completion callback threw: ") + e.what());
  } catch (...) {
    log("completion callback threw an unknown exception");
  }
}

}  // namespace

namespace AssetBundlerJob {

void BundleState::completeOne() {
  // fetch_add hands every caller a different number. With a total of 3 the calls see 1, 2 and 3,
  // and only the last goes on to the completion.
  const int done = completed.fetch_add(1) + 1;
  const int all = total.load();
  if (onProgress) {
    try {
      onProgress(done, all);
    } catch (...) {
      // A throwing progress callback becomes an error of the job, which then ends with ok false,
      // but the count goes on.
      recordCurrentException();
    }
  }
  // ended is also set by bundle when it stops on an exception, so whichever side sets it first is
  // the one that reports.
  if (done != all || ended.exchange(true)) return;
  std::string message;
  std::vector<LeftOutAsset> assets;
  {
    // The results are copied under the lock and handed over after it is released, so the caller's
    // function never runs with the mutex held.
    std::lock_guard<std::mutex> lock(errorMutex);
    message = errors;
    assets.reserve(leftOut.size());
    for (const auto& [key, asset] : leftOut) assets.push_back(asset);
  }
  callCompletion(onComplete, message.empty(), message, assets);
}

// The first reason given for a key stays; later ones are dropped. The set finds duplicates while
// the vector keeps the order, so both change under the same lock.
void BundleState::leaveOut(const std::string& key, const std::string& name, const std::string& reason) {
  std::lock_guard<std::mutex> lock(errorMutex);
  if (leftOutKeys.insert(key).second) leftOut.push_back({key, {name, reason}});
}

// Takes back only the left-out entry. The text already added to errors stays, so the job still
// ends with ok false.
void BundleState::arrived(const std::string& key) {
  std::lock_guard<std::mutex> lock(errorMutex);
  if (leftOutKeys.erase(key) == 0) return;
  leftOut.erase(std::remove_if(leftOut.begin(), leftOut.end(), [&](const auto& entry) { return entry.first == key; }),
                leftOut.end());
}

void BundleState::recordError(const std::string& message) {
  {
    std::lock_guard<std::mutex> lock(errorMutex);
    if (!errors.empty()) errors += '\n';
    errors += message;
  }
  // Logged after the lock is released, so other threads do not wait for the log.
  log(message);
}

// To be called from a catch block only: the bare throw rethrows the exception being handled, and
// without one it ends the program.
void BundleState::recordCurrentException() {
  try {
    throw;
  } catch (const std::exception& e) {
    recordError(std::string("AssetBundler exception: ") + e.what());
  } catch (...) {
    recordError("AssetBundler unknown exception");
  }
}

// True for the first caller of a destination only. Checking and inserting are one step under the
// lock, so two threads cannot both win.
bool BundleState::claim(const std::string& destination) {
  std::lock_guard<std::mutex> lock(claimedMutex);
  return claimed.insert(destination).second;
}

// After this the next claim of the same destination succeeds again.
void BundleState::releaseClaim(const std::string& destination) {
  std::lock_guard<std::mutex> lock(claimedMutex);
  claimed.erase(destination);
}

// Accepts both kinds of separator on every platform. A path ending in one gives "".
std::string baseName(const std::string& path) {
  const auto separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// Returns the part after the last dot, without the dot: "a.tar.gz" gives "gz", while "a" and "a."
// give "". It expects a bare file name, since a dot in a folder name would count too.
std::string extensionOf(const std::string& fileName) {
  const auto dot = fileName.rfind('.');
  return dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
}

bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::error_code ec;
  // The error is not looked at, because a missing folder makes the open below fail.
  fs::create_directories(fs::path(path).parent_path(), ec);
  std::ofstream file(fs::path(path), std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closed explicitly so that buffered bytes are flushed before the check; a full disk may show
  // only at this point.
  file.close();
  return !file.fail();
}

}  // namespace AssetBundlerJob

void AssetBundler::bundle(const AssetBundleInput& input, Progress onProgress, Completion onComplete) {
  // Declared outside the try block so that the handlers can tell whether the job had started and
  // whether it has already reported.
  State state;
  std::optional<std::pair<bool, std::string>> endedEarly;
  try {
    if (input.outputMediaDir.empty()) {
      endedEarly.emplace(false, "outputMediaDir is empty");
    } else {
      pugi::xml_document document;
      const pugi::xml_parse_result parsed = document.load_file(fs::path(input.assetsXmlPath).c_str());
      std::vector<AssetRef> refs;
      std::unordered_set<std::string> seen;
      if (parsed) collectAssets(document.document_element(), refs, seen, input.expandValue);
      if (!parsed) {
        endedEarly.emplace(false, std::string("failed to parse assets.xml: ") + parsed.description());
      } else if (refs.empty()) {
        // A list without references is a success with nothing to do. It has to be reported here,
        // since no completeOne will ever run.
        endedEarly.emplace(true, std::string());
      } else if (refs.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2)) {
        // Half the int range leaves the counters room to grow beyond the references themselves.
        throw std::length_error("too many asset references: " + std::to_string(refs.size()));
      } else {
        state = std::make_shared<BundleState>();
        // Set before the first reference is handled, because local copies and cached files
        // complete inside the loop. Counted up along the way, the first of three would look like 1
        // of 1 and end the job.
        state->total = static_cast<int>(refs.size());
        state->onProgress = std::move(onProgress);
        // Copied, unlike onProgress, because the early end at the bottom may still need it.
        state->onComplete = onComplete;
        state->modelSideFiles = input.modelSideFiles;
        Placements placements;
        for (const AssetRef& ref : refs) bundleOne(state, input, ref, placements);
      }
    }
  } catch (const std::exception& e) {
    // The references not handled never complete, so the job's own
    // completion cannot come as well.
    if (!state || !state->ended.exchange(true)) endedEarly.emplace(false, std::string("AssetBundler exception: ") + e.what());
  } catch (...) {
    if (!state || !state->ended.exchange(true)) endedEarly.emplace(false, "AssetBundler unknown exception");
  }
  // Stays empty when the job reports for itself, possibly later from a download's callback. The
  // call is outside the try block, after every early end has been decided.
  if (endedEarly) callCompletion(onComplete, endedEarly->first, endedEarly->second, {});
}

}  // namespace Zorvane3D
