// The cookie jar and the local URL mapping of MyHttpClient.
#include "utils/net/MyHttpClient.h"

#include "utils/storage/FileManager.h"

#include <cctype>
#include <strings.h>

namespace Zorvane3D {

namespace {

std::string trimmed(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// Whether the attributes after a cookie's value (";"-separated) hold Secure.
bool hasSecureAttribute(const std::string& cookieText) {
  std::size_t at = cookieText.find(';');
  while (at != std::string::npos) {
    const auto next = cookieText.find(';', at + 1);
    const std::string attribute = trimmed(cookieText.substr(at + 1, next == std::string::npos ? next : next - at - 1));
    if (::strcasecmp(attribute.c_str(), "Secure") == 0) return true;
    at = next;
  }
  return false;
}

// Names and values go back out in the Cookie header of later requests: a
// control character there would end that header's line or the head.
bool hasControlCharacter(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

}  // namespace

void MyHttpClient::extractCookiesFromResponse(const std::string& responseHead, const std::string& host) {
  // Header names ignore case (HTTP/2 heads arrive in lower case).
  static const std::string kSetCookie = "set-cookie:";
  std::lock_guard lock(cookieMutex);
  std::size_t start = 0;
  while (start < responseHead.size()) {
    // Lines end in CRLF or, from lenient servers, a bare LF; a last line
    // without an end was cut short and is ignored.
    const auto end = responseHead.find('\n', start);
    if (end == std::string::npos) break;
    std::string line = responseHead.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (::strncasecmp(line.c_str(), kSetCookie.c_str(), kSetCookie.size()) != 0) continue;
    const std::string text = line.substr(kSetCookie.size());
    const auto equals = text.find('=');
    if (equals == std::string::npos) continue;
    std::string name = text.substr(0, equals);
    name.erase(0, name.find_first_not_of(' '));
    const auto semicolon = text.find(';', equals + 1);
    const std::string value =
        text.substr(equals + 1, semicolon == std::string::npos ? std::string::npos : semicolon - equals - 1);
    if (hasControlCharacter(name) || hasControlCharacter(value)) continue;
    cookies[host][name] = Cookie{value, hasSecureAttribute(text)};
  }
}

std::string MyHttpClient::getCookieHeader(const std::string& host, bool overTls) {
  std::lock_guard lock(cookieMutex);
  const auto jar = cookies.find(host);
  if (jar == cookies.end()) return {};
  std::string header;
  for (const auto& [name, cookie] : jar->second) {
    if (cookie.secure && !overTls) continue;
    if (!header.empty()) header += "; ";
    header += name + "=" + cookie.value;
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
  const std::string path = localFolder + rest;
  return FileManager::fileSystemFileExists(path) && FileManager::readBinaryFile(path, data);
}

}  // namespace Zorvane3D
