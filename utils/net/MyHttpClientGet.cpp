// GET requests of MyHttpClient: local mapping, then the disk cache (with a
// daily revalidation), then the network; and batches of GETs.
#include "utils/net/MyHttpClient.h"

#include "utils/core/ZrvLog.h"

#include <atomic>
#include <cstdint>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>

namespace Zorvane3D {

namespace {

// When a cache entry's content arrived: the file's birth, which the touch
// after a failed refresh does not move (its modification time it does).
// 0, for an unconditional refresh, where the file system keeps no birth.
std::int64_t contentTime(const std::filesystem::path& entry) {
  struct statx info {};
  // statx can succeed without filling in the birth time, so stx_mask has to confirm the field
  // before it is read.
  if (::statx(AT_FDCWD, entry.c_str(), 0, STATX_BTIME, &info) != 0 || !(info.stx_mask & STATX_BTIME)) return 0;
  return info.stx_btime.tv_sec;
}

}  // namespace

void MyHttpClient::httpGet(const char* url, HttpCallback onComplete, bool useCache, int retries, bool passThrough,
                           bool flatCacheName, HttpProgressCallback onProgress) {
  get(url, std::move(onComplete), useCache, retries, passThrough, flatCacheName, std::move(onProgress),
      limits.downloadBytes);
}

// The caller's maxBytes takes the place of limits.downloadBytes, for retries too. With useCache
// false the answer is not written to the cache.
void MyHttpClient::httpGetWithin(const char* url, std::uint64_t maxBytes, HttpCallback onComplete, int retries) {
  get(url, std::move(onComplete), false, retries, false, false, {}, maxBytes);
}

// Tries the sources in a fixed order and stops at the first that answers. Local files and cache
// hits end in completeLocally without a request; the rest goes to fetch, which calls back here for
// each retry.
void MyHttpClient::get(const char* url, HttpCallback onComplete, bool useCache, int retries, bool passThrough,
                       bool flatCacheName, HttpProgressCallback onProgress, std::uint64_t maxBytes) {
  if (!url) {
    ZrvLog::message("MyHttpClient: Error: URL is null");
    return;
  }
  if (!onComplete) {
    ZrvLog::message("MyHttpClient: Error: Callback is null");
    return;
  }
  auto data = std::make_shared<HttpRequestData>();
  data->url = url;
  data->client = this;
  data->timeoutMs = 30000;
  data->maxResponseBytes = maxBytes;
  // The caller wants the asset, wherever the server moved it.
  data->followRedirects = true;

  // A mapped URL is neither revalidated nor fetched: it ends with the local file, the cached copy
  // or a 404.
  const bool mapped = matchedLocalPrefix(data->url).has_value();
  if (mapped && tryServeLocalFile(data->url, data->responseBody)) {
    ZrvLog::message("MyHttpClient: local mapping served " + data->url + " (" +
                    std::to_string(data->responseBody.size()) + " bytes)");
    data->onComplete = onComplete;
    completeLocally(data, 200, true);
    return;
  }

  std::vector<std::uint8_t> cached;
  // The cache is read whatever useCache says. The flag decides only whether a stale entry is
  // revalidated and whether a new answer is stored.
  if (getFromCache(data->url, cached)) {
    if (useCache && !mapped && isCacheEntryStale(data->url)) {
      // Refresh once, asking for the asset only if it changed since it was
      // stored. Unchanged (304), or when the refresh fails, the cached copy
      // is delivered and counts as fresh for another day.
      const std::filesystem::path path = cachePathOf(getCacheFileName(getUrlPath(data->url)));
      data->ifModifiedSince = contentTime(path);
      // A successful refresh passes its new body on untouched. After a 304 the cached copy is
      // delivered with status 304, after any other failure, say a 503, with status 200; success is
      // true in both cases.
      auto revalidated = [path, cached = std::move(cached), onComplete](std::shared_ptr<HttpRequestData> result) {
        if (!result->success) {
          std::error_code touched;
          std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), touched);
          result->responseBody = cached;
          if (result->statusCode != 304) result->statusCode = 200;
          result->success = true;
          result->completed = true;
        }
        onComplete(result);
      };
      // No retries: the cached copy is the fallback, so one failed attempt is enough.
      fetch(data, revalidated, useCache, 0, passThrough, flatCacheName, std::move(onProgress));
      return;
    }
    data->responseBody = std::move(cached);
    data->onComplete = onComplete;
    // A cache hit reports status 0 with success true, unlike the 200 of a local file, so callers
    // have to test success and not the status.
    completeLocally(data, 0, true);
    return;
  }

  if (mapped) {
    ZrvLog::message("MyHttpClient: local mapping MISS (not in bundle or cache) " + data->url);
    data->onComplete = onComplete;
    completeLocally(data, 404, false);
    return;
  }
  fetch(data, std::move(onComplete), useCache, retries, passThrough, flatCacheName, std::move(onProgress));
}

// Sends one attempt and hands onComplete the result of the last one only. With retries at 2 and
// answers 503, 503 and 200, three requests go out and the caller sees the 200.
void MyHttpClient::fetch(const std::shared_ptr<HttpRequestData>& data, HttpCallback onComplete, bool useCache,
                         int retries, bool passThrough, bool flatCacheName, HttpProgressCallback onProgress) {
  data->onProgress = onProgress;
  // A 200's body streams into the cache entry as it arrives.
  if (useCache) data->downloadTo = cacheTargetFor(data->url, flatCacheName);
  startRequest(data, [this, url = data->url, onComplete, useCache, retries, passThrough, flatCacheName, onProgress,
                      maxBytes = data->maxResponseBytes](std::shared_ptr<HttpRequestData> result) {
    // A retry starts over in get with a new HttpRequestData; retries falls by one and the byte cap
    // is passed on unchanged.
    if (result->storedInCache) {
      if (!flatCacheName) mapSkeletonName(url);
      ZrvLog::message("MyHttpClient cache: OK path=" + result->downloadTo + " url=" + url);
    } else if (isWorthRetrying(*result) && retries > 0) {
      ZrvLog::message("MyHttpClient: Failed to fetch data for url " + url + ", retrying... (" +
                      std::to_string(retries) + " retries left)");
      get(url.c_str(), onComplete, useCache, retries - 1, passThrough, flatCacheName, onProgress, maxBytes);
      return;
    }
    onComplete(result);
  });
}

// Starts a GET for each URL and calls onComplete one time, after the last has ended, with the
// results in the order of urls.
void MyHttpClient::httpGetMulti(const std::vector<std::string>& urls, HttpBatchCallback onComplete, bool useCache,
                                int retries, HttpBatchProgressCallback onProgress, bool flatCacheName) {
  if (!onComplete) return;
  if (urls.empty()) {
    onComplete({});
    return;
  }
  struct Batch {
    std::vector<std::shared_ptr<HttpRequestData>> results;
    std::atomic<int> remaining;
    std::vector<double> fractions;
    // Highest value passed to onProgress so far. A retry begins its download again and can lower
    // the sum, so report stays silent until the old peak is passed.
    double reported = 0;
    HttpBatchCallback onComplete;
    HttpBatchProgressCallback onProgress;

    void report() {
      if (!onProgress) return;
      double sum = 0;
      for (double fraction : fractions) sum += fraction;
      // Each URL weighs the same whatever its size: of four, one done and one half received give
      // (1 + 0.5) / 4 = 0.375.
      const double overall = sum / static_cast<double>(fractions.size());
      if (overall > reported) {
        reported = overall;
        onProgress(overall);
      }
    }
    void complete(std::size_t index, std::shared_ptr<HttpRequestData> result) {
      results[index] = std::move(result);
      fractions[index] = 1.0;
      // The result has to be in place before the count falls, and the final progress goes out
      // before onComplete.
      const bool last = --remaining == 0;
      report();
      if (last) onComplete(results);
    }
  };
  auto batch = std::make_shared<Batch>();
  batch->results.resize(urls.size());
  // Set to the full count before the first httpGet, since a local file or cache hit can complete
  // inside that call. A count raised step by step in the loop could reach zero early and end the
  // batch.
  batch->remaining = static_cast<int>(urls.size());
  batch->fractions.assign(urls.size(), 0.0);
  batch->onComplete = std::move(onComplete);
  batch->onProgress = std::move(onProgress);

  for (std::size_t index = 0; index < urls.size(); ++index) {
    // An empty URL still takes its slot, so the indexes match and the count can reach zero.
    if (urls[index].empty()) {
      auto empty = std::make_shared<HttpRequestData>();
      empty->completed = true;
      batch->complete(index, empty);
      continue;
    }
    httpGet(
        urls[index].c_str(), [batch, index](std::shared_ptr<HttpRequestData> result) { batch->complete(index, result); },
        useCache, retries, false, flatCacheName,
        [batch, index](std::uint64_t received, std::uint64_t total) {
          // With the total unknown the fraction stays as it was until complete sets it to 1.
          if (total == 0) return;
          batch->fractions[index] = std::min(1.0, static_cast<double>(received) / static_cast<double>(total));
          batch->report();
        });
  }
}

}  // namespace Zorvane3D
