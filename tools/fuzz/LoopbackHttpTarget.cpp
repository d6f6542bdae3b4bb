// Requests as the loopback HTTP server reads them off a connection: the
// whole input is one connection's bytes, read request after request. It must
// read the same whole and in pieces, hold no more than its caps, never take a
// byte it was not offered nor a body byte before its head was let through,
// and hand the handler only clean heads.
#include "tools/fuzz/FuzzRegistry.h"
#include "utils/net/HttpHeaderLines.h"
#include "utils/net/HttpRequestReader.h"

#include <algorithm>

namespace Zorvane3D::Fuzz {

namespace {

// Small caps, so that mutations reach them.
constexpr HttpRequestReader::Limits kLimits{512, 256};

struct Read {
  std::vector<ZrvLocalHttpServer::Request> requests;
  int failure = 0;
  std::size_t taken = 0;
};

bool isClean(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == '\r' || byte == '\n' || byte == '\0';
  });
}

void checkHead(const ZrvLocalHttpServer::Request& request) {
  if (!HttpHeaderLines::isName(request.method)) throw FuzzFailure("a method that is no token: " + request.method);
  if (!isClean(request.uri) || !isClean(request.query) || request.uri.find(' ') != std::string::npos) {
    throw FuzzFailure("a target that breaks its line");
  }
  for (const auto& [name, value] : request.headers) {
    if (!HttpHeaderLines::isName(name) || !HttpHeaderLines::isValue(value)) {
      throw FuzzFailure("a header that breaks its line: " + name);
    }
  }
}

// Offers the bytes `piece` at a time (0: all that is left).
Read readAll(std::string_view input, std::size_t piece) {
  HttpRequestReader reader(kLimits);
  Read read;
  while (true) {
    using Stage = HttpRequestReader::Stage;
    if (reader.stage() == Stage::headRead) {
      checkHead(reader.request());
      reader.beginBody();
      continue;
    }
    if (reader.stage() == Stage::complete) {
      read.requests.push_back(reader.takeRequest());
      if (read.requests.back().body.size() > kLimits.maxBodyBytes) throw FuzzFailure("a body past its cap");
      continue;
    }
    if (reader.stage() == Stage::failed) {
      read.failure = reader.failure();
      if (reader.take(input.substr(read.taken)) != 0) throw FuzzFailure("a failed reader took more");
      return read;
    }
    if (read.taken == input.size()) return read;
    const std::string_view offered = input.substr(read.taken, piece == 0 ? std::string_view::npos : piece);
    const Stage before = reader.stage();
    const std::size_t taken = reader.take(offered);
    if (taken > offered.size()) throw FuzzFailure("took more than it was offered");
    if (taken < offered.size() && reader.stage() == before) throw FuzzFailure("left bytes while still reading");
    read.taken += taken;
  }
}

bool sameRequests(const Read& a, const Read& b) {
  if (a.requests.size() != b.requests.size()) return false;
  for (std::size_t i = 0; i < a.requests.size(); ++i) {
    const auto& x = a.requests[i];
    const auto& y = b.requests[i];
    if (x.method != y.method || x.uri != y.uri || x.query != y.query || x.body != y.body || x.headers != y.headers) {
      return false;
    }
  }
  return true;
}

class LoopbackHttpTarget final : public FuzzTarget {
 public:
  void run(std::string_view input) override {
    const Read whole = readAll(input, 0);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{64}}) {
      const Read pieces = readAll(input, piece);
      if (pieces.failure != whole.failure || pieces.taken != whole.taken || !sameRequests(whole, pieces)) {
        throw FuzzFailure("read in pieces of " + std::to_string(piece) + " differs from read whole");
      }
    }
  }
};

}  // namespace

FuzzTargetInfo loopbackHttpTarget() {
  return {"loopback-http",
          {"GET / HTTP/1.1\r\n", "POST /mcp HTTP/1.1\r\n", "HTTP/1.0", "Host: 127.0.0.1\r\n", "Content-Length: ",
           "Content-Length: 0\r\n", "Transfer-Encoding: chunked\r\n", "Connection: close\r\n",
           "Connection: keep-alive\r\n", "Expect: 100-continue\r\n", "Origin: ", "\r\n\r\n", "\r\n", "\n", "\r",
           "0\r\n\r\n", "ff\r\n", ";ext=1", " ", "\t", ":", "?", "%20"},
          [] { return std::make_unique<LoopbackHttpTarget>(); }};
}

}  // namespace Zorvane3D::Fuzz
