#pragma once

#include <cstddef>
#include <string_view>

namespace Zorvane3D {

// The longest start of `text` of at most `maxBytes` bytes that does not end
// inside a UTF-8 character: a cut that would fall before a continuation
// byte backs off to the character's first byte. Bytes that are not UTF-8 are
// cut where they fall (the back-off stops after the three continuation bytes
// a character can have), so any text keeps at least maxBytes - 3 bytes.
std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes);

}  // namespace Zorvane3D
