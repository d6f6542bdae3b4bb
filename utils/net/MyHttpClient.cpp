/*
 * Runs HTTP requests through one curl multi handle per client. startRequest enters a record in the
 * registry and openTransfer makes a Transfer of it, whose curl callbacks collect heads, body and
 * failure text while pollEvents drives curl. finishTransfer then settles the record, keeps its
 * cookies and download, unregisters it and delivers it. httpPost and httpPostWithin put a retry
 * step in front of the caller's callback. User callbacks run outside curl's own: from pollEvents,
 * or inside the starting call when a request ends at once.
 */
#include "utils/net/MyHttpClient.h"

#include "utils/core/ZrvLog.h"
#include "utils/net/DownloadFile.h"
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
// Raised before use, so ids start at 1 and 0 can mean no request. One counter serves all clients,
// which keeps ids distinct in the shared registry.
std::atomic<int> curRequestId{0};

constexpr long kMaxRedirects = 5;

std::mutex caBundleMutex;
std::string caBundle;

// curl_global_init is not thread-safe on every build of curl, so clients made at the same time
// must share a single call.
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

// A URL that curl cannot parse leaves both parts empty. The strings curl returns are its own
// allocations and go back through curl_free.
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
  // Host names ignore case; lower-casing them gives the cookie calls one spelling per host.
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
  // The host of the URL first asked for: it picks the cookies to send, and stands in when curl
  // reports no effective URL.
  std::string host;
  std::string head;  // header lines of the response head being read
  // Complete heads, each with the host that sent it (redirects change it).
  std::vector<std::pair<std::string, std::string>> heads;
  std::unique_ptr<DownloadFile> file;  // a 200's body on its way to data->downloadTo
  // A callback sets this before it returns 0 to curl; finishTransfer copies it to the record's
  // clientError.
  std::string failure;  // why a callback ended the transfer
  // Set for each body piece and cleared by pollEvents, so many pieces in one poll make a single
  // progress call.
  bool progressPending = false;
  // Only a mark: the next pollEvents ends the transfer.
  bool cancelled = false;
  char error[CURL_ERROR_SIZE] = {};

  // The curl handle goes first, since it still points at the header list and at the error buffer
  // in this object.
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }

  long status() const {
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    return code;
  }

  // A size equal to the limit passes. Past it, the reason is recorded here, so callers only have
  // to return 0 to curl.
  bool overLimit(std::uint64_t size) {
    if (size <= data->maxResponseBytes) return false;
    failure = "the response is larger than the limit of " + std::to_string(data->maxResponseBytes) + " bytes";
    return true;
  }

  // A head is complete: its cookies are kept for the end, and a body
  // announced over the limit ends the request before it arrives. The body
  // of a redirect that curl follows is never delivered.
  bool headComplete() {
    data->headerLength = head.size();
    const char* effective = nullptr;
    // After a redirect the effective URL names the host that sent this head, so its cookies are
    // filed under that host and not under the first one.
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
    heads.emplace_back(effective ? splitUrl(effective).host : host, head);
    // curl reports -1 for a length the server did not announce. It becomes 0 in the record, so a
    // progress callback sees a total of 0 for an unknown size.
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    data->contentLength = length > 0 ? static_cast<std::uint64_t>(length) : 0;
    const long code = status();
    const bool followed = data->followRedirects && code >= 300 && code < 400;
    return followed || !overLimit(data->contentLength);
  }

  bool store(const char* bytes, std::size_t size) {
    // Decided at the first body bytes. Once bytes are in memory this stays false, so one body is
    // never split between memory and file, and a 200 with an empty body makes no file.
    if (!file && data->responseBody.empty() && !data->downloadTo.empty() && status() == 200) {
      std::string reason;
      file = DownloadFile::create(data->downloadTo, reason);
      if (!file) {
        // The caller still gets the asset, only not from the cache next time.
        ZrvLog::message("MyHttpClient [" + std::to_string(data->requestId) + "]: not cached: " + reason);
        // Clearing the path sends this piece and all later ones to memory, without trying the file
        // again.
        data->downloadTo.clear();
      }
    }
    if (file) {
      std::string reason;
      if (file->append(bytes, size, reason)) return true;
      failure = "cannot store the download: " + reason;
      return false;
    }
    auto& body = data->responseBody;
    // One allocation for an announced length; else doubling steps, never
    // past the limit.
    if (body.size() + size > body.capacity()) {
      // An announced 1000000 bytes is reserved at the first piece. With no length, 16384 bytes
      // held in a full buffer grow to 32768. The cap below cannot cut off needed room, because
      // onBody has already checked the new total against the same limit.
      const std::uint64_t wanted =
          std::max<std::uint64_t>({data->contentLength, 2 * body.capacity(), body.size() + size});
      body.reserve(static_cast<std::size_t>(std::min(wanted, data->maxResponseBytes)));
    }
    const auto* first = reinterpret_cast<const std::uint8_t*>(bytes);
    body.insert(body.end(), first, first + size);
    return true;
  }

  // Called by curl once per header line. A return value other than the line's length makes curl
  // end the transfer, which is how an announced body over the limit is stopped.
  static size_t onHeader(char* buffer, size_t size, size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    std::string_view line(buffer, size * count);
    // A status line starts a new head, so `head` holds only the latest one; completed heads are
    // already copied into `heads`.
    if (line.rfind("HTTP/", 0) == 0) {
      self->head.clear();  // an interim "100 Continue" head or a redirect is replaced
      self->data->headerLength = 0;
    }
    self->data->connectReceived = true;
    self->head.append(line);
    if ((line == "\r\n" || line == "\n") && !self->headComplete()) return 0;
    return size * count;
  }

  static size_t onBody(char* buffer, size_t size, size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    // The limit is tested on the total including this piece, before anything is stored. It catches
    // bodies that announced no length, which headComplete could not judge.
    if (self->overLimit(self->data->bytesReceived + length) || !self->store(buffer, length)) return 0;
    self->data->bytesReceived += length;
    self->progressPending = true;
    return length;
  }

  // curl calls this when the connection is ready and just before the request goes out; any other
  // return value would abort the request.
  static int onConnected(void* user, char*, char*, int, int) {
    auto* self = static_cast<Transfer*>(user);
    self->data->connectReceived = true;
    self->data->requestSent = true;
    return CURL_PREREQFUNC_OK;
  }
};

// Read when a transfer is opened, so a change affects later requests, not those in flight. An
// empty path leaves curl's default certificates in use.
void MyHttpClient::setCaBundle(const std::string& pemFile) {
  std::lock_guard lock(caBundleMutex);
  caBundle = pemFile;
}

MyHttpClient::MyHttpClient(std::string name) : cacheName(std::move(name)), limits(HttpLimits::fromEnvironment()) {
  globalInit();
  const std::string root = FileManager::getCachePath(cacheName);
  std::error_code error;
  // Looked up before getAssetsCachePath is called, so nothing that call does to the folder can
  // change the answer. The error_code form of exists() reports trouble as false instead of
  // throwing.
  assetsFolderExisted = !root.empty() && std::filesystem::exists(std::filesystem::path(root) / "assets", error);
  // Without its folder the client keeps nothing on disk: every download
  // stays in memory (the folder's lookup said why, once).
  const std::string assets = root.empty() ? std::string() : FileManager::getAssetsCachePath(cacheName);
  // Ends in a slash so that names can be appended directly; empty means there is no disk cache.
  cacheDir = assets.empty() ? std::string() : assets + "/";
  resourceListener = ZrvResourceLoadingListener::getInstance();
  multi_ = curl_multi_init();
}

MyHttpClient::~MyHttpClient() {
  // Waited for before anything else of the client is taken down.
  if (cacheCleanup.joinable()) cacheCleanup.join();
  // Requests still in flight end with the client: their callbacks would
  // reach (and retry on) an object that no longer exists.
  for (auto& [id, transfer] : transfers_) {
    // curl wants each easy handle out of the multi handle before it is cleaned up, and the multi
    // handle cleaned up last. Clearing transfers_ frees the easy handles, so it sits between the
    // two steps.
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

// Ends a request without the network: the caller's callback runs before this returns.
void MyHttpClient::completeLocally(const std::shared_ptr<HttpRequestData>& data, int statusCode, bool success) {
  data->statusCode = statusCode;
  data->success = success;
  data->completed = true;
  deliver(data);
}

void MyHttpClient::deliver(const std::shared_ptr<HttpRequestData>& data) {
  // A completed record lets go of its callbacks: one that keeps the record
  // would otherwise keep both alive for ever.
  const HttpCallback callback = std::move(data->onComplete);
  // A moved-from std::function has no guaranteed state, so it is emptied outright. The local copy
  // keeps the callback alive while it runs, and a record is delivered no more than once.
  data->onComplete = nullptr;
  data->onProgress = nullptr;
  if (callback) callback(data);
}

void MyHttpClient::startRequest(const std::shared_ptr<HttpRequestData>& data, HttpCallback wrapper, int* outId) {
  {
    std::lock_guard lock(activeRequestsMutex);
    data->requestId = ++curRequestId;
    data->onComplete = std::move(wrapper);
    data->startClock = std::chrono::steady_clock::now();
    activeRequests[data->requestId] = data;
  }
  // Written before the transfer is opened: if that fails, the callback runs inside this call, and
  // the caller's id is already in place.
  if (outId) *outId = data->requestId;
  if (!openTransfer(data)) {
    // Nothing went on the wire: the request ends now, like a refused connection.
    unregister(data->requestId);
    completeLocally(data, 0, false);
  }
}

bool MyHttpClient::openTransfer(const std::shared_ptr<HttpRequestData>& data) {
  // Fails without a clientError, unlike the refusals below.
  if (data->url.empty()) return false;
  const auto refuse = [&data](const std::string& reason) {
    data->clientError = reason;
    ZrvLog::message("MyHttpClient [" + std::to_string(data->requestId) + "]: refused: " + reason + " for " + data->url);
    return false;
  };
  // 2147483647 bytes is the largest body let through.
  if (data->requestBody.size() >= (std::size_t{1} << 31)) return refuse("the request body is too large");
  // Header text from callers must not end its line: a CR or LF would let it
  // add headers or a whole second request.
  std::vector<std::string> extraLines;
  if (!HttpHeaderLines::split(data->extraHeaders, extraLines)) {
    return refuse("the extra header lines are not \"Name: value\" lines each ending in CRLF "
                  "(a stray CR or LF, a blank line or a bad name)");
  }
  if (!HttpHeaderLines::isValue(data->contentType)) {
    return refuse("the content type holds a CR, LF or other control character");
  }

  // Until the end of this function the unique_ptr owns the handle and the header list, so each
  // early return frees both.
  auto transfer = std::make_unique<Transfer>();
  transfer->data = data;
  const UrlParts parts = splitUrl(data->url);
  transfer->host = parts.host;
  CURL* easy = transfer->easy = curl_easy_init();
  if (!easy) return false;

  // At least 1, because curl takes a connect time-out of 0 as its own default and not as no
  // waiting.
  const long timeoutMs = static_cast<long>(std::clamp<std::int64_t>(data->timeoutMs, 1, LONG_MAX));
  curl_easy_setopt(easy, CURLOPT_URL, data->url.c_str());
  // Lets pollEvents get from a finished curl handle back to its Transfer.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  // Keeps curl from using signals for time-outs, which would not suit a process with several
  // threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Zorvane3D/1.0");
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  // Once connected, a server that stops sending for as long again ends the
  // request instead of holding it for ever.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // curl counts this in whole seconds, so it is rounded up: 1500 ms becomes 2 seconds, 10000 ms
  // becomes 10.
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
  if (data->followRedirects) {
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  }
  // Asks for the body only if it is newer than this time; otherwise the server can answer 304
  // without one.
  if (data->ifModifiedSince > 0) {
    curl_easy_setopt(easy, CURLOPT_TIMECONDITION, static_cast<long>(CURL_TIMECOND_IFMODSINCE));
    curl_easy_setopt(easy, CURLOPT_TIMEVALUE_LARGE, static_cast<curl_off_t>(data->ifModifiedSince));
  }
  {
    std::lock_guard lock(caBundleMutex);
    if (!caBundle.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, caBundle.c_str());
  }

  std::vector<std::string> lines;
  const bool isPost = !data->requestBody.empty();
  if (isPost) {
    // curl keeps this pointer and does not copy the body, so requestBody must stay unchanged until
    // the transfer ends. The Transfer's share of the record keeps it alive.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, data->requestBody.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(data->requestBody.size()));
    lines.push_back("Connection: keep-alive");
    lines.push_back("Accept: */*");
    lines.push_back("Content-Type: " + data->contentType);
    // A name with nothing after its colon makes curl leave out the Expect header it may add to
    // larger posts, and the wait that comes with it.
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
  // The extra lines and the content type go out only with a body; a GET carries neither.
  if (isPost) lines.insert(lines.end(), extraLines.begin(), extraLines.end());
  // The list copies each line, but curl keeps only a pointer to the list, so the Transfer holds it
  // until the handle is gone.
  for (const auto& line : lines) transfer->headers = curl_slist_append(transfer->headers, line.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);

  // Only a transfer that curl accepted enters transfers_. finishTransfer and the destructor count
  // on that when they remove each handle from multi_.
  if (curl_multi_add_handle(multi_, easy) != CURLM_OK) return false;
  transfers_[data->requestId] = std::move(transfer);
  return true;
}

void MyHttpClient::pollEvents(int waitMs) {
  if (!hasActiveRequests()) return;

  // Gathered first because finishTransfer erases from transfers_ and may run a callback that adds
  // to it, either of which would upset this loop.
  std::vector<Transfer*> cancelled;
  for (auto& [id, transfer] : transfers_) {
    if (transfer->cancelled) cancelled.push_back(transfer.get());
  }
  for (Transfer* transfer : cancelled) finishTransfer(*transfer, CURLE_ABORTED_BY_CALLBACK);

  int running = 0;
  curl_multi_perform(multi_, &running);
  // Waits only while something is still running, so a request finished by the first perform is
  // delivered without delay. The second perform handles what the wait brought in.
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
    // The message is copied out because it does not survive curl_multi_remove_handle, which
    // finishTransfer calls.
    done.emplace_back(transfer, message->data.result);
  }

  // Progress and completion callbacks run outside curl's own callbacks, so
  // they may start new requests.
  std::vector<std::shared_ptr<HttpRequestData>> progressed;
  for (auto& [id, transfer] : transfers_) {
    if (transfer->progressPending && transfer->data->onProgress) progressed.push_back(transfer->data);
    transfer->progressPending = false;
  }
  // Runs before the completions, so a request's last progress call comes ahead of its result. The
  // list holds the records themselves, since a callback may change transfers_.
  for (const auto& data : progressed) data->onProgress(data->bytesReceived, data->contentLength);
  for (auto& [transfer, result] : done) finishTransfer(*transfer, result);
}

void MyHttpClient::finishTransfer(Transfer& transfer, int curlResult) {
  // This share outlives the transfer: `transfer` is destroyed by the erase below, so what is
  // needed later is copied or moved out before it.
  std::shared_ptr<HttpRequestData> data = transfer.data;
  curl_multi_remove_handle(multi_, transfer.easy);
  const std::string id = "MyHttpClient [" + std::to_string(data->requestId) + "]: ";

  long status = 0;
  // Any other result leaves the status at 0, even if a 200 head had arrived before the connection
  // broke.
  if (curlResult == CURLE_OK) status = transfer.status();
  if (curlResult == CURLE_OPERATION_TIMEDOUT) {
    curl_off_t resolved = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_NAMELOOKUP_TIME_T, &resolved);
    // A lookup time of 0 means the name was never resolved. Past that but not connected, the log
    // says connecting; a connected server that went silent shows connectReceived=1.
    const bool resolving = resolved == 0 && !data->connectReceived;
    ZrvLog::message(id + "TIMEOUT (resolving=" + (resolving ? "1" : "0") +
                    " connecting=" + (!resolving && !data->connectReceived ? "1" : "0") +
                    " connectReceived=" + (data->connectReceived ? "1" : "0") + ") " + data->url);
  } else if (curlResult != CURLE_OK && curlResult != CURLE_ABORTED_BY_CALLBACK && transfer.failure.empty()) {
    const char* reason = transfer.error[0] ? transfer.error : curl_easy_strerror(static_cast<CURLcode>(curlResult));
    ZrvLog::message(id + "failed: " + reason + " " + data->url);
  }
  if (!transfer.failure.empty()) {
    data->clientError = transfer.failure;
    ZrvLog::message(id + "ended: " + transfer.failure + " " + data->url);
  }
  const auto heads = std::move(transfer.heads);
  // The temporary file goes with the transfer unless it becomes the entry.
  const std::unique_ptr<DownloadFile> file = std::move(transfer.file);
  transfers_.erase(data->requestId);

  data->elapsedMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - data->startClock).count();
  data->statusCode = static_cast<int>(status);
  data->success = isStatusOk(data->statusCode);
  // A partial body is dropped, so a callback never takes it for a whole reply.
  if (status == 0) {
    data->responseBody.clear();
  } else if (file && data->success) {
    std::string reason;
    // A download that cannot be read back fails the request and is not committed. If only the
    // commit fails, the request still succeeds from memory, with storedInCache false.
    if (!file->readAll(data->responseBody, reason)) {
      data->success = false;
      data->clientError = "cannot read the download back: " + reason;
      ZrvLog::message(id + data->clientError);
    } else if (file->commit(reason)) {
      data->storedInCache = true;
    } else {
      ZrvLog::message(id + "cannot store the download: " + reason);
    }
  }
  if (data->client) {
    // Done before delivery, so a request started from the callback can already use the new
    // cookies. Heads of a transfer that failed later count too.
    for (const auto& [host, head] : heads) data->client->extractCookiesFromResponse(head, host);
  }
  data->completed = true;
  // Unregistered before the callback runs, so hasActiveRequests no longer counts this request
  // there.
  unregister(data->requestId);
  deliver(data);
}

// Ends nothing by itself: the callback still comes, from a later pollEvents, with status 0 unless
// the transfer completes first. Ids that are not in this client's transfers_ are ignored.
void MyHttpClient::cancelRequest(int requestId) {
  if (requestId <= 0) return;
  auto found = transfers_.find(requestId);
  if (found != transfers_.end()) found->second->cancelled = true;
}

void MyHttpClient::httpPost(const char* url, const std::string& body, HttpCallback onComplete, int retries,
                            bool passThrough, int timeoutMs) {
  post(url, body, std::move(onComplete), retries, passThrough, timeoutMs, limits.replyBytes);
}

void MyHttpClient::httpPostWithin(const char* url, const std::string& body, std::uint64_t maxBytes,
                                  HttpCallback onComplete, int retries, int timeoutMs) {
  post(url, body, std::move(onComplete), retries, false, timeoutMs, maxBytes);
}

void MyHttpClient::post(const char* url, const std::string& body, HttpCallback onComplete, int retries,
                        bool passThrough, int timeoutMs, std::uint64_t maxBytes) {
  // With no URL or no callback nothing is sent and nothing is called back.
  if (!url || !onComplete) return;
  auto data = std::make_shared<HttpRequestData>();
  data->url = url;
  data->requestBody = body;
  data->client = this;
  data->timeoutMs = timeoutMs;
  data->maxResponseBytes = maxBytes;
  // An address served by a local mapping takes no posts: it is answered with 404 inside this call
  // and never reaches the network.
  if (matchedLocalPrefix(data->url)) {
    data->onComplete = onComplete;
    completeLocally(data, 404, false);
    return;
  }
  std::string urlCopy = data->url;
  // The wrapper owns copies of the URL and body, since the caller's may be gone when the reply
  // arrives. Each retry is a new record with a new id and one retry fewer: with retries at 2 there
  // are at most three attempts, and the caller sees only the last result.
  startRequest(data, [this, urlCopy, body, onComplete, retries, passThrough, timeoutMs,
                      maxBytes](std::shared_ptr<HttpRequestData> result) {
    if (isWorthRetrying(*result) && retries > 0) {
      post(urlCopy.c_str(), body, onComplete, retries - 1, passThrough, timeoutMs, maxBytes);
      return;
    }
    onComplete(result);
  });
}

// Sends once, without the retry step, and hands out an id that cancelRequest takes; the id is 0
// when nothing was started.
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
  // The stored cookies stay out of this request; a caller that wants a Cookie header gives it in
  // extraHeaders.
  data->sendCookies = false;
  data->timeoutMs = timeoutMs;
  data->maxResponseBytes = limits.replyBytes;
  data->client = this;
  startRequest(data, std::move(onComplete), requestId);
}

}  // namespace Zorvane3D
