#include "utils/net/HttpHeaderLines.h"

#include <cstring>

namespace Zorvane3D::HttpHeaderLines {

namespace {

bool isTokenChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         (c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

bool isValidLine(const std::string& line) {
  const auto colon = line.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    if (!isTokenChar(static_cast<unsigned char>(line[i]))) return false;
  }
  for (std::size_t i = colon + 1; i < line.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
  }
  return true;
}

}  // namespace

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
