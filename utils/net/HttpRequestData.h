#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Zorvane3D {

class MyHttpClient;
struct HttpRequestData;

using HttpCallback = std::function<void(std::shared_ptr<HttpRequestData>)>;
using HttpProgressCallback = std::function<void(std::uint64_t received, std::uint64_t total)>;
using HttpBatchCallback = std::function<void(std::vector<std::shared_ptr<HttpRequestData>>)>;
using HttpBatchProgressCallback = std::function<void(double fraction)>;

// One HTTP request from start to completion, shared between the client and
// the caller's callbacks.
struct HttpRequestData {
  std::string url;
  std::string requestBody;  // empty makes the request a GET
  // Where the bytes of each file part of a multipart request lie in
  // requestBody (offset, length), in the parts' order: a caller that needs
  // them after the upload reads them there rather than keeping a copy.
  std::vector<std::pair<std::size_t, std::size_t>> fileParts;
  std::string contentType = "application/x-www-form-urlencoded";
  std::string extraHeaders;  // complete header lines, each ending in CRLF
  bool sendCookies = true;
  std::int64_t timeoutMs = 10000;  // connect time-out; also the idle limit once connected
  std::uint64_t maxResponseBytes = std::uint64_t{16} << 20;  // a longer body ends the request
  bool followRedirects = false;  // a few hops, over http and https only
  std::string downloadTo;        // file a 200's body is streamed to; empty keeps it in memory
  std::int64_t ifModifiedSince = 0;  // seconds since 1970; 0 asks unconditionally
  HttpCallback onComplete;

  std::vector<std::uint8_t> responseBody;
  bool success = false;    // a 2xx status, or served from the cache (a revalidating 304 too) or a local file
  bool completed = false;
  int statusCode = 0;      // 0 when no whole response arrived or served from the cache
  bool storedInCache = false;  // the body became the file at downloadTo
  std::string clientError;     // why the client refused or ended the request itself; retrying cannot help
  int requestId = 0;
  std::chrono::steady_clock::time_point startClock{};
  double elapsedMs = 0;
  std::uint64_t contentLength = 0;
  std::uint64_t bytesReceived = 0;
  std::uint64_t headerLength = 0;
  HttpProgressCallback onProgress;
  bool connectReceived = false;
  bool requestSent = false;
  MyHttpClient* client = nullptr;

  std::string responseText() const { return std::string(responseBody.begin(), responseBody.end()); }
};

}  // namespace Zorvane3D
