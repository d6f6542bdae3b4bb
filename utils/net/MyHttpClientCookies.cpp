// The cookie jar and the local URL mapping of MyHttpClient.
#include "utils/net/MyHttpClient.h"

#include "utils/net/HttpHeaderLines.h"
#include "utils/storage/AssetFolderFile.h"
#include "utils/storage/FileManager.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <strings.h>

namespace Zorvane3D {

namespace {

using WallClock = std::chrono::system_clock;

std::string trimmed(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// Names and values go back out in the Cookie header of later requests: a
// control character there would end that header's line or the head.
bool hasControlByte(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

// The value of a "Name: value" header line when its name is `name` (in
// any case); nothing for other headers, continuation lines and lines whose
// name is not a token.
std::optional<std::string> headerValue(const std::string& line, const char* name) {
  const auto colon = line.find(':');
  if (colon == std::string::npos || !HttpHeaderLines::isName(std::string_view(line).substr(0, colon))) {
    return std::nullopt;
  }
  if (colon != std::strlen(name) || ::strncasecmp(line.c_str(), name, colon) != 0) return std::nullopt;
  return trimmed(line.substr(colon + 1));
}

// Max-Age: an optional '-' and digits; anything else is no Max-Age at all.
std::optional<WallClock::time_point> maxAgeExpiry(const std::string& text, WallClock::time_point now) {
  if (text.empty()) return std::nullopt;
  const bool negative = text.front() == '-';
  if (negative && text.size() == 1) return std::nullopt;
  // Seconds: 136 years, beyond any real expiry and, added to now in the
  // clock's nanoseconds, still far from overflowing.
  constexpr std::int64_t kCap = std::int64_t{1} << 32;
  std::int64_t seconds = 0;
  for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    seconds = std::min(kCap, seconds * 10 + (text[i] - '0'));
  }
  if (negative || seconds == 0) return WallClock::time_point::min();
  return now + std::chrono::seconds(seconds);
}

// A date in seconds since 1970 on the clock, whose nanoseconds reach only
// the years 1678 to 2262: "31 Dec 9999", a common "never", becomes 2242.
WallClock::time_point fromSeconds(std::int64_t seconds) {
  constexpr std::int64_t kLatest = std::int64_t{1} << 33;
  return WallClock::time_point(std::chrono::seconds(std::clamp<std::int64_t>(seconds, 0, kLatest)));
}

struct ParsedCookie {
  std::string name;
  std::string value;
  bool secure = false;
  std::optional<WallClock::time_point> expires;
};

// One Set-Cookie value: the name-value pair before the first ';', then
// attributes. Max-Age wins over Expires; an unreadable date is ignored.
std::optional<ParsedCookie> parseSetCookie(const std::string& text, WallClock::time_point now) {
  const auto semicolon = text.find(';');
  const std::string pair = text.substr(0, semicolon);
  const auto equals = pair.find('=');
  if (equals == std::string::npos) return std::nullopt;
  ParsedCookie cookie;
  cookie.name = trimmed(pair.substr(0, equals));
  cookie.value = trimmed(pair.substr(equals + 1));
  if (hasControlByte(cookie.name) || hasControlByte(cookie.value)) return std::nullopt;

  std::optional<WallClock::time_point> maxAge;
  std::optional<WallClock::time_point> expires;
  std::size_t at = semicolon;
  while (at != std::string::npos) {
    const auto next = text.find(';', at + 1);
    const std::string attribute = text.substr(at + 1, next == std::string::npos ? next : next - at - 1);
    at = next;
    const auto attributeEquals = attribute.find('=');
    const std::string name = trimmed(attribute.substr(0, attributeEquals));
    const std::string value =
        attributeEquals == std::string::npos ? "" : trimmed(attribute.substr(attributeEquals + 1));
    if (::strcasecmp(name.c_str(), "Secure") == 0) {
      cookie.secure = true;
    } else if (::strcasecmp(name.c_str(), "Max-Age") == 0) {
      if (auto expiry = maxAgeExpiry(value, now)) maxAge = expiry;
    } else if (::strcasecmp(name.c_str(), "Expires") == 0) {
      const time_t date = curl_getdate(value.c_str(), nullptr);
      if (date != -1) expires = fromSeconds(date);
    }
  }
  cookie.expires = maxAge ? maxAge : expires;
  return cookie;
}

}  // namespace

void MyHttpClient::setCookieClock(CookieClock clock) {
  std::lock_guard lock(cookieMutex);
  cookieClock = clock ? std::move(clock) : CookieClock(systemCookieClock);
}

void MyHttpClient::extractCookiesFromResponse(const std::string& responseHead, const std::string& host) {
  std::lock_guard lock(cookieMutex);
  const auto now = cookieClock();
  std::size_t start = 0;
  while (start < responseHead.size()) {
    // Header lines end in CRLF and nothing else: a bare CR or LF is part of
    // its line (whose cookie is then refused), so a value cannot start a
    // line of its own. A last line without its CRLF was cut short.
    const auto end = responseHead.find("\r\n", start);
    if (end == std::string::npos) break;
    const std::string line = responseHead.substr(start, end - start);
    start = end + 2;
    const auto text = headerValue(line, "Set-Cookie");
    if (!text) continue;
    auto cookie = parseSetCookie(*text, now);
    if (!cookie) continue;
    auto& jar = cookies[host];
    if (cookie->expires && *cookie->expires <= now) {
      jar.erase(cookie->name);
      continue;
    }
    jar[cookie->name] = Cookie{std::move(cookie->value), cookie->secure, cookie->expires};
  }
}

std::string MyHttpClient::getCookieHeader(const std::string& host, bool overTls) {
  std::lock_guard lock(cookieMutex);
  const auto now = cookieClock();
  const auto jar = cookies.find(host);
  if (jar == cookies.end()) return {};
  std::string header;
  for (auto cookie = jar->second.begin(); cookie != jar->second.end();) {
    if (cookie->second.expires && *cookie->second.expires <= now) {
      cookie = jar->second.erase(cookie);
      continue;
    }
    if (!cookie->second.secure || overTls) {
      if (!header.empty()) header += "; ";
      header += cookie->first + "=" + cookie->second.value;
    }
    ++cookie;
  }
  return header;
}

void MyHttpClient::setLocalFileMapping(const std::vector<std::string>& prefixes, const std::string& folder) {
  localPrefixes.clear();
  for (const auto& prefix : prefixes) {
    if (!prefix.empty()) localPrefixes.push_back(prefix);
  }
  localFolder = folder;
  if (!localFolder.empty() && localFolder.back() != '/' && localFolder.back() != '\\') localFolder += '/';
}

void MyHttpClient::setLocalFileMapping(const std::string& prefix, const std::string& folder) {
  setLocalFileMapping(std::vector<std::string>{prefix}, folder);
}

std::optional<std::string> MyHttpClient::matchedLocalPrefix(const std::string& url) const {
  std::optional<std::string> best;
  for (const auto& prefix : localPrefixes) {
    if (prefix.size() < url.size() && url.compare(0, prefix.size(), prefix) == 0 &&
        (!best || prefix.size() > best->size())) {
      best = prefix;
    }
  }
  return best;
}

bool MyHttpClient::tryServeLocalFile(const std::string& url, std::vector<std::uint8_t>& data) {
  const auto prefix = matchedLocalPrefix(url);
  if (!prefix) return false;
  const std::string rest = url.substr(prefix->size());
  // The rest of the URL comes from outside: it must name a file inside the
  // folder, never one beside or above it.
  if (FileManager::isRootedName(rest) || FileManager::hasParentTraversal(rest)) return false;
  return AssetFolderFile::read(localFolder, rest, data, AssetFolderFile::Links::Refuse) ==
         AssetFolderFile::Outcome::Read;
}

}  // namespace Zorvane3D
