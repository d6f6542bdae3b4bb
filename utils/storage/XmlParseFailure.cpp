#include "utils/storage/XmlParseFailure.h"

#include <pugixml.hpp>

#include <algorithm>

namespace Zorvane3D {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// A byte that starts a character: anything but a UTF-8 continuation byte.
bool startsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

}  // namespace

XmlParseFailure XmlParseFailure::of(const pugi::xml_parse_result& result, std::string_view text) {
  XmlParseFailure failure;
  failure.reason = result.description();
  failure.offset = std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0)), text.size());
  // A byte-order mark shows as nothing: the first character follows it.
  const std::size_t from = text.substr(0, kUtf8Bom.size()) == kUtf8Bom ? std::min(kUtf8Bom.size(), failure.offset) : 0;
  for (std::size_t at = from; at < failure.offset; ++at) {
    if (text[at] == '\n') {
      ++failure.line;
      failure.column = 1;
    } else if (startsCharacter(text[at])) {
      ++failure.column;
    }
  }
  return failure;
}

std::string XmlParseFailure::where() const {
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + reason;
}

std::string XmlParseFailure::message() const { return "Invalid XML at " + where(); }

}  // namespace Zorvane3D
