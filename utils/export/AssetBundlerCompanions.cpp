// The files a model brings into the export's media folder beside itself: an
// OBJ's material libraries, the textures of every material library, and the
// textures the job's `modelTextures` finds in any model. Each file is one more task of the job,
// and each destination is taken by one task only.

#include "utils/core/ZrvLog.h"
#include "utils/export/AssetBundlerJob.h"
#include "utils/net/IMyHttpClient.h"
#include "utils/storage/AssetFolderFile.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"
#include "utils/storage/ObjCompanions.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <filesystem>

namespace Zorvane3D::AssetBundlerJob {

namespace {

namespace fs = std::filesystem;

using BytesCallback = std::function<void(const std::vector<std::uint8_t>&)>;

void logBundler(const std::string& message) { ZrvLog::message("AssetBundler: " + ZrvLog::printable(message)); }

bool somethingAt(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

// Reads a regular file without waiting on a FIFO; links are followed, as the
// asset library imports by link.
bool readRegularFile(const fs::path& path, std::vector<std::uint8_t>& bytes) {
  return AssetFolderFile::read(path.parent_path().string(), path.filename().string(), bytes,
                               AssetFolderFile::Links::FollowLast) == AssetFolderFile::Outcome::Read;
}

// A file name or relative path a model gives, usable below its URL folder:
// no ".." step, not rooted, nothing that would change the request.
bool isFetchableReference(const std::string& reference) {
  if (FileManager::hasParentTraversal(reference) || FileManager::isRootedName(reference)) return false;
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

std::string modelExtension(const std::string& url) { return extensionOf(baseName(url.substr(0, url.find_first_of("?#")))); }

// One local companion file: copied beside the model unless the job has it.
void copyCompanion(const State& state, const fs::path& source, const fs::path& typeFolder) {
  const fs::path destination = typeFolder / source.filename();
  if (!state->claim(destination.string())) return;
  ++state->total;
  try {
    std::error_code error;
    fs::copy_file(source, destination, fs::copy_options::overwrite_existing, error);
    if (error) {
      state->recordError("companion copy failed (" + destination.filename().string() + "): " + error.message());
    }
  } catch (...) {
    state->recordCurrentException();
  }
  state->completeOne();
}

// Textures of a local model: beside it, else in the texture library.
void copyLocalTextures(const State& state, const fs::path& sourceFolder, const fs::path& typeFolder,
                       const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const std::string fileName = companionFileName(name);
    if (fileName.empty()) continue;
    fs::path source = sourceFolder / fileName;
    if (!somethingAt(source)) {
      const std::string library = LocalStorage::getAssetFilePath("textures", fileName);
      if (library.empty() || !somethingAt(library)) continue;
      source = library;
    }
    copyCompanion(state, source, typeFolder);
  }
}

void fetchCloudCompanion(const State& state, const std::shared_ptr<IMyHttpClient>& client, const std::string& url,
                         const std::string& cacheKey, const std::string& destination, BytesCallback onBytes) {
  try {
    std::vector<std::uint8_t> bytes;
    bool cached = client->getFromCache(url, bytes) && !bytes.empty();
    // The asset loader keeps a model's companions under their lower-cased
    // file names in the cache ("flat"), where a played game left them.
    if (!cached && !FileManager::toCacheFileName(cacheKey).empty()) {
      bytes.clear();
      cached = client->getFromFlatCache(url, bytes) && !bytes.empty();
    }
    if (!cached) {
      client->httpGet(
          url.c_str(),
          [state, url, destination, onBytes](std::shared_ptr<HttpRequestData> data) {
            try {
              if (data && data->success && !data->responseBody.empty()) {
                if (!writeBytes(destination, data->responseBody)) {
                  state->recordError("companion write failed: " + destination);
                } else if (onBytes) {
                  onBytes(data->responseBody);
                }
              } else {
                logBundler("companion not on server, skipped: " + url);
                state->releaseClaim(destination);
              }
            } catch (...) {
              state->recordCurrentException();
            }
            state->completeOne();
          },
          true, 3, false, false, {});
      return;
    }
    if (!writeBytes(destination, bytes)) {
      state->recordError("companion write failed: " + destination);
    } else if (onBytes) {
      onBytes(bytes);
    }
  } catch (...) {
    state->recordCurrentException();
  }
  state->completeOne();
}

// Textures fetched from the model's URL folder by their file names.
void fetchTextures(const State& state, const std::shared_ptr<IMyHttpClient>& client, const std::string& baseUrl,
                   const std::string& typeFolder, const std::vector<std::string>& names) {
  if (!client) return;
  for (const std::string& name : names) {
    const std::string fileName = companionFileName(name);
    if (fileName.empty() || !isFetchableReference(fileName)) continue;
    const std::string destination = (fs::path(typeFolder) / fileName).string();
    if (!state->claim(destination)) continue;
    ++state->total;
    fetchCloudCompanion(state, client, baseUrl + fileName, fileName, destination, {});
  }
}

// The textures a file of the models folder names: a material library's
// own, and what the job's `modelTextures` finds.
std::vector<std::string> texturesNamedBy(const State& state, const std::vector<std::uint8_t>& bytes,
                                         const std::string& extension) {
  std::vector<std::string> names;
  if (Zorvane3DUtils::toLower(extension) == "mtl") names = ObjCompanions::extractTexturesFromMtl(bytes);
  if (state->modelTextures) {
    for (std::string& name : state->modelTextures(bytes, extension)) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace

void bundleLocalObjCompanions(const State& state, const std::string& sourcePath, const std::string& typeFolder) {
  std::vector<std::uint8_t> model;
  if (!readRegularFile(sourcePath, model)) return;
  const fs::path sourceFolder = fs::path(sourcePath).parent_path();
  for (const std::string& reference : ObjCompanions::extractCompanionFiles(model, "obj")) {
    const std::string fileName = companionFileName(reference);
    if (fileName.empty()) continue;
    const fs::path candidate = sourceFolder / fileName;
    if (!somethingAt(candidate)) continue;
    copyCompanion(state, candidate, typeFolder);
    // Read again for a second model naming the same library: each of its
    // textures is still claimed once.
    std::vector<std::uint8_t> library;
    if (readRegularFile(candidate, library)) {
      copyLocalTextures(state, sourceFolder, typeFolder, ObjCompanions::extractTexturesFromMtl(library));
    }
  }
}

void bundleLocalModelTextures(const State& state, const std::string& sourcePath, const std::string& typeFolder) {
  const std::string extension = extensionOf(fs::path(sourcePath).filename().string());
  const bool library = Zorvane3DUtils::toLower(extension) == "mtl";
  if (!library && !state->modelTextures) return;
  std::vector<std::uint8_t> bytes;
  if (!readRegularFile(sourcePath, bytes)) return;
  copyLocalTextures(state, fs::path(sourcePath).parent_path(), typeFolder, texturesNamedBy(state, bytes, extension));
}

void bundleCloudObjCompanions(const State& state, const std::shared_ptr<IMyHttpClient>& client,
                              const std::string& modelUrl, const std::vector<std::uint8_t>& modelBytes,
                              const std::string& typeFolder) {
  if (!client) return;
  const std::vector<std::string> libraries = ObjCompanions::extractCompanionFiles(modelBytes, "obj");
  if (libraries.empty()) return;
  const std::string baseUrl = baseUrlOf(modelUrl);
  // The client keeps the callbacks until they have run: a weak reference
  // back to it keeps the two from holding each other.
  const std::weak_ptr<IMyHttpClient> weakClient = client;
  for (const std::string& reference : libraries) {
    const std::string fileName = companionFileName(reference);
    if (fileName.empty() || !isFetchableReference(reference)) continue;
    const std::string destination = (fs::path(typeFolder) / fileName).string();
    if (!state->claim(destination)) continue;
    ++state->total;
    // Texture URLs come from the model's folder, not the library's.
    fetchCloudCompanion(state, client, baseUrl + reference, reference, destination,
                        [state, weakClient, baseUrl, typeFolder](const std::vector<std::uint8_t>& library) {
                          fetchTextures(state, weakClient.lock(), baseUrl, typeFolder,
                                        ObjCompanions::extractTexturesFromMtl(library));
                        });
  }
}

void bundleCloudModelTextures(const State& state, const std::shared_ptr<IMyHttpClient>& client,
                              const std::string& modelUrl, const std::vector<std::uint8_t>& modelBytes,
                              const std::string& typeFolder) {
  fetchTextures(state, client, baseUrlOf(modelUrl), typeFolder,
                texturesNamedBy(state, modelBytes, modelExtension(modelUrl)));
}

}  // namespace Zorvane3D::AssetBundlerJob
