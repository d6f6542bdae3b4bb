// The disk cache of MyHttpClient: one file per asset URL path, keyed by the
// path alone (host, query and fragment play no part).
#include "utils/net/MyHttpClient.h"

#include "utils/core/ZrvLog.h"
#include "utils/net/UrlUtils.h"
#include "utils/storage/AssetFolderFile.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/Zorvane3DUtils.h"
#include "utils/storage/ZrvResourceLoadingListener.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

// One day, counted from an entry's last write, so rewriting the file starts the period again.
constexpr auto kFreshFor = std::chrono::seconds(86400);
constexpr auto kAbandonedAfter = std::chrono::hours(1);

// The temporary files of DownloadFile: ".<name>.part-XXXXXX".
bool isDownloadPart(const fs::path& path) {
  const std::string name = path.filename().string();
  return name.size() > 1 && name.front() == '.' && name.find(".part-") != std::string::npos;
}

// Gives the text after the last slash, or the whole name when it has none: "a/b.png" gives "b.png"
// and "b.png" stays as it is.
std::string lastPiece(const std::string& name) {
  const auto slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

std::string MyHttpClient::getUrlPath(const char* url) { return url ? getUrlPath(std::string(url)) : std::string(); }

std::string MyHttpClient::getUrlPath(const std::string& url) {
  if (url.size() < 3) return {};
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return {};
  const auto slash = url.find('/', scheme + 3);
  if (slash == std::string::npos) return "/";
  // The query or fragment is cut off before decoding, so an encoded "%3F" or "%23" in a file name
  // stays part of the path instead of ending it.
  const auto end = url.find_first_of("?#", slash);
  // Cached under the name the asset has, which OGRE looks for ("my tree.png"
  // for ".../my%20tree.png"); checked after decoding, so an encoded ".."
  // step or control byte is refused like a plain one.
  std::string path =
      UrlUtils::pathDecode(url.substr(slash, end == std::string::npos ? std::string::npos : end - slash));
  const bool control =
      std::any_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
  // The path's own leading "/" is the URL's, not a rooted file name.
  return !control && FileManager::isValidFileName(path.substr(1)) ? path : std::string();
}

std::string MyHttpClient::getCacheFileName(const std::string& urlPath) {
  std::string shortName;
  return getCacheFileName(urlPath, shortName);
}

// Both names come out in lower case, so URL paths that differ only in letter case share one cache
// entry.
std::string MyHttpClient::getCacheFileName(const std::string& urlPath, std::string& shortName) {
  if (urlPath.empty()) throw std::invalid_argument("URL path is empty");
  const std::string name = Zorvane3DUtils::removeFirstSlashes(urlPath, 3);
  shortName = Zorvane3DUtils::toLower(Zorvane3DUtils::removeFirstSlashes(name, 1));
  return Zorvane3DUtils::toLower(name);
}

// The full cache name always comes first. Its last piece follows only when it differs: a full name
// "models/tree.png" gives that and "tree.png", while a full name "tree.png" gives one entry.
// updateCache relies on this order when it starts at index 1.
std::vector<std::string> MyHttpClient::getCacheFileNameVariants(const std::string& urlPath) {
  std::vector<std::string> variants{getCacheFileName(urlPath)};
  std::string flat = lastPiece(variants.front());
  if (flat != variants.front()) variants.push_back(std::move(flat));
  return variants;
}

bool MyHttpClient::isUrlInCache(const std::string& url) {
  std::string urlPath;
  return isUrlInCache(url, urlPath);
}

// `urlPath` is overwritten on every call, also when the answer is false, so a caller can tell an
// unusable URL (empty path) from a mere miss.
bool MyHttpClient::isUrlInCache(const std::string& url, std::string& urlPath) {
  urlPath = getUrlPath(url);
  if (urlPath.empty()) return false;
  const std::string path = cachePathOf(getCacheFileName(urlPath));
  return !path.empty() && FileManager::fileSystemFileExists(path);
}

std::string MyHttpClient::cachePathOf(const std::string& cacheFileName) const {
  return cacheDir.empty() || cacheFileName.empty() ? std::string() : cacheDir + cacheFileName;
}

// On a miss or a failed read `data` keeps its old content. The skeleton name is mapped only after
// the bytes were read, so a failed read registers nothing.
bool MyHttpClient::getFromCache(const std::string& url, std::vector<std::uint8_t>& data) {
  std::string urlPath;
  if (!isUrlInCache(url, urlPath)) return false;
  if (!readCacheFile(getCacheFileName(urlPath), data)) return false;
  mapSkeletonName(url);
  return true;
}

bool MyHttpClient::readCacheFile(const std::string& name, std::vector<std::uint8_t>& data) const {
  // The client writes only regular files here: anything else (a FIFO, a
  // link) was put there by someone else and is neither waited on nor
  // followed. Empty files count as missing.
  std::vector<std::uint8_t> bytes;
  // The bytes go into a local buffer first and are moved to `data` only once the read has
  // succeeded and found something.
  if (cacheDir.empty() ||
      AssetFolderFile::read(cacheDir, name, bytes, AssetFolderFile::Links::Refuse) != AssetFolderFile::Outcome::Read ||
      bytes.empty()) {
    return false;
  }
  data = std::move(bytes);
  return true;
}

std::string MyHttpClient::cacheTargetFor(const std::string& url, bool flat) const {
  const std::string urlPath = getUrlPath(url);
  if (urlPath.empty()) return {};
  std::string shortName;
  const std::string name = getCacheFileName(urlPath, shortName);
  const std::string file = flat ? Zorvane3DUtils::toLower(lastPiece(shortName)) : name;
  return cachePathOf(file);
}

bool MyHttpClient::isUrlInFlatCache(const std::string& url) {
  const std::string target = cacheTargetFor(url, true);
  return !target.empty() && FileManager::fileSystemFileExists(target);
}

bool MyHttpClient::getFromFlatCache(const std::string& url, std::vector<std::uint8_t>& data) {
  const std::string target = cacheTargetFor(url, true);
  // cachePathOf builds the target as the cache folder followed by the name, so dropping as many
  // characters as the folder has gives back the bare name readCacheFile expects.
  return !target.empty() && readCacheFile(target.substr(cacheDir.size()), data);
}

void MyHttpClient::mapSkeletonName(const std::string& url) const {
  const std::string urlPath = getUrlPath(url);
  if (urlPath.empty() || !resourceListener) return;
  std::string shortName;
  const std::string name = getCacheFileName(urlPath, shortName);
  // When both names are equal the bare name already finds the file, so no mapping is needed.
  if (name != shortName) resourceListener->setMapping(shortName, name, "skeleton");
}

bool MyHttpClient::addToCache(const std::string& url, const std::vector<std::uint8_t>& data, bool flat) {
  if (data.empty()) {
    ZrvLog::message("MyHttpClient addToCache: skipping empty data for url=" + url);
    return false;
  }
  if (cacheDir.empty()) return false;
  const std::string target = cacheTargetFor(url, flat);
  if (target.empty()) {
    ZrvLog::message("MyHttpClient addToCache: no cache file name for url=" + url);
    return false;
  }
  // A flat entry gets no mapping here, as it is stored under the bare name itself.
  if (!flat) mapSkeletonName(url);
  return FileManager::writeBinaryFile(target, data);
}

// Rewrites the full-name entry and, where one already exists, the flat copy, so that the two don't
// drift apart. A flat copy is never created here, and the result speaks for the full-name write
// alone.
bool MyHttpClient::updateCache(const std::string& url, const std::vector<std::uint8_t>& data) {
  const std::string urlPath = getUrlPath(url);
  if (urlPath.empty()) return false;
  const bool written = addToCache(url, data, false);
  const auto variants = getCacheFileNameVariants(urlPath);
  for (std::size_t i = 1; i < variants.size(); ++i) {
    const std::string path = cachePathOf(variants[i]);
    if (!path.empty() && FileManager::fileSystemFileExists(path)) addToCache(url, data, true);
  }
  return written;
}

bool MyHttpClient::removeCacheFile(const std::string& cacheFileName) {
  const fs::path path = cachePathOf(cacheFileName);
  std::error_code error;
  // symlink_status looks at the entry itself and not at what a link points to, so a dangling link
  // counts as present and can be removed.
  if (path.empty() || !fs::exists(fs::symlink_status(path, error))) return false;
  if (!fs::remove(path, error)) return false;
  ZrvLog::message("MyHttpClient: Removed from cache: " + path.string());
  return true;
}

bool MyHttpClient::removeFromCache(const std::string& url) {
  try {
    const std::string urlPath = getUrlPath(url);
    if (urlPath.empty()) return false;
    bool removed = false;
    // The removal stands left of `||` on purpose: the other way round, a first success would
    // short-circuit and leave the second variant on disk.
    for (const auto& variant : getCacheFileNameVariants(urlPath)) removed = removeCacheFile(variant) || removed;
    return removed;
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("MyHttpClient: Error removing from cache: ") + error.what());
    return false;
  }
}

bool MyHttpClient::isCacheEntryStale(const std::string& url) {
  const std::string urlPath = getUrlPath(url);
  if (urlPath.empty()) return false;
  const fs::path path = cachePathOf(getCacheFileName(urlPath));
  if (path.empty()) return false;
  std::error_code error;
  const auto written = fs::last_write_time(path, error);
  // A missing or unreadable entry counts as not stale, so false does not prove that a cached copy
  // exists.
  if (error) return false;
  return fs::file_time_type::clock::now() - written > kFreshFor;
}

// Empties the folder but keeps the folder itself, so later writes still find it. The first entry
// that can't be deleted throws, which ends the loop with the remaining entries in place.
void MyHttpClient::clearCache() {
  std::error_code error;
  if (cacheDir.empty() || !fs::is_directory(fs::path(cacheDir), error)) return;
  try {
    for (const auto& entry : fs::directory_iterator(fs::path(cacheDir))) {
      fs::remove_all(entry.path());
      ZrvLog::message("MyHttpClient: Deleted cache entry (recursive): " + entry.path().string());
    }
    ZrvLog::message("MyHttpClient: Cache folder cleared successfully (recursive)");
  } catch (const std::exception& failure) {
    ZrvLog::message(std::string("MyHttpClient: Error clearing cache: ") + failure.what());
  }
}

bool MyHttpClient::clearLegacyFlatCache() {
  // Only a client with a cache of its own had the flat layout; without
  // one the root is not known, and a stand-in for it is never walked.
  if (assetsFolderExisted || cacheDir.empty()) return false;
  bool removed = false;
  try {
    const fs::path root = fs::path(FileManager::getCachePath(cacheName));
    // A relative root would be resolved against the working directory, and files there would be
    // deleted.
    if (!root.is_absolute()) return false;
    for (const auto& entry : fs::directory_iterator(root)) {
      // Subdirectories are left alone, so only files lying directly in the root are removed.
      if (entry.is_directory()) continue;
      removed = fs::remove(entry.path()) || removed;
    }
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("MyHttpClient: flat-cache cleanup failed: ") + error.what());
  }
  return removed;
}

void MyHttpClient::startCacheCleanup(std::function<void()> onRemoved) {
  // This call of `onRemoved` runs on the caller's thread, before the worker starts. The worker may
  // call it again, so the callback must cope with running twice.
  if (clearLegacyFlatCache() && onRemoved) onRemoved();
  // Assigning to a std::thread that is still joinable terminates the program, so the earlier run
  // is joined first, which may block the caller.
  if (cacheCleanup.joinable()) cacheCleanup.join();
  if (cacheDir.empty()) return;
  // The folder and the limit are copied into the lambda, so the worker reads no members of the
  // client. Exceptions are caught inside, because one leaving a thread function would terminate
  // the program.
  cacheCleanup = std::thread([folder = cacheDir, limit = cacheSizeLimit, onRemoved] {
    try {
      auto files = FileManager::listFilesRecursive(folder);
      bool removedAny = false;
      // A download's temporary file outlives it only when its program was
      // killed; an hour leaves those of running programs alone.
      const auto abandoned = fs::file_time_type::clock::now() - kAbandonedAfter;
      std::erase_if(files, [&](const FileManager::FileEntry& file) {
        if (!isDownloadPart(file.path) || file.lastWriteTime > abandoned) return false;
        std::error_code error;
        removedAny = fs::remove(file.path, error) || removedAny;
        // An abandoned file leaves the list even if its removal failed, so it is not counted in
        // the total below.
        return true;
      });
      std::uint64_t total = 0;
      for (const auto& file : files) total += file.size;
      if (total > limit) {
        // Oldest write first. With a limit of 100 and files of 50, 40 and 30 from old to new, the
        // total of 120 falls to 70 after the first removal and the loop stops.
        std::sort(files.begin(), files.end(),
                  [](const auto& a, const auto& b) { return a.lastWriteTime < b.lastWriteTime; });
        for (const auto& file : files) {
          if (total <= limit) break;
          std::error_code error;
          // The total shrinks only by what was really removed; after a failure the loop goes on to
          // the next older file to make up the space.
          if (fs::remove(file.path, error)) {
            total -= file.size;
            removedAny = true;
          }
        }
      }
      FileManager::removeEmptySubdirectories(folder);
      if (removedAny && onRemoved) onRemoved();
    } catch (const std::exception& error) {
      ZrvLog::message(std::string("MyHttpClient: cache cleanup failed: ") + error.what());
    }
  });
}

}  // namespace Zorvane3D
