#pragma once

#include "utils/net/HttpLimits.h"
#include "utils/net/IMyHttpClient.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Zorvane3D {

class ZrvResourceLoadingListener;

// The system's asynchronous HTTP/1.1 client (libcurl's multi interface),
// with a disk cache of asset files, a cookie jar, a local URL mapping,
// retries and progress. Requests are registered in a process-wide registry
// and completed while the owner calls pollEvents once per frame; callbacks
// run on the polling thread. TLS certificates are always verified.
//
// Success is a 2xx status. GETs follow a few redirects (http and https
// only) to the asset, and only a 200 goes into the cache: streamed to a
// temporary file beside its entry and renamed into place when whole. Every
// response body is capped by the limits (a download's or a reply's); a
// longer one ends the request with `clientError` set.
class MyHttpClient : public IMyHttpClient {
 public:
  explicit MyHttpClient(std::string cacheName);
  ~MyHttpClient() override;
  MyHttpClient(const MyHttpClient&) = delete;
  MyHttpClient& operator=(const MyHttpClient&) = delete;

  // Trust anchors for HTTPS: a PEM file, or empty for the system's bundle.
  static void setCaBundle(const std::string& pemFile);

  // Requests.
  void httpGet(const char* url, HttpCallback onComplete, bool useCache = true, int retries = 0,
               bool passThrough = false, bool flatCacheName = false, HttpProgressCallback onProgress = {}) override;
  // A GET past the disk cache whose body is capped at `maxBytes` instead
  // of the download limit (game packages, which have a cap of their own).
  void httpGetWithin(const char* url, std::uint64_t maxBytes, HttpCallback onComplete, int retries);
  void httpPost(const char* url, const std::string& body, HttpCallback onComplete, int retries = 0,
                bool passThrough = false, int timeoutMs = 30000) override;
  // A form POST whose answer is capped at `maxBytes` instead of the reply
  // limit (a compiled game package sent back by the service).
  void httpPostWithin(const char* url, const std::string& body, std::uint64_t maxBytes, HttpCallback onComplete,
                      int retries, int timeoutMs);
  // A POST with the caller's content type and header lines, without cookies
  // or retries. Header lines that are not well-formed "Name: value" lines
  // (a stray CR or LF, a blank line) are refused: the request fails at once.
  void httpPostRaw(const char* url, const std::string& body, const std::string& contentType,
                   const std::string& extraHeaders, HttpCallback onComplete, int timeoutMs, int* requestId = nullptr);
  void httpPostMultipart(const char* url, const std::vector<MultipartField>& fields, HttpCallback onComplete,
                         int retries = 0, bool passThrough = false) override;
  void httpGetMulti(const std::vector<std::string>& urls, HttpBatchCallback onComplete, bool useCache = true,
                    int retries = 0, HttpBatchProgressCallback onProgress = {}, bool flatCacheName = false) override;
  // Moves the open transfers on and runs the callbacks of those that
  // ended. With transfers open it first waits up to `waitMs` for network
  // activity; 0 takes only what is ready and never blocks.
  void pollEvents(int waitMs) override;
  bool hasActiveRequests() const override;
  void cancelRequest(int requestId);

  static bool isStatusOk(int status) { return status >= 200 && status < 300; }
  static bool isServerOrNetworkFailure(int status) { return status <= 0 || status >= 500; }
  // A failure the server or the network may not repeat; not one the client
  // made itself (a refused header, a body over its limit).
  static bool isWorthRetrying(const HttpRequestData& result) {
    return !result.success && result.clientError.empty() && isServerOrNetworkFailure(result.statusCode);
  }

  // Caps on response bodies for requests started from now on.
  void setLimits(const HttpLimits& value) { limits = value; }
  const HttpLimits& getLimits() const { return limits; }

  // Disk cache: one file per asset URL path, under the cache root's "assets".
  // A client whose folder could not be made has none: nothing is found in
  // it, added to it or removed from it.
  bool isUrlInCache(const std::string& url) override;
  bool isUrlInCache(const std::string& url, std::string& urlPath) override;
  bool getFromCache(const std::string& url, std::vector<std::uint8_t>& data) override;
  bool addToCache(const std::string& url, const std::vector<std::uint8_t>& data, bool flat) override;
  bool isUrlInFlatCache(const std::string& url) override;
  bool getFromFlatCache(const std::string& url, std::vector<std::uint8_t>& data) override;
  bool updateCache(const std::string& url, const std::vector<std::uint8_t>& data);
  bool removeFromCache(const std::string& url) override;
  bool removeCacheFile(const std::string& cacheFileName);
  bool isCacheEntryStale(const std::string& url);
  void clearCache() override;
  bool clearLegacyFlatCache();
  // Trims the cache below its size limit on a thread of the client's own;
  // `onRemoved` runs (possibly on that thread) when anything was removed.
  // A second call, and the destructor, wait for the one before, so
  // `onRemoved` never runs after the client is gone.
  void startCacheCleanup(std::function<void()> onRemoved);
  // Empty without a disk cache; else the folder with a trailing "/".
  const std::string& getCacheDir() const { return cacheDir; }

  static std::string getUrlPath(const std::string& url);
  static std::string getUrlPath(const char* url);
  // Throws std::invalid_argument("URL path is empty") for an empty path.
  static std::string getCacheFileName(const std::string& urlPath);
  static std::string getCacheFileName(const std::string& urlPath, std::string& shortName);
  static std::vector<std::string> getCacheFileNameVariants(const std::string& urlPath);

  // Cookie jar: name and value per host; Secure cookies only over HTTPS.
  // Set-Cookie headers are read from CRLF-separated lines of the head;
  // Max-Age (before Expires) sets a cookie's end, and one already past
  // deletes it.
  void extractCookiesFromResponse(const std::string& responseHead, const std::string& host);
  std::string getCookieHeader(const std::string& host, bool overTls = true);
  // The clock cookies end on: the system clock, unless a test gives one
  // (null gives the system clock back).
  using CookieClock = std::function<std::chrono::system_clock::time_point()>;
  void setCookieClock(CookieClock clock);

  // Local URL mapping: GETs under a prefix are answered from a folder.
  void setLocalFileMapping(const std::vector<std::string>& prefixes, const std::string& folder);
  void setLocalFileMapping(const std::string& prefix, const std::string& folder);
  std::optional<std::string> matchedLocalPrefix(const std::string& url) const;
  bool tryServeLocalFile(const std::string& url, std::vector<std::uint8_t>& data);
  bool hasLocalFileMapping() const { return !localPrefixes.empty(); }

 private:
  struct Transfer;
  struct Cookie {
    std::string value;
    bool secure = false;
    std::optional<std::chrono::system_clock::time_point> expires;  // none: kept for the session
  };

  static std::chrono::system_clock::time_point systemCookieClock() { return std::chrono::system_clock::now(); }
  void startRequest(const std::shared_ptr<HttpRequestData>& data, HttpCallback wrapper, int* outId = nullptr);
  bool openTransfer(const std::shared_ptr<HttpRequestData>& data);
  void finishTransfer(Transfer& transfer, int curlResult);
  static void completeLocally(const std::shared_ptr<HttpRequestData>& data, int statusCode, bool success);
  static void deliver(const std::shared_ptr<HttpRequestData>& data);
  void get(const char* url, HttpCallback onComplete, bool useCache, int retries, bool passThrough, bool flatCacheName,
           HttpProgressCallback onProgress, std::uint64_t maxBytes);
  void post(const char* url, const std::string& body, HttpCallback onComplete, int retries, bool passThrough,
            int timeoutMs, std::uint64_t maxBytes);
  void fetch(const std::shared_ptr<HttpRequestData>& data, HttpCallback onComplete, bool useCache, int retries,
             bool passThrough, bool flatCacheName, HttpProgressCallback onProgress);
  // The cache file of a URL (by its flat or its full name); empty when the
  // URL has no usable path.
  std::string cacheTargetFor(const std::string& url, bool flat) const;
  // The path of a cache file name; empty without a disk cache.
  std::string cachePathOf(const std::string& cacheFileName) const;
  // A regular, non-empty file of the cache folder by its cache file name.
  bool readCacheFile(const std::string& name, std::vector<std::uint8_t>& data) const;
  // A model names its skeleton by the bare file name; point that at the
  // URL's cached copy.
  void mapSkeletonName(const std::string& url) const;

  bool assetsFolderExisted = false;
  std::string cacheName;
  std::string cacheDir;
  std::uint64_t cacheSizeLimit = 0x40000000;
  HttpLimits limits;
  std::shared_ptr<ZrvResourceLoadingListener> resourceListener;
  std::vector<std::string> localPrefixes;
  std::string localFolder;
  std::map<std::string, std::map<std::string, Cookie>> cookies;
  std::mutex cookieMutex;
  CookieClock cookieClock = systemCookieClock;
  std::thread cacheCleanup;

  void* multi_ = nullptr;  // CURLM
  std::unordered_map<int, std::unique_ptr<Transfer>> transfers_;
};

}  // namespace Zorvane3D
