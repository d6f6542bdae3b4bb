#pragma once

#include <array>
#include <optional>
#include <string>

// The text of a colour attribute as the properties panel reads and writes
// it, one channel at a time: red, green and blue bytes, written as "0x" and
// six upper-case hexadecimal digits.
namespace Zorvane3D::ColorChannels {

using Channels = std::array<int, 3>;

// The bytes of `text` read as one hexadecimal number ("0x" optional,
// reading stops at the first other character, none gives 0): red from bits
// 16 to 23, green 8 to 15, blue 0 to 7; higher bits are ignored.
Channels parse(const std::string& text);
// "0x" and the three bytes as two upper-case hexadecimal digits each;
// 0x000000 for black.
std::string format(const Channels& channels);
// What a channel's field shows: the byte in decimal.
std::string channelText(int value);
// The byte a channel's field holds once `typed`: its decimal digits after
// any spaces, held within 0 to 255 (a minus sign gives 0); nothing while
// the field holds no digit, so clearing it to type anew changes nothing.
std::optional<int> typedChannel(const std::string& typed);
// ImGui's 0..1 components as bytes, truncated (whole bytes over 255 come
// back exactly).
Channels fromComponents(const float components[3]);

}  // namespace Zorvane3D::ColorChannels
