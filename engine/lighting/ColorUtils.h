#pragma once

#include <OgreColourValue.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Zorvane3D::ColorUtils {

// Colour texts of documents and Lua. The canonical form is "0x" and six
// upper-case hexadecimal digits, red first. Reading accepts "0x", "0X", "#",
// bare hexadecimal and all-decimal packed integers; bits above the low 24
// are dropped, alpha is always 1, and text that does not read gives white.
Ogre::ColourValue parseColor(const std::string& text);
// The canonical form; only the low 8 bits of each channel x 255 (truncated)
// count, and alpha is not written. Never fails, NaN included.
std::string colorToString(const Ogre::ColourValue& colour);
// The canonical form of a packed colour; the top 8 bits are ignored.
std::string uint32ToColorString(std::uint32_t value);

// The number at the start of `text` as C's strtoul reads it in `base`
// (leading blanks, a sign, a "0x" in base 16, the longest run of digits),
// where unsigned long has 32 bits: a minus sign wraps, nothing is read
// without a digit. A number beyond 32 bits fails, or with `saturate` reads as
// 0xFFFFFFFF; with `saturate` no digits read as 0.
std::optional<std::uint32_t> readUnsigned32(std::string_view text, int base, bool saturate);
// Red from bits 16-23, green 8-15, blue 0-7, alpha 1.
Ogre::ColourValue fromPacked(std::uint32_t value);

}  // namespace Zorvane3D::ColorUtils
