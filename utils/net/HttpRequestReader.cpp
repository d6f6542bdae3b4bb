/*
 * Turns the bytes of a connection into one HTTP request, however the pieces are cut. take() passes
 * them to the reader for the current stage: takeHead gathers the text up to the blank line,
 * parseHead checks it and picks the body's framing, then takeLength or takeChunked fills the body.
 * Between head and body the reader stands still until beginBody is called. A refusal goes through
 * fail(), which stores the status and ends the reading; takeRequest hands out the finished request
 * and starts afresh.
 */
#include "utils/net/HttpRequestReader.h"

#include "utils/net/HttpHeaderLines.h"

#include <algorithm>
#include <limits>

#include <strings.h>

namespace Zorvane3D {

namespace {

// A chunk-size line is a few hex digits and perhaps an extension: nothing
// a client sends comes near this.
constexpr std::size_t kMaxChunkLine = 1024;

// The sizes are compared first because the views are not NUL-terminated: strncasecmp then gets a
// length that both of them have.
bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// A line without its LF and an optional CR before it.
std::string_view withoutLineEnd(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// A request target as sent: printable, no space; bytes past ASCII pass
// (a browser may send UTF-8 unescaped).
bool isTarget(std::string_view target) {
  if (target.empty()) return false;
  return std::all_of(target.begin(), target.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte != 0x7F;
  });
}

// Decimal digits only; values past any cap become the largest value.
bool parseLength(std::string_view text, std::uint64_t& value) {
  if (text.empty()) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tests value * 10 + digit for overflow without computing it: after 1844674407370955161 a 5
    // still fits 64 bits, a 6 does not. Once the value is the maximum, further digits leave it
    // there, so an absurd length stays over the body cap instead of wrapping to a small one.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
      value = std::numeric_limits<std::uint64_t>::max();
    } else {
      value = value * 10 + digit;
    }
  }
  return true;
}

// Whether a comma-separated header value holds `token`, in any case.
bool listHolds(std::string_view value, std::string_view token) {
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    if (equalsNoCase(trimmed(value.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

HttpRequestReader::HttpRequestReader(Limits limits) : limits_(limits) {}

void HttpRequestReader::fail(int status) {
  stage_ = Stage::failed;
  failure_ = status;
}

std::size_t HttpRequestReader::take(std::string_view bytes) {
  switch (stage_) {
    case Stage::head:
      return takeHead(bytes);
    case Stage::body:
      return framing_ == Framing::chunked ? takeChunked(bytes) : takeLength(bytes);
    default:
      return 0;
  }
}

std::size_t HttpRequestReader::takeHead(std::string_view bytes) {
  std::size_t taken = 0;
  // Empty lines before a request (a client's stray CRLF after a body) are
  // skipped, not held.
  while (head_.empty() && taken < bytes.size() && (bytes[taken] == '\r' || bytes[taken] == '\n')) ++taken;
  while (taken < bytes.size()) {
    // Tested before a byte is taken, so head_ stops at exactly maxHeadBytes: with a cap of 256, a
    // head of 256 bytes is still parsed, while a 257th byte stays untaken and the request fails
    // with 431.
    if (head_.size() >= limits_.maxHeadBytes) {
      fail(431);
      return taken;
    }
    const char c = bytes[taken++];
    head_.push_back(c);
    if (c == '\n') {
      // An LF with nothing before it on its line ends the head. A CR leaves atLineStart_ as it is,
      // so CRLF CRLF and LF LF both count. Returning here leaves the first body byte with the
      // caller.
      if (atLineStart_) {
        parseHead();
        return taken;
      }
      atLineStart_ = true;
    } else if (c != '\r') {
      atLineStart_ = false;
    }
  }
  return taken;
}

void HttpRequestReader::parseHead() {
  std::string_view text(head_);
  // The head text ends in an LF, so this search cannot miss, nor can the one in the header loop.
  const std::size_t firstEnd = text.find('\n');
  const std::string_view requestLine = withoutLineEnd(text.substr(0, firstEnd + 1));
  text.remove_prefix(firstEnd + 1);

  const std::size_t methodEnd = requestLine.find(' ');
  const std::size_t targetEnd =
      methodEnd == std::string_view::npos ? std::string_view::npos : requestLine.find(' ', methodEnd + 1);
  // Only the first two spaces cut the line. A doubled space gives an empty target and a third word
  // stays in the version, so the checks below refuse both with 400.
  if (targetEnd == std::string_view::npos) return fail(400);
  const std::string_view method = requestLine.substr(0, methodEnd);
  const std::string_view target = requestLine.substr(methodEnd + 1, targetEnd - methodEnd - 1);
  const std::string_view version = requestLine.substr(targetEnd + 1);
  if (!HttpHeaderLines::isName(method) || !isTarget(target)) return fail(400);
  if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.' || version[5] < '0' ||
      version[5] > '9' || version[7] < '0' || version[7] > '9') {
    return fail(400);
  }
  // A malformed version such as "HTTQ/1.1" has already had its 400; 505 is for a well-formed one
  // that is not read here, such as "HTTP/2.0".
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return fail(505);
  // Set before the headers are read, because parseHeader judges Connection and Expect by the
  // version.
  http10_ = version == "HTTP/1.0";
  keepAlive_ = !http10_;

  request_.method = std::string(method);
  // "/cb?a=1&b=2" becomes "/cb" and "a=1&b=2". Nothing is percent-decoded: "/a%20b" stays as sent.
  const std::size_t question = target.find('?');
  request_.uri = std::string(target.substr(0, question));
  if (question != std::string_view::npos) request_.query = std::string(target.substr(question + 1));

  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = withoutLineEnd(text.substr(0, end + 1));
    text.remove_prefix(end + 1);
    if (line.empty()) break;
    if (!parseHeader(line)) return;
  }

  // Checked after the loop, since the two headers may come in either order. With both present the
  // body's end could be read in two ways.
  if (sawChunked_ && (sawLength_ || http10_)) return fail(400);
  framing_ = sawChunked_ ? Framing::chunked : sawLength_ ? Framing::length : Framing::none;
  // The views into head_ are not used past this point, as request_ holds copies. started() stays
  // true because the stage leaves head.
  head_.clear();
  head_.shrink_to_fit();
  stage_ = Stage::headRead;
}

bool HttpRequestReader::parseHeader(std::string_view line) {
  const std::size_t colon = line.find(':');
  // A line that starts with white space folds onto the one before: refused,
  // as are names with space before the colon.
  if (colon == std::string_view::npos || !HttpHeaderLines::isName(line.substr(0, colon))) {
    fail(400);
    return false;
  }
  const std::string_view name = line.substr(0, colon);
  const std::string_view value = trimmed(line.substr(colon + 1));
  if (!HttpHeaderLines::isValue(value)) {
    fail(400);
    return false;
  }
  if (equalsNoCase(name, "Content-Length")) {
    std::uint64_t length = 0;
    // Two lengths that disagree would let a proxy and this server split the
    // stream differently.
    if (!parseLength(value, length) || (sawLength_ && length != declaredLength_)) {
      fail(400);
      return false;
    }
    sawLength_ = true;
    declaredLength_ = length;
  } else if (equalsNoCase(name, "Transfer-Encoding")) {
    // Only "chunked" on its own can be read: "gzip, chunked" or a second Transfer-Encoding line
    // gets 501.
    if (!equalsNoCase(value, "chunked") || sawChunked_) {
      fail(501);
      return false;
    }
    sawChunked_ = true;
  } else if (equalsNoCase(name, "Connection")) {
    if (listHolds(value, "close")) keepAlive_ = false;
    if (http10_ && listHolds(value, "keep-alive")) keepAlive_ = true;
  } else if (equalsNoCase(name, "Expect")) {
    expectsContinue_ = !http10_ && equalsNoCase(value, "100-continue");
  } else if (equalsNoCase(name, "Origin")) {
    if (request_.origin.empty()) request_.origin = std::string(value);
  } else if (equalsNoCase(name, "Host")) {
    // Two Hosts would let the gate and a handler judge different names.
    if (sawHost_) {
      fail(400);
      return false;
    }
    sawHost_ = true;
    request_.host = std::string(value);
  }
  // Headers that also have a field of their own are kept in the list too, in the order and
  // spelling sent.
  request_.headers.emplace_back(std::string(name), std::string(value));
  return true;
}

void HttpRequestReader::beginBody() {
  if (stage_ != Stage::headRead) return;
  switch (framing_) {
    case Framing::none:
      stage_ = Stage::complete;
      return;
    case Framing::length:
      // The cap comes before the reserve, so a declared length cannot make the reader set aside
      // more than maxBodyBytes. It also ensures that the length fits std::size_t.
      if (declaredLength_ > limits_.maxBodyBytes) return fail(413);
      request_.body.reserve(static_cast<std::size_t>(declaredLength_));
      // A length of 0 completes here: in the body stage the owner would wait for a byte that need
      // not come.
      stage_ = declaredLength_ == 0 ? Stage::complete : Stage::body;
      return;
    case Framing::chunked:
      stage_ = Stage::body;
      return;
  }
}

std::size_t HttpRequestReader::takeLength(std::string_view bytes) {
  // The body's own size is the progress count, so a later call resumes where this one stopped.
  const std::size_t wanted = static_cast<std::size_t>(declaredLength_) - request_.body.size();
  const std::size_t taken = std::min(wanted, bytes.size());
  request_.body.append(bytes.data(), taken);
  if (request_.body.size() == declaredLength_) stage_ = Stage::complete;
  return taken;
}

std::size_t HttpRequestReader::takeChunked(std::string_view bytes) {
  std::size_t taken = 0;
  while (taken < bytes.size() && stage_ == Stage::body) {
    if (chunkStep_ == ChunkStep::data) {
      // chunkLeft_ is above 0 here, since chunkSizeLine sends a size of 0 to the trailers instead.
      const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(chunkLeft_, bytes.size() - taken));
      request_.body.append(bytes.data() + taken, part);
      taken += part;
      chunkLeft_ -= part;
      if (chunkLeft_ == 0) chunkStep_ = ChunkStep::dataEnd;
      continue;
    }
    // The size line, the line end after a chunk's data, and the trailers
    // are read a byte at a time, each under its own cap.
    const char c = bytes[taken++];
    line_.push_back(c);
    // Counts all trailer lines together, which also bounds line_ in this step.
    if (chunkStep_ == ChunkStep::trailer && ++trailerBytes_ > limits_.maxHeadBytes) {
      fail(431);
      break;
    }
    if (chunkStep_ != ChunkStep::trailer && line_.size() > kMaxChunkLine) {
      fail(400);
      break;
    }
    if (c != '\n') continue;
    const std::string_view line = withoutLineEnd(line_);
    switch (chunkStep_) {
      case ChunkStep::size:
        if (!chunkSizeLine()) return taken;
        break;
      case ChunkStep::dataEnd:
        // Only a line end may follow the data: a chunk of size 1 holding "ab" leaves "b" on this
        // line and fails.
        if (!line.empty()) {
          fail(400);
          return taken;
        }
        chunkStep_ = ChunkStep::size;
        break;
      case ChunkStep::trailer:
        // Trailer lines are read and dropped; they do not reach request_.headers.
        if (line.empty()) stage_ = Stage::complete;
        break;
      case ChunkStep::data:
        break;
    }
    line_.clear();
  }
  return taken;
}

bool HttpRequestReader::chunkSizeLine() {
  std::string_view line = withoutLineEnd(line_);
  line = trimmed(line.substr(0, line.find(';')));
  // Fifteen hex digits are 60 bits, so the sum below cannot overflow. A longer size is refused as
  // too large without being parsed.
  if (line.empty() || line.size() > 15) {
    fail(line.empty() ? 400 : 413);
    return false;
  }
  std::uint64_t size = 0;
  for (const char c : line) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) {
      fail(400);
      return false;
    }
    size = size * 16 + static_cast<std::uint64_t>(digit);
  }
  // Compared with the room left rather than added to the size held. The body never passes the cap,
  // so the subtraction cannot go below zero. With a cap of 64 and 32 bytes held, a chunk of 20 hex
  // (32) fits and one of 21 hex (33) gets 413.
  if (size > limits_.maxBodyBytes - request_.body.size()) {
    fail(413);
    return false;
  }
  chunkLeft_ = size;
  chunkStep_ = size == 0 ? ChunkStep::trailer : ChunkStep::data;
  return true;
}

ZrvLocalHttpServer::Request HttpRequestReader::takeRequest() {
  // Replacing the whole reader after this move resets every field but the limits. A sawHost_ left
  // set would make the next request's Host count as a second one.
  ZrvLocalHttpServer::Request out = std::move(request_);
  *this = HttpRequestReader(limits_);
  return out;
}

}  // namespace Zorvane3D
