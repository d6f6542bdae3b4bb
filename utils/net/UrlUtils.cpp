/*
 * Checks, encodes, decodes and splits URL text, and hands URLs to the desktop to open. Two
 * encodings exist side by side: urlEncode() escapes a single component, slashes included, while
 * pathEncode() keeps a path's structure. Both decoders share percentDecode() and differ only in
 * what they make of a plus sign.
 */
#include "utils/net/UrlUtils.h"

#include "utils/core/ZrvLog.h"
#include "utils/desktop/DesktopOpener.h"

#include <algorithm>
#include <memory>

namespace Zorvane3D {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isAsciiAlnum(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void appendPercent(std::string& out, unsigned char c) {
  out += '%';
  // The high four bits come first: 0xC3 gives "%C3". The parameter is unsigned because a negative
  // char would index outside the digits.
  out += kHexDigits[c >> 4];
  out += kHexDigits[c & 0x0F];
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecode(const std::string& text, bool plusIsBlank) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // An escape needs two hex digits after it; a "%" without them, as in "50%" or "%zz", is kept
    // as it stands. The text is read once, so "%2541" gives "%41" and not "A".
    if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else if (c == '+' && plusIsBlank) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

bool UrlUtils::isSafeBaseUrl(const std::string& url, const char* secureScheme, const char* plainScheme) {
  const std::string secure(secureScheme);
  const std::string plainPrefix(plainScheme);
  std::size_t start = 0;
  bool plain = false;
  if (url.rfind(secure, 0) == 0) {
    start = secure.size();
  } else if (url.rfind(plainPrefix, 0) == 0) {
    start = plainPrefix.size();
    plain = true;
  } else {
    return false;
  }
  const std::size_t end = std::min(url.find_first_of("/?#", start), url.size());
  const std::string authority = url.substr(start, end - start);
  if (authority.empty()) return false;
  // The "@" is not in this set, so an authority with user information before the host is turned
  // down.
  for (const unsigned char c : authority) {
    if (!isAsciiAlnum(c) && c != '.' && c != '-' && c != ':' && c != '[' && c != ']') return false;
  }
  if (!plain) return true;
  const std::string host = authority.rfind("[::1]", 0) == 0 ? "[::1]" : authority.substr(0, authority.find(':'));
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

std::string UrlUtils::urlEncode(const std::string& text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    if (isAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      appendPercent(out, c);
    }
  }
  return out;
}

std::string UrlUtils::urlDecode(const std::string& text) { return percentDecode(text, true); }

std::string UrlUtils::pathEncode(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  for (unsigned char c : path) {
    // Escaping "%" itself lets pathDecode() restore the original: "50%" becomes "50%25" and comes
    // back as "50%". Slashes and plus signs pass through unchanged.
    if (c <= 0x20 || c >= 0x7F || c == '%' || c == '?' || c == '#') {
      appendPercent(out, c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string UrlUtils::pathDecode(const std::string& path) { return percentDecode(path, false); }

// Names and values are returned still encoded. Empty pieces are skipped, a repeated name keeps its
// last value, and only the first "=" splits: "a=1&&b&a=x=y" gives a as "x=y" and b as empty.
std::unordered_map<std::string, std::string> UrlUtils::parseQuery(const std::string& query) {
  std::unordered_map<std::string, std::string> values;
  std::size_t start = 0;
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    if (end > start) {
      std::string piece = query.substr(start, end - start);
      std::size_t equals = piece.find('=');
      if (equals == std::string::npos) {
        values[piece] = "";
      } else {
        values[piece.substr(0, equals)] = piece.substr(equals + 1);
      }
    }
    // After the last piece end equals the size, so start passes it and the loop stops.
    start = end + 1;
  }
  return values;
}

std::string UrlUtils::fileUrlForPath(const std::string& path) {
  std::string converted = path;
  for (char& c : converted) {
    if (c == '\\') c = '/';
  }
  std::string url = "file://";
  if (converted.empty() || converted.front() != '/') url += '/';
  for (unsigned char c : converted) {
    if (isAsciiAlnum(c) || c == '-' || c == '.' || c == '/' || c == ':' || c == '_' || c == '~') {
      url += static_cast<char>(c);
    } else {
      appendPercent(url, c);
    }
  }
  return url;
}

bool UrlUtils::openUrl(const std::string& url) {
  if (url.empty()) return false;
  const std::shared_ptr<DesktopOpening> opening = DesktopOpening::start(url);
  // An outcome other than Failed counts as success here, so true does not say that the opening has
  // finished.
  if (opening->outcome() != DesktopOpening::Outcome::Failed) return true;
  ZrvLog::message("UrlUtils::openUrl: " + opening->description());
  return false;
}

}  // namespace Zorvane3D
