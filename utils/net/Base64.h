#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Zorvane3D {

// Standard Base64 (RFC 4648 alphabet, '=' padding, no line breaks).
std::string base64_encode(const unsigned char* bytes, std::uint32_t length);

// Lenient decoding: stops at the first '=' or character outside the
// alphabet and returns what was decoded before it; never fails.
std::vector<unsigned char> base64_decode(const std::string& text);

}  // namespace Zorvane3D
