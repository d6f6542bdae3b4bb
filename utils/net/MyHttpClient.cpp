#include "utils/net/MyHttpClient.h"

#include "utils/core/ZrvLog.h"
#include "utils/net/HttpHeaderLines.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/ZrvResourceLoadingListener.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <filesystem>

namespace Zorvane3D {

namespace {

// The process-wide registry of requests in flight, shared by every client.
std::mutex activeRequestsMutex;
std::unordered_map<int, std::shared_ptr<HttpRequestData>> activeRequests;
std::atomic<int> curRequestId{0};

std::mutex caBundleMutex;
std::string caBundle;

void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void unregister(int id) {
  std::lock_guard lock(activeRequestsMutex);
  activeRequests.erase(id);
}

struct UrlParts {
  std::string scheme;
  std::string host;
};

UrlParts splitUrl(const std::string& url) {
  UrlParts parts;
  CURLU* handle = curl_url();
  if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* value = nullptr;
    if (curl_url_get(handle, CURLUPART_SCHEME, &value, 0) == CURLUE_OK) {
      parts.scheme = value;
      curl_free(value);
    }
    if (curl_url_get(handle, CURLUPART_HOST, &value, 0) == CURLUE_OK) {
      parts.host = value;
      curl_free(value);
    }
  }
  curl_url_cleanup(handle);
  std::transform(parts.host.begin(), parts.host.end(), parts.host.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return parts;
}

}  // namespace

// One request on the wire: the curl handle and what its callbacks fill.
struct MyHttpClient::Transfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::shared_ptr<HttpRequestData> data;
  std::string host;
  std::string head;  // header lines of the latest response head
  bool progressPending = false;
  bool cancelled = false;
  char error[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }

  static size_t onHeader(char* buffer, size_t size, size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    std::string_view line(buffer, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
      self->head.clear();  // an interim "100 Continue" head is replaced
      self->data->headerLength = 0;
    }
    self->data->connectReceived = true;
    self->head.append(line);
    if (line == "\r\n" || line == "\n") {
      self->data->headerLength = self->head.size();
      curl_off_t length = -1;
      curl_easy_getinfo(self->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      self->data->contentLength = length > 0 ? static_cast<std::uint64_t>(length) : 0;
    }
    return size * count;
  }

  static size_t onBody(char* buffer, size_t size, size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    auto* bytes = reinterpret_cast<std::uint8_t*>(buffer);
    self->data->responseBody.insert(self->data->responseBody.end(), bytes, bytes + size * count);
    self->data->bytesReceived = self->data->responseBody.size();
    self->progressPending = true;
    return size * count;
  }

  static int onConnected(void* user, char*, char*, int, int) {
    auto* self = static_cast<Transfer*>(user);
    self->data->connectReceived = true;
    self->data->requestSent = true;
    return CURL_PREREQFUNC_OK;
  }
};

void MyHttpClient::setCaBundle(const std::string& pemFile) {
  std::lock_guard lock(caBundleMutex);
  caBundle = pemFile;
}

MyHttpClient::MyHttpClient(std::string name) : cacheName(std::move(name)) {
  globalInit();
  const std::string root = FileManager::getCachePath(cacheName);
  std::error_code error;
  assetsFolderExisted = std::filesystem::exists(std::filesystem::path(root) / "assets", error);
  cacheDir = FileManager::getAssetsCachePath(cacheName) + "/";
  resourceListener = ZrvResourceLoadingListener::getInstance();
  multi_ = curl_multi_init();
}

MyHttpClient::~MyHttpClient() {
  if (cacheCleanup.joinable()) cacheCleanup.join();
  // Requests still in flight end with the client: their callbacks would
  // reach (and retry on) an object that no longer exists.
  for (auto& [id, transfer] : transfers_) {
    curl_multi_remove_handle(multi_, transfer->easy);
    unregister(id);
  }
  transfers_.clear();
  curl_multi_cleanup(multi_);
}

bool MyHttpClient::hasActiveRequests() const {
  std::lock_guard lock(activeRequestsMutex);
  return !activeRequests.empty();
}

void MyHttpClient::completeLocally(const std::shared_ptr<HttpRequestData>& data, int statusCode, bool success) {
  data->statusCode = statusCode;
  data->success = success;
  data->completed = true;
  if (data->onComplete) data->onComplete(data);
}

void MyHttpClient::startRequest(const std::shared_ptr<HttpRequestData>& data, HttpCallback wrapper, int* outId) {
  {
    std::lock_guard lock(activeRequestsMutex);
    data->requestId = ++curRequestId;
    data->onComplete = std::move(wrapper);
    data->startClock = std::chrono::steady_clock::now();
    activeRequests[data->requestId] = data;
  }
  if (outId) *outId = data->requestId;
  if (!openTransfer(data)) {
    // Nothing went on the wire: the request ends now, like a refused connection.
    unregister(data->requestId);
    completeLocally(data, 0, false);
  }
}

bool MyHttpClient::openTransfer(const std::shared_ptr<HttpRequestData>& data) {
  if (data->url.empty()) return false;
  if (data->requestBody.size() >= (std::size_t{1} << 31)) {
    ZrvLog::message("MyHttpClient [" + std::to_string(data->requestId) + "]: request body too large for " + data->url);
    return false;
  }
  std::vector<std::string> extraLines;
  if (!data->requestBody.empty() && !HttpHeaderLines::split(data->extraHeaders, extraLines)) {
    ZrvLog::message("MyHttpClient [" + std::to_string(data->requestId) +
                    "]: refused malformed extra header lines for " + data->url);
    return false;
  }

  auto transfer = std::make_unique<Transfer>();
  transfer->data = data;
  const UrlParts parts = splitUrl(data->url);
  transfer->host = parts.host;
  CURL* easy = transfer->easy = curl_easy_init();
  if (!easy) return false;

  const long timeoutMs = static_cast<long>(std::clamp<std::int64_t>(data->timeoutMs, 1, LONG_MAX));
  curl_easy_setopt(easy, CURLOPT_URL, data->url.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Zorvane3D/1.0");
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  // Once connected, a server that stops sending for as long again ends the
  // request instead of holding it for ever.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, (timeoutMs + 999) / 1000));
  curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Transfer::onConnected);
  curl_easy_setopt(easy, CURLOPT_PREREQDATA, transfer.get());
  {
    std::lock_guard lock(caBundleMutex);
    if (!caBundle.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, caBundle.c_str());
  }

  std::vector<std::string> lines;
  const bool isPost = !data->requestBody.empty();
  if (isPost) {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, data->requestBody.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(data->requestBody.size()));
    lines.push_back("Connection: keep-alive");
    lines.push_back("Accept: */*");
    lines.push_back("Content-Type: " + data->contentType);
    lines.push_back("Expect:");  // the body follows the head at once
  } else {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    lines.push_back("Connection: close");
    lines.push_back("Accept: */*");
  }
  if (data->client && data->sendCookies) {
    std::string cookie = data->client->getCookieHeader(transfer->host, parts.scheme == "https");
    if (!cookie.empty()) lines.push_back("Cookie: " + cookie);
  }
  if (isPost) lines.insert(lines.end(), extraLines.begin(), extraLines.end());
  for (const auto& line : lines) transfer->headers = curl_slist_append(transfer->headers, line.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);

  if (curl_multi_add_handle(multi_, easy) != CURLM_OK) return false;
  transfers_[data->requestId] = std::move(transfer);
  return true;
}

void MyHttpClient::pollEvents(int waitMs) {
  if (!hasActiveRequests()) return;

  std::vector<Transfer*> cancelled;
  for (auto& [id, transfer] : transfers_) {
    if (transfer->cancelled) cancelled.push_back(transfer.get());
  }
  for (Transfer* transfer : cancelled) finishTransfer(*transfer, CURLE_ABORTED_BY_CALLBACK);

  int running = 0;
  curl_multi_perform(multi_, &running);
  if (running > 0 && waitMs > 0) {
    curl_multi_poll(multi_, nullptr, 0, waitMs, nullptr);
    curl_multi_perform(multi_, &running);
  }

  std::vector<std::pair<Transfer*, CURLcode>> done;
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    Transfer* transfer = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
    done.emplace_back(transfer, message->data.result);
  }

  // Progress and completion callbacks run outside curl's own callbacks, so
  // they may start new requests.
  std::vector<std::shared_ptr<HttpRequestData>> progressed;
  for (auto& [id, transfer] : transfers_) {
    if (transfer->progressPending && transfer->data->onProgress) progressed.push_back(transfer->data);
    transfer->progressPending = false;
  }
  for (const auto& data : progressed) data->onProgress(data->bytesReceived, data->contentLength);
  for (auto& [transfer, result] : done) finishTransfer(*transfer, result);
}

void MyHttpClient::finishTransfer(Transfer& transfer, int curlResult) {
  std::shared_ptr<HttpRequestData> data = transfer.data;
  curl_multi_remove_handle(multi_, transfer.easy);

  long status = 0;
  if (curlResult == CURLE_OK) curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  if (curlResult == CURLE_OPERATION_TIMEDOUT) {
    curl_off_t resolved = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_NAMELOOKUP_TIME_T, &resolved);
    const bool resolving = resolved == 0 && !data->connectReceived;
    ZrvLog::message("MyHttpClient [" + std::to_string(data->requestId) + "]: TIMEOUT (resolving=" +
                    (resolving ? "1" : "0") + " connecting=" + (!resolving && !data->connectReceived ? "1" : "0") +
                    " connectReceived=" + (data->connectReceived ? "1" : "0") + ") " + data->url);
  }
  const std::string head = std::move(transfer.head);
  const std::string host = transfer.host;
  transfers_.erase(data->requestId);

  data->elapsedMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - data->startClock).count();
  data->statusCode = static_cast<int>(status);
  data->success = isStatusOk(data->statusCode);
  if (status == 0) {
    data->responseBody.clear();
  } else if (data->client) {
    data->client->extractCookiesFromResponse(head, host);
  }
  data->completed = true;
  unregister(data->requestId);
  if (data->onComplete) data->onComplete(data);
}

void MyHttpClient::cancelRequest(int requestId) {
  if (requestId <= 0) return;
  auto found = transfers_.find(requestId);
  if (found != transfers_.end()) found->second->cancelled = true;
}

void MyHttpClient::httpPost(const char* url, const std::string& body, HttpCallback onComplete, int retries,
                            bool passThrough, int timeoutMs) {
  if (!url || !onComplete) return;
  auto data = std::make_shared<HttpRequestData>();
  data->url = url;
  data->requestBody = body;
  data->client = this;
  data->timeoutMs = timeoutMs;
  if (matchedLocalPrefix(data->url)) {
    data->onComplete = onComplete;
    completeLocally(data, 404, false);
    return;
  }
  std::string urlCopy = data->url;
  startRequest(data, [this, urlCopy, body, onComplete, retries, passThrough,
                      timeoutMs](std::shared_ptr<HttpRequestData> result) {
    if (!result->success && isServerOrNetworkFailure(result->statusCode) && retries > 0) {
      httpPost(urlCopy.c_str(), body, onComplete, retries - 1, passThrough, timeoutMs);
      return;
    }
    onComplete(result);
  });
}

void MyHttpClient::httpPostRaw(const char* url, const std::string& body, const std::string& contentType,
                               const std::string& extraHeaders, HttpCallback onComplete, int timeoutMs,
                               int* requestId) {
  if (!url || !onComplete) {
    if (requestId) *requestId = 0;
    return;
  }
  auto data = std::make_shared<HttpRequestData>();
  data->url = url;
  data->requestBody = body;
  data->contentType = contentType;
  data->extraHeaders = extraHeaders;
  data->sendCookies = false;
  data->timeoutMs = timeoutMs;
  data->client = this;
  startRequest(data, std::move(onComplete), requestId);
}

}  // namespace Zorvane3D
