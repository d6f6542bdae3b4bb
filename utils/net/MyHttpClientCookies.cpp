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

}  // namespace

void MyHttpClient::extractCookiesFromResponse(const std::string& responseHead, const std::string& host) {
  static const std::string kSetCookie = "Set-Cookie:";
  std::lock_guard lock(cookieMutex);
  std::size_t at = 0;
  while (responseHead.size() - at >= kSetCookie.size()) {
    const auto found = responseHead.find(kSetCookie, at);
    if (found == std::string::npos) break;
    const auto start = found + kSetCookie.size();
    const auto end = responseHead.find("\r\n", start);
    if (end == std::string::npos) break;
    const std::string text = responseHead.substr(start, end - start);
    at = end + 2;
    const auto equals = text.find('=');
    if (text.empty() || equals == std::string::npos) continue;
    std::string name = text.substr(0, equals);
    name.erase(0, name.find_first_not_of(' '));
    const auto semicolon = text.find(';', equals + 1);
    const std::string value =
        text.substr(equals + 1, semicolon == std::string::npos ? std::string::npos : semicolon - equals - 1);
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
