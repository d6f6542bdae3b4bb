#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Zorvane3D::HttpHeaderLines {

// Splits header text made of complete "Name: value" lines, each ending in
// CRLF, into lines without their CRLF. Returns false, leaving `lines`
// unspecified, when the text holds anything else: a line without CRLF, a
// bare CR or LF, a blank line, a name that is not an HTTP token, or a
// control character in a value. A value built from user text can then not
// end the head early or smuggle a second request.
bool split(const std::string& text, std::vector<std::string>& lines);

// A header name: one or more HTTP token characters.
bool isName(std::string_view name);
// A header value that stays on its line: no control character but tab.
bool isValue(std::string_view value);

}  // namespace Zorvane3D::HttpHeaderLines
