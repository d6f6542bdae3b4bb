#pragma once

#include "utils/net/HttpRequestData.h"
#include "utils/net/MultipartField.h"

namespace Zorvane3D {

// The asynchronous HTTP client as its users see it. Nothing blocks:
// network callbacks run inside pollEvents, on the polling thread; answers
// from the cache or a local mapping complete inside the request call.
class IMyHttpClient {
 public:
  virtual ~IMyHttpClient() = default;

  virtual void httpGet(const char* url, HttpCallback onComplete, bool useCache = true, int retries = 0,
                       bool passThrough = false, bool flatCacheName = false, HttpProgressCallback onProgress = {}) = 0;
  virtual void httpPost(const char* url, const std::string& body, HttpCallback onComplete, int retries = 0,
                        bool passThrough = false, int timeoutMs = 30000) = 0;
  virtual void httpPostMultipart(const char* url, const std::vector<MultipartField>& fields, HttpCallback onComplete,
                                 int retries = 0, bool passThrough = false) = 0;
  virtual void httpGetMulti(const std::vector<std::string>& urls, HttpBatchCallback onComplete, bool useCache = true,
                            int retries = 0, HttpBatchProgressCallback onProgress = {},
                            bool flatCacheName = false) = 0;
  virtual void pollEvents(int waitMs) = 0;
  virtual bool isUrlInCache(const std::string& url) = 0;
  virtual bool isUrlInCache(const std::string& url, std::string& urlPath) = 0;
  virtual bool getFromCache(const std::string& url, std::vector<std::uint8_t>& data) = 0;
  virtual bool addToCache(const std::string& url, const std::vector<std::uint8_t>& data, bool flat) = 0;
  // The same under the URL's flat name (its file name, lower-cased), where
  // GETs with flatCacheName store what they fetch.
  virtual bool isUrlInFlatCache(const std::string& url) = 0;
  virtual bool getFromFlatCache(const std::string& url, std::vector<std::uint8_t>& data) = 0;
  virtual void clearCache() = 0;
  virtual bool removeFromCache(const std::string& url) = 0;
  virtual bool hasActiveRequests() const = 0;
};

}  // namespace Zorvane3D
