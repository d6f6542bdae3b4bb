/*
 * Feeds requests to HttpRequestReader, whole and cut into pieces, and checks the stage, status,
 * byte count and parsed fields that come out. readFrom plays the connection's owner: it moves
 * through the input, calls beginBody once the head is read, and stops when the reader has finished
 * or failed or the input has run out. Three tests are tables run through it; the other two drive a
 * reader by hand to look at it between calls.
 */
#include "utils/net/HttpRequestReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zorvane3D;
using Stage = HttpRequestReader::Stage;
using namespace std::string_literals;

namespace {

// Small caps let short inputs pass them: 65 is the first body length refused, and the chunk size
// 41 hex in the table below is the same 65.
constexpr HttpRequestReader::Limits kLimits{256, 64};

struct Outcome {
  Stage stage = Stage::head;
  int failure = 0;
  // Less than the input's size when the reader stopped before its end.
  std::size_t taken = 0;  // bytes of the input taken in all
  ZrvLocalHttpServer::Request request;
  bool keepAlive = false;
  bool expectsContinue = false;
};

// Feeds `input` in pieces of `piece` bytes (0: whole), as a socket would
// hand it over, and lets the body through once the head is read.
Outcome readFrom(const std::string& input, std::size_t piece) {
  HttpRequestReader reader(kLimits);
  Outcome outcome;
  std::size_t at = 0;
  while (true) {
    if (reader.stage() == Stage::headRead) {
      // Copied now, because takeRequest resets these flags with the rest of the reader.
      outcome.keepAlive = reader.keepAlive();
      outcome.expectsContinue = reader.expectsContinue();
      // This may complete or fail the request at once, so the stage is looked at again before more
      // bytes are fed.
      reader.beginBody();
      continue;
    }
    if (reader.stage() != Stage::head && reader.stage() != Stage::body) break;
    // A request cut short leaves the stage at head or body, which the caller's check on the stage
    // then shows.
    if (at == input.size()) break;
    const std::size_t size = piece == 0 ? input.size() - at : std::min(piece, input.size() - at);
    const std::size_t taken = reader.take(std::string_view(input).substr(at, size));
    EXPECT_LE(taken, size);
    at += taken;
    // In these stages the reader must take the whole piece; a shorter take is right only if it has
    // moved on. The break keeps a reader that takes nothing from looping here for ever.
    if (taken < size && (reader.stage() == Stage::head || reader.stage() == Stage::body)) {
      ADD_FAILURE() << "bytes left while still reading";
      break;
    }
  }
  // Stage and failure are read before takeRequest, which puts the reader back at an empty head.
  outcome.stage = reader.stage();
  outcome.failure = reader.failure();
  outcome.taken = at;
  if (reader.stage() == Stage::complete) outcome.request = reader.takeRequest();
  return outcome;
}

}  // namespace

// A second request follows each case in the same input, so `taken` matches the first one's size
// only if the reader stopped exactly at its end.
TEST(HttpRequestReader, takesOneRequestAndNotAByteOfTheNext) {
  const std::string next = "GET /next HTTP/1.1\r\n\r\n";
  // The "s" suffix keeps the NUL inside a body, where a plain literal would end at it. The chunked
  // case adds 3 and A hex (10) bytes into a body of 13, and its trailer must not show up in that
  // body.
  const struct {
    std::string request;
    std::string method, uri, query, body, host, origin;
  } cases[] = {
      {"GET /cb?a=1&b=2 HTTP/1.1\r\nHost: h\r\n\r\n", "GET", "/cb", "a=1&b=2", "", "h", ""},
      {"POST /mcp HTTP/1.1\r\nhost:  127.0.0.1:1 \r\nContent-Length: 5\r\norigin: http://x\r\n\r\nab\0cd"s, "POST",
       "/mcp", "", std::string("ab\0cd", 5), "127.0.0.1:1", "http://x"},
      // Line ends without CR, and empty lines before the request.
      {"\r\n\nPUT /a%20b?x HTTP/1.0\nContent-Length: 2\n\nhi", "PUT", "/a%20b", "x", "hi", "", ""},
      {"POST /c HTTP/1.1\r\nTransfer-Encoding: Chunked\r\n\r\n3;ext=1\r\nabc\r\nA\r\n0123456789\r\n0\r\nT: v\r\n\r\n",
       "POST", "/c", "", "abc0123456789", "", ""},
      {"DELETE /thing HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "DELETE", "/thing", "", "", "", ""},
  };
  for (const auto& c : cases) {
    // Whole, byte by byte, and in sevens, which cut lines and chunks at uneven places: the result
    // must not depend on the cuts.
    for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
      const Outcome outcome = readFrom(c.request + next, piece);
      ASSERT_EQ(outcome.stage, Stage::complete) << c.request << " piece " << piece;
      EXPECT_EQ(outcome.taken, c.request.size()) << c.request << " piece " << piece;
      EXPECT_EQ(outcome.request.method, c.method);
      EXPECT_EQ(outcome.request.uri, c.uri);
      EXPECT_EQ(outcome.request.query, c.query);
      EXPECT_EQ(outcome.request.body, c.body);
      EXPECT_EQ(outcome.request.host, c.host);
      EXPECT_EQ(outcome.request.origin, c.origin);
    }
  }
}

TEST(HttpRequestReader, theHeadIsTakenAloneUntilItsOwnerLetsTheBodyIn) {
  HttpRequestReader reader(kLimits);
  const std::string head = "POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\n";
  // Head and body arrive in one call, yet only the head's bytes are taken.
  EXPECT_EQ(reader.take(head + "abc"), head.size());
  EXPECT_EQ(reader.stage(), Stage::headRead);
  EXPECT_EQ(reader.take("abc"), 0u) << "no body byte before beginBody";
  EXPECT_EQ(reader.request().headers.size(), 1u);
  reader.beginBody();
  // The declared length of 3 stops the reader before "GET", which belongs to the next request.
  EXPECT_EQ(reader.take("abcGET"), 3u);
  EXPECT_EQ(reader.stage(), Stage::complete);
  EXPECT_EQ(reader.takeRequest().body, "abc");
  EXPECT_EQ(reader.stage(), Stage::head) << "ready for the next request";
  EXPECT_FALSE(reader.started());
}

TEST(HttpRequestReader, refusesWhatIsMalformedOrPastItsCaps) {
  // The value alone, at 300 bytes, is longer than the head cap of 256.
  const std::string pastHead = "GET / HTTP/1.1\r\nX: " + std::string(300, 'a') + "\r\n\r\n";
  // The statuses are 400 for malformed input, 413 for a body past its cap, 431 for a head or
  // trailers past theirs, 501 for a transfer coding and 505 for a version that is not read. The
  // case with a NUL passes its length of 26 by hand, as the string would otherwise stop at the
  // NUL. In the two-chunk case, 20 hex (32) fits the cap of 64 and 21 hex (33) no longer fits the
  // 32 left.
  const struct {
    std::string input;
    int status;
  } cases[] = {
      {"GET /\r\n\r\n", 400},
      {"GET  / HTTP/1.1\r\n\r\n", 400},
      {"GET / HTTP/1.1 x\r\n\r\n", 400},
      {"G(T / HTTP/1.1\r\n\r\n", 400},
      {"GET / HTTP/2.0\r\n\r\n", 505},
      {"GET / HTTQ/1.1\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nNoColon\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nA: b\r\n folded\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nName : v\r\n\r\n", 400},
      {std::string("GET / HTTP/1.1\r\nA: b\0c\r\n\r\n", 26), 400},
      {"GET / HTTP/1.1\r\nA: b\rc\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nHost: a\r\nhost: a\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nContent-Length: 1, 1\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nContent-Length: 65\r\n\r\n", 413},
      {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", 413},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", 501},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n", 400},
      {"POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n41\r\n", 413},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n20\r\n" + std::string(32, 'a') + "\r\n21\r\n", 413},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1000000000000000\r\n", 413},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n", 400},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(2000, '0'), 400},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nT: " + std::string(300, 'v'), 431},
      {pastHead, 431},
      {std::string(100000, 'G'), 431},
  };
  for (const auto& c : cases) {
    // The status must be the same when the fault arrives in one piece and a byte at a time.
    for (const std::size_t piece : {std::size_t{0}, std::size_t{1}}) {
      const Outcome outcome = readFrom(c.input, piece);
      EXPECT_EQ(outcome.stage, Stage::failed) << c.input.substr(0, 80) << " piece " << piece;
      EXPECT_EQ(outcome.failure, c.status) << c.input.substr(0, 80) << " piece " << piece;
    }
  }
  // The head's cap holds what was taken, not more.
  EXPECT_EQ(readFrom(std::string(100000, 'G'), 0).taken, kLimits.maxHeadBytes);
}

TEST(HttpRequestReader, keepAliveAndContinueFollowTheVersionAndHeaders) {
  // HTTP/1.1 keeps the connection unless "close" is listed, HTTP/1.0 only when asked to, and an
  // Expect from a 1.0 client is ignored.
  const struct {
    std::string head;
    bool keepAlive;
    bool expectsContinue;
  } cases[] = {
      {"GET / HTTP/1.1\r\n\r\n", true, false},
      {"GET / HTTP/1.1\r\nConnection: Close\r\n\r\n", false, false},
      {"GET / HTTP/1.1\r\nConnection: keep-alive, close\r\n\r\n", false, false},
      {"GET / HTTP/1.0\r\n\r\n", false, false},
      {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", true, false},
      {"GET / HTTP/1.1\r\nExpect: 100-Continue\r\n\r\n", true, true},
      {"GET / HTTP/1.0\r\nExpect: 100-continue\r\n\r\n", false, false},
  };
  for (const auto& c : cases) {
    const Outcome outcome = readFrom(c.head, 0);
    // No case has a body, so beginBody alone completes each request.
    ASSERT_EQ(outcome.stage, Stage::complete) << c.head;
    EXPECT_EQ(outcome.keepAlive, c.keepAlive) << c.head;
    EXPECT_EQ(outcome.expectsContinue, c.expectsContinue) << c.head;
  }
}

TEST(HttpRequestReader, endlessEmptyLinesAreSkippedWithoutBeingHeld) {
  HttpRequestReader reader(kLimits);
  // Far more line ends than the head cap of 256: if they went into head_, the reader would fail
  // with 431.
  const std::string blank(10000, '\n');
  EXPECT_EQ(reader.take(blank), blank.size());
  EXPECT_EQ(reader.stage(), Stage::head);
  EXPECT_FALSE(reader.started());
}
