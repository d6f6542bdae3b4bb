#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pugi {
struct xml_parse_result;
}

namespace Zorvane3D {

// Where and why a text did not parse as XML, as the user looks for it: the
// line and the column (both from 1; columns count characters, not bytes) of
// the byte at which the parser stopped, and the parser's reason.
struct XmlParseFailure {
  // The byte of the text the parser stopped at.
  std::size_t offset = 0;
  std::size_t line = 1;
  std::size_t column = 1;
  std::string reason;

  // The failure that `result` reports for `text`; one pass over the text
  // up to the parser's stop.
  static XmlParseFailure of(const pugi::xml_parse_result& result, std::string_view text);
  // "line 18, column 17: Start-end tags mismatch"
  std::string where() const;
  // "Invalid XML at line 18, column 17: Start-end tags mismatch"
  std::string message() const;
};

}  // namespace Zorvane3D
