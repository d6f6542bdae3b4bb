#pragma once

#include <cstdint>

namespace Zorvane3D {

// How much of one response the HTTP client takes in before it ends the
// request with an error. Built-in defaults, overridable when the program
// starts by the environment variables ZRV_HTTP_DOWNLOAD_LIMIT and
// ZRV_HTTP_REPLY_LIMIT: a whole number of bytes, optionally followed by K,
// M or G (binary multiples); anything else keeps the default.
struct HttpLimits {
  static constexpr std::uint64_t kDefaultDownloadBytes = std::uint64_t{512} << 20;
  static constexpr std::uint64_t kDefaultReplyBytes = std::uint64_t{16} << 20;

  std::uint64_t downloadBytes = kDefaultDownloadBytes;  // GETs: assets and files
  std::uint64_t replyBytes = kDefaultReplyBytes;        // answers to POSTs: the service's API

  static HttpLimits fromEnvironment();
  // A size as the environment gives it; 0 when it is not one.
  static std::uint64_t parseSize(const char* text);
};

}  // namespace Zorvane3D
