#pragma once

#include "utils/net/ZrvLocalHttpServer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Zorvane3D {

// Reads one HTTP/1.x request from bytes as they arrive on a connection,
// holding no more than its caps: the request line and headers together,
// then the body. It never takes a byte past the end of the head before its
// owner has screened the head (beginBody), nor a byte past the end of the
// request, so a refused request leaves its body unread in the socket and a
// second request on the connection starts where the first one ended.
class HttpRequestReader {
 public:
  enum class Stage {
    head,      // taking the request line and headers
    headRead,  // the head is parsed; waiting for beginBody()
    body,      // taking the body
    complete,  // the request is whole: takeRequest()
    failed,    // refused: failure() is the status to answer with
  };

  struct Limits {
    std::size_t maxHeadBytes;
    std::size_t maxBodyBytes;
  };

  explicit HttpRequestReader(Limits limits);

  // Takes what belongs to this request from the front of `bytes` and
  // returns how many bytes it took (0 in headRead, complete and failed).
  std::size_t take(std::string_view bytes);
  // After headRead: a declared body past the cap fails with 413 here, else
  // the body is read (a request without a body is complete at once).
  void beginBody();

  Stage stage() const { return stage_; }
  int failure() const { return failure_; }
  // Any byte of a request taken, leading empty lines aside.
  bool started() const { return !head_.empty() || stage_ != Stage::head; }
  // From headRead on: the parsed head, its body empty until complete.
  const ZrvLocalHttpServer::Request& request() const { return request_; }
  // From headRead on: the client asked for "100 Continue" before its body.
  bool expectsContinue() const { return expectsContinue_; }
  // From headRead on: the client will take a second request's reply on the
  // same connection.
  bool keepAlive() const { return keepAlive_; }
  // Once complete; the reader starts again on the next request.
  ZrvLocalHttpServer::Request takeRequest();

 private:
  enum class Framing { none, length, chunked };
  enum class ChunkStep { size, data, dataEnd, trailer };

  std::size_t takeHead(std::string_view bytes);
  std::size_t takeLength(std::string_view bytes);
  std::size_t takeChunked(std::string_view bytes);
  // The head text is whole: fills request_ and the framing, or fails.
  void parseHead();
  bool parseHeader(std::string_view line);
  bool chunkSizeLine();
  void fail(int status);

  Limits limits_;
  Stage stage_ = Stage::head;
  int failure_ = 0;
  std::string head_;
  bool atLineStart_ = false;
  ZrvLocalHttpServer::Request request_;
  Framing framing_ = Framing::none;
  std::uint64_t declaredLength_ = 0;
  bool sawLength_ = false;
  bool sawChunked_ = false;
  bool sawHost_ = false;
  bool expectsContinue_ = false;
  bool keepAlive_ = true;
  bool http10_ = false;
  // The chunked body: the current line (size or trailer), what is left of
  // the current chunk, and the bytes of trailers taken so far.
  ChunkStep chunkStep_ = ChunkStep::size;
  std::string line_;
  std::uint64_t chunkLeft_ = 0;
  std::size_t trailerBytes_ = 0;
};

}  // namespace Zorvane3D
