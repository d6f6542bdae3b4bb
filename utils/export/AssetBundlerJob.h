#pragma once

// The bookkeeping of one AssetBundler job, shared by its two source files
// (the bundler and its companion step); not for other users.

#include "utils/export/AssetBundler.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Zorvane3D {

class IMyHttpClient;

namespace AssetBundlerJob {

using SideFileRule = decltype(AssetBundleInput::modelSideFiles);

// One job: a task is one reference of the assets list or one companion file
// a model brings. Every task ends with exactly one completeOne; a task that
// finds companions raises `total` for them before it completes, so
// `completed` reaches `total` once, when nothing is pending. Owned by the
// running bundle call and every pending callback.
struct BundleState {
  std::atomic<int> total{0};
  std::atomic<int> completed{0};
  std::mutex errorMutex;
  std::string errors;  // guarded by errorMutex; messages joined by line feeds
  // Guarded by errorMutex: what is not in the media folder, each under the
  // key of where it would have gone.
  std::vector<std::pair<std::string, LeftOutAsset>> leftOut;
  std::unordered_set<std::string> leftOutKeys;  // guarded by errorMutex
  std::mutex claimedMutex;
  std::unordered_set<std::string> claimed;  // guarded by claimedMutex; destinations taken
  AssetBundler::Progress onProgress;
  AssetBundler::Completion onComplete;
  SideFileRule modelSideFiles;
  // Set by whoever calls the completion first, so it is called once.
  std::atomic<bool> ended{false};

  // Counts one finished task, reports progress, and completes the job when
  // it was the last. The caller's callbacks run with no lock held; what
  // they throw is logged and goes no further.
  void completeOne();
  // Records one message for the completion and logs it.
  void recordError(const std::string& message);
  // Records what a step threw, in the job's exception sentences.
  void recordCurrentException();
  // Records that the file the game calls `name` is not carried, and why;
  // `key` is where it would have gone (once per key).
  void leaveOut(const std::string& key, const std::string& name, const std::string& reason);
  // The file at `key` came after all, from another task.
  void arrived(const std::string& key);
  // True only for the caller that added the destination.
  bool claim(const std::string& destination);
  void releaseClaim(const std::string& destination);
};

using State = std::shared_ptr<BundleState>;

// The part after the last "/" or "\"; empty when the path ends in one.
std::string baseName(const std::string& path);
// Creates or truncates the file, and the folders it is in, and writes all
// bytes; true without error.
bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
// The extension after the last ".", case kept; empty without one.
std::string extensionOf(const std::string& fileName);

// A model copied from the user's asset library to `destination` brings the
// files it names (the job's `modelSideFiles`) from its own folder into
// the destination's own folder (SideFilePath::folderOf). Synchronous.
void bundleLocalSideFiles(const State& state, const std::string& sourcePath, const std::string& destination);
// A model downloaded from `modelUrl` brings the files it names, fetched
// from its URL folder: first what its text names, then, with those at
// hand, the rest of what it names. The fetches end in the client's
// callbacks.
void bundleCloudSideFiles(const State& state, const std::shared_ptr<IMyHttpClient>& client,
                          const std::string& modelUrl, const std::vector<std::uint8_t>& modelBytes,
                          const std::string& typeFolder);

}  // namespace AssetBundlerJob
}  // namespace Zorvane3D
