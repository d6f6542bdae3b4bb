/*
 * Reads the size limits for HTTP responses from the environment. Each variable goes through
 * parseSize, and an unusable one is logged and replaced by its default.
 */
#include "utils/net/HttpLimits.h"

#include "utils/core/ZrvLog.h"

#include <cstdlib>
#include <string>

namespace Zorvane3D {

namespace {

std::uint64_t sizeFromEnvironment(const char* name, std::uint64_t builtIn) {
  const char* value = std::getenv(name);
  if (!value) return builtIn;
  const std::uint64_t size = HttpLimits::parseSize(value);
  // Zero doubles as the sign of a bad size, so a variable set to "0" is ignored too.
  if (size == 0) {
    ZrvLog::message(std::string("HttpLimits: ignored ") + name + "=" + value + " (not a size in bytes)");
    return builtIn;
  }
  return size;
}

}  // namespace

std::uint64_t HttpLimits::parseSize(const char* text) {
  if (!text || *text < '0' || *text > '9') return 0;
  constexpr std::uint64_t kMax = std::uint64_t{1} << 50;
  std::uint64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + static_cast<std::uint64_t>(*text - '0');
    // Checked after each digit, so the value is at most 2^50 before the next multiplication and 64
    // bits cannot overflow.
    if (value > kMax) return 0;
  }
  int shift = 0;
  switch (*text) {
    case '\0': break;
    case 'K': shift = 10; ++text; break;
    case 'M': shift = 20; ++text; break;
    case 'G': shift = 30; ++text; break;
    default: return 0;
  }
  // Text after the suffix, as in "2MB", is refused. The bound is tested before shifting: "2M"
  // gives 2 << 20 = 2097152, and with G the number may be at most 2^20.
  if (*text != '\0' || value > (kMax >> shift)) return 0;
  return value << shift;
}

HttpLimits HttpLimits::fromEnvironment() {
  HttpLimits limits;
  limits.downloadBytes = sizeFromEnvironment("ZRV_HTTP_DOWNLOAD_LIMIT", kDefaultDownloadBytes);
  limits.replyBytes = sizeFromEnvironment("ZRV_HTTP_REPLY_LIMIT", kDefaultReplyBytes);
  return limits;
}

}  // namespace Zorvane3D
