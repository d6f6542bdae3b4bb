// The files a model brings into the export's media folder: every file it
// names, by the job's `modelSideFiles` (the game's own rule of what comes
// with a model), under the paths it gives them (SideFilePath): a local
// model's in its own folder beside it, as the game's loader looks for them
// there, a downloaded model's below its folder, as below its URL folder.
// Each file is one more task of the job, and each destination is taken by
// one task only.

#include "utils/core/ZrvLog.h"
#include "utils/export/AssetBundlerJob.h"
#include "utils/net/IMyHttpClient.h"
#include "utils/storage/AssetFolderFile.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"
#include "utils/storage/ModelSideFileNames.h"
#include "utils/storage/SideFileFolders.h"
#include "utils/storage/SideFilePath.h"
#include "utils/storage/SideFileRefusal.h"

#include <atomic>
#include <filesystem>
#include <set>

namespace Zorvane3D::AssetBundlerJob {

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;
using SideFileRead = AssetBundleInput::SideFileRead;
using Links = AssetFolderFile::Links;

void logBundler(const std::string& message) { ZrvLog::message("AssetBundler: " + ZrvLog::printable(message)); }

// The path a model's reference lands under beside the model, when it may be
// looked for at all (as the game's loader takes them). Empty otherwise.
std::string sideFilePath(const std::string& reference) {
  return sideFileRefusal(reference) ? std::string() : *SideFilePath::of(reference);
}

// A regular file of the folder by its path, never waited on.
AssetFolderFile::Outcome readIn(const std::string& folder, const std::string& path, Bytes& bytes, Links links) {
  return folder.empty() ? AssetFolderFile::Outcome::Missing : AssetFolderFile::read(folder, path, bytes, links);
}

// A file name or relative path a model gives, usable below its URL folder:
// nothing that would change the request.
bool isFetchableReference(const std::string& reference) {
  for (const char c : reference) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '%' || c == '?' || c == '#') return false;
  }
  return true;
}

// The URL up to and including its last "/" before any query.
std::string baseUrlOf(const std::string& url) {
  const std::string path = url.substr(0, url.find_first_of("?#"));
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path + "/" : path.substr(0, slash + 1);
}

std::string modelFileName(const std::string& url) { return baseName(url.substr(0, url.find_first_of("?#"))); }

// What the model names, by the job's rule; a rule that throws costs only
// this model's side files.
std::vector<std::string> namedBy(const State& state, const std::string& modelName, const Bytes& model,
                                 const SideFileRead& read) {
  if (!state->modelSideFiles) return {};
  try {
    return state->modelSideFiles(modelName, model, read);
  } catch (...) {
    state->recordCurrentException();
  }
  return {};
}

// A file a model names, as the export's result names it.
std::string shownSideFile(const std::string& reference, const std::string& modelName) {
  return reference + " named by " + modelName;
}

// One local side file: written beside the model unless the job has it.
void placeLocalSideFile(const State& state, const Bytes& bytes, const fs::path& destination, const std::string& shown) {
  if (!state->claim(destination.string())) return;
  ++state->total;
  try {
    if (!writeBytes(destination.string(), bytes)) {
      state->recordError("companion copy failed (" + destination.filename().string() + "): cannot write " +
                         destination.string());
      state->leaveOut(destination.string(), shown, "could not be written to the export");
    }
  } catch (...) {
    state->recordCurrentException();
  }
  state->completeOne();
}

// Fetches one side file of a downloaded model from the cache (under its URL,
// or its lower-cased file name where a played game left it) or the server;
// `after` runs once the fetch has ended, whatever came of it, before the
// task completes.
void fetchCloudCompanion(const State& state, const std::shared_ptr<IMyHttpClient>& client, const std::string& url,
                         const std::string& cacheKey, const std::string& destination, const std::string& shown,
                         const std::function<void()>& after) {
  // Written: an earlier model's fetch of this path may have found nothing.
  const auto write = [state, destination, shown](const Bytes& bytes) {
    if (writeBytes(destination, bytes)) {
      state->arrived(destination);
      return;
    }
    state->recordError("companion write failed: " + destination);
    state->leaveOut(destination, shown, "could not be written to the export");
  };
  try {
    Bytes bytes;
    bool cached = client->getFromCache(url, bytes) && !bytes.empty();
    if (!cached && !FileManager::toCacheFileName(cacheKey).empty()) {
      bytes.clear();
      cached = client->getFromFlatCache(url, bytes) && !bytes.empty();
    }
    if (!cached) {
      client->httpGet(
          url.c_str(),
          [state, url, destination, shown, after, write](std::shared_ptr<HttpRequestData> data) {
            try {
              if (data && data->success && !data->responseBody.empty()) {
                write(data->responseBody);
              } else {
                logBundler("companion not on server, skipped: " + url);
                state->leaveOut(destination, shown, "not on the server");
                state->releaseClaim(destination);
              }
              if (after) after();
            } catch (...) {
              state->recordCurrentException();
            }
            state->completeOne();
          },
          true, 3, false, false, {});
      return;
    }
    write(bytes);
    if (after) after();
  } catch (...) {
    state->recordCurrentException();
  }
  state->completeOne();
}

// A downloaded model whose side files are being fetched beside it.
struct CloudModel {
  State state;
  // The client keeps the fetches' callbacks until they have run: a weak
  // reference back to it keeps the two from holding each other.
  std::weak_ptr<IMyHttpClient> client;
  std::string baseUrl;
  std::string typeFolder;
  std::string name;
  Bytes bytes;
  // What the model's text names, fetched first, as the model writes it.
  std::set<std::string> firstRound;
  // Fetches of the first round still under way, and one for its start.
  std::atomic<int> pending{1};
};

// Claims and fetches what `reference` names from the model's URL folder;
// false when it is refused or the job has it already.
bool fetchSideFile(const std::shared_ptr<CloudModel>& model, const std::shared_ptr<IMyHttpClient>& client,
                   const std::string& reference, const std::function<void()>& after) {
  const std::string shown = shownSideFile(reference, model->name);
  if (const auto refusal = sideFileRefusal(reference)) {
    model->state->leaveOut("refused:" + model->baseUrl + reference, shown, *refusal);
    return false;
  }
  const std::string path = *SideFilePath::of(reference);
  const std::string destination = (fs::path(model->typeFolder) / path).string();
  if (!isFetchableReference(path)) {
    model->state->leaveOut(destination, shown, "its name cannot be asked for");
    return false;
  }
  if (!model->state->claim(destination)) return false;
  ++model->state->total;
  fetchCloudCompanion(model->state, client, model->baseUrl + path, path, destination, shown, after);
  return true;
}

// With what its text names at hand beside it, the rest of what the model
// names: its libraries' pictures, its materials'.
void fetchTheRest(const std::shared_ptr<CloudModel>& model) {
  const std::shared_ptr<IMyHttpClient> client = model->client.lock();
  if (!client) return;
  const std::string folder = model->typeFolder;
  const SideFileRead read = [folder](const std::string& reference) -> std::optional<Bytes> {
    const std::string path = sideFilePath(reference);
    Bytes bytes;
    if (path.empty() || readIn(folder, path, bytes, Links::Refuse) != AssetFolderFile::Outcome::Read) {
      return std::nullopt;
    }
    return bytes;
  };
  for (const std::string& reference : namedBy(model->state, model->name, model->bytes, read)) {
    // Asked for once: one the server did not have gave its claim back.
    if (!model->firstRound.count(reference)) fetchSideFile(model, client, reference, {});
  }
}

void endFirstRoundFetch(const std::shared_ptr<CloudModel>& model) {
  if (--model->pending == 0) fetchTheRest(model);
}

}  // namespace

void bundleLocalSideFiles(const State& state, const std::string& sourcePath, const std::string& destination) {
  if (!state->modelSideFiles) return;
  const fs::path source(sourcePath);
  const std::string sourceFolder = source.parent_path().string();
  // Links are followed, as the asset library imports by link.
  Bytes model;
  if (readIn(sourceFolder, source.filename().string(), model, Links::FollowLast) != AssetFolderFile::Outcome::Read) {
    return;
  }
  // The model's own folder when it has one; a model stored before models
  // had one finds its files by their names beside it or in the texture
  // library, as the game's loader does.
  const std::vector<SideFileFolder> folders = localModelSideFileFolders(
      (source.parent_path() / SideFilePath::folderOf(source.filename().string())).string(), sourceFolder,
      LocalStorage::getAssetsPath("textures"), Links::FollowLast);
  const SideFileRead read = [folders](const std::string& reference) -> std::optional<Bytes> {
    const std::string path = sideFilePath(reference);
    Bytes bytes;
    if (path.empty() || readSideFile(folders, path, bytes) != AssetFolderFile::Outcome::Read) return std::nullopt;
    return bytes;
  };
  const fs::path destinationFolder =
      fs::path(destination).parent_path() / SideFilePath::folderOf(fs::path(destination).filename().string());
  const std::string modelName = source.filename().string();
  for (const std::string& reference : namedBy(state, modelName, model, read)) {
    const std::string shown = shownSideFile(reference, modelName);
    if (const auto refusal = sideFileRefusal(reference)) {
      state->leaveOut("refused:" + destination + "|" + reference, shown, *refusal);
      continue;
    }
    const std::string path = *SideFilePath::of(reference);
    Bytes bytes;
    const AssetFolderFile::Outcome outcome = readSideFile(folders, path, bytes);
    if (outcome == AssetFolderFile::Outcome::Read) {
      placeLocalSideFile(state, bytes, destinationFolder / path, shown);
    } else {
      state->leaveOut((destinationFolder / path).string(), shown,
                      outcome == AssetFolderFile::Outcome::Missing ? "not in the library" : "could not be read");
    }
  }
}

void bundleCloudSideFiles(const State& state, const std::shared_ptr<IMyHttpClient>& client,
                          const std::string& modelUrl, const std::vector<std::uint8_t>& modelBytes,
                          const std::string& typeFolder) {
  if (!client || !state->modelSideFiles) return;
  auto model = std::make_shared<CloudModel>();
  model->state = state;
  model->client = client;
  model->baseUrl = baseUrlOf(modelUrl);
  model->typeFolder = typeFolder;
  model->name = modelFileName(modelUrl);
  model->bytes = modelBytes;
  // The model's reader needs what its text names (a glTF's buffers, an
  // OBJ's libraries) to tell the rest.
  const std::vector<std::string> first = ModelSideFileNames::namedBy(modelBytes, extensionOf(model->name));
  model->firstRound.insert(first.begin(), first.end());
  for (const std::string& reference : first) {
    ++model->pending;
    if (!fetchSideFile(model, client, reference, [model] { endFirstRoundFetch(model); })) --model->pending;
  }
  endFirstRoundFetch(model);
}

}  // namespace Zorvane3D::AssetBundlerJob
