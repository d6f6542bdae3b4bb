// Multipart form POSTs of MyHttpClient.
#include "utils/net/MyHttpClient.h"

#include "utils/core/ZrvLog.h"
#include "utils/net/HttpHeaderLines.h"

#include <random>

namespace Zorvane3D {

namespace {

// Finds the digits from the last to the first and puts each in front: 125 gives remainder 1, then
// 2, so "21". The do-while lets 0 come out as "0".
std::string toBase62(std::uint64_t value) {
  static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::string text;
  do {
    text.insert(text.begin(), digits[value % 62]);
    value /= 62;
  } while (value > 0);
  return text;
}

// A version-4 UUID written in base 62, from the thread's random device.
std::string randomIdentifier() {
  thread_local std::random_device device("default");
  std::uniform_int_distribution<std::uint64_t> distribution;
  std::uint64_t high = distribution(device);
  std::uint64_t low = distribution(device);
  // Bits 12 to 15 become 4, the UUID version; the top two bits of low then become binary 10, the
  // variant.
  high = (high & ~std::uint64_t{0xF000}) | 0x4000;
  low = (low & ~(std::uint64_t{3} << 62)) | 0x8000000000000000ULL;
  return toBase62(high) + "-" + toBase62(low);
}

// Names go between double quotes in a part's header line.
std::string cleaned(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // A quote would end the quoted name and a line break the header line, so these characters are
    // dropped, not escaped.
    if (c != '\r' && c != '\n' && c != '"') out += c;
  }
  return out;
}

std::string multipartBody(const std::vector<MultipartField>& fields, const std::string& boundary,
                          std::vector<std::pair<std::size_t, std::size_t>>& fileParts) {
  std::string body;
  std::size_t size = 0;
  // An estimate that spares reallocations, with 256 bytes per field for the delimiter and headers.
  // Longer names only make the string grow.
  for (const auto& field : fields) size += field.data.size() + field.value.size() + 256;
  body.reserve(size);
  for (const auto& field : fields) {
    body += "--" + boundary + "\r\n";
    if (field.isFile()) {
      body += "Content-Disposition: form-data; name=\"" + cleaned(field.name) + "\"; filename=\"" +
              cleaned(field.filename) + "\"\r\n";
      body += "Content-Type: " + (field.contentType.empty() ? std::string("application/octet-stream") : field.contentType) +
              "\r\n\r\n";
      // Taken before the data is appended, so the offset is that of its first byte. An offset
      // stays right when body reallocates, where a pointer would not.
      fileParts.emplace_back(body.size(), field.data.size());
      body.append(field.data.begin(), field.data.end());
    } else {
      body += "Content-Disposition: form-data; name=\"" + cleaned(field.name) + "\"\r\n\r\n";
      body += field.value;
    }
    // This CRLF belongs to the delimiter that follows, not to the part's data.
    body += "\r\n";
  }
  body += "--" + boundary + "--\r\n";
  return body;
}

}  // namespace

void MyHttpClient::httpPostMultipart(const char* url, const std::vector<MultipartField>& fields,
                                     HttpCallback onComplete, int retries, bool passThrough) {
  if (!url || !onComplete) return;
  // New for each call, so a retry, which builds the body again, uses another boundary.
  const std::string boundary = "----Boundary" + randomIdentifier();
  auto data = std::make_shared<HttpRequestData>();
  data->url = url;
  data->requestBody = multipartBody(fields, boundary, data->fileParts);
  data->contentType = "multipart/form-data; boundary=" + boundary;
  data->timeoutMs = 60000;
  data->maxResponseBytes = limits.replyBytes;
  data->client = this;
  // A mapped URL is not posted to: it gets a 404 inside this call and no request is sent.
  if (matchedLocalPrefix(data->url)) {
    data->onComplete = onComplete;
    completeLocally(data, 404, false);
    return;
  }
  // A part's content type heads its part: a line break would add headers
  // or parts of its own.
  for (const auto& field : fields) {
    if (HttpHeaderLines::isValue(field.contentType)) continue;
    data->onComplete = onComplete;
    // The name is cleaned here too, so that the message stays on one line in the log.
    data->clientError =
        "the content type of part \"" + cleaned(field.name) + "\" holds a CR, LF or other control character";
    ZrvLog::message("MyHttpClient: refused: " + data->clientError + " for " + data->url);
    completeLocally(data, 0, false);
    return;
  }
  // The parts are kept for a retry only: a request that cannot be sent
  // again holds its files once, in its body.
  std::vector<MultipartField> again;
  if (retries > 0) again = fields;
  startRequest(data, [this, url = data->url, again = std::move(again), onComplete, retries,
                      passThrough](std::shared_ptr<HttpRequestData> result) {
    // The parts in again were copied under the same condition, retries above 0, so they are there
    // to send.
    if (isWorthRetrying(*result) && retries > 0) {
      httpPostMultipart(url.c_str(), again, onComplete, retries - 1, passThrough);
      return;
    }
    onComplete(result);
  });
}

}  // namespace Zorvane3D
