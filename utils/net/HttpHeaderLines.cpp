/*
 * Checks header text before it goes into a message head and cuts it into lines. split looks for
 * each CRLF and passes the piece before it to the name and value checks, so one bad line refuses
 * the whole text. Empty text is accepted and gives no lines.
 */
#include "utils/net/HttpHeaderLines.h"

#include <cstring>

namespace Zorvane3D::HttpHeaderLines {

namespace {

bool isTokenChar(unsigned char c) {
  // strchr also finds the string's terminating zero, so a zero byte has to be excluded first.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         (c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

bool isValidLine(const std::string& line) {
  // The first colon divides the line, so a value may hold more of them: "Host: a:80" has the value
  // " a:80".
  const auto colon = line.find(':');
  if (colon == std::string::npos) return false;
  const std::string_view text(line);
  return isName(text.substr(0, colon)) && isValue(text.substr(colon + 1));
}

}  // namespace

bool isName(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    if (!isTokenChar(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool isValue(std::string_view value) {
  for (const char c : value) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control characters;
    // the cast lets UTF-8 text through.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return false;
  }
  return true;
}

bool split(const std::string& text, std::vector<std::string>& lines) {
  lines.clear();
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find("\r\n", start);
    if (end == std::string::npos) return false;
    std::string line = text.substr(start, end - start);
    if (!isValidLine(line)) return false;
    lines.push_back(std::move(line));
    start = end + 2;
  }
  return true;
}

}  // namespace Zorvane3D::HttpHeaderLines
