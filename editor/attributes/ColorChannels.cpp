/*
 * Converts between a colour's text and its three channels, keeping no state. To change one channel
 * a caller parses the text, replaces an entry and formats the result; typedChannel and
 * fromComponents supply entries already within 0 to 255.
 */
#include "editor/attributes/ColorChannels.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace Zorvane3D::ColorChannels {

Channels parse(const std::string& text) {
  const unsigned long packed = std::strtoul(text.c_str(), nullptr, 16);
  return {static_cast<int>((packed >> 16) & 0xFF), static_cast<int>((packed >> 8) & 0xFF),
          static_cast<int>(packed & 0xFF)};
}

std::string format(const Channels& channels) {
  char text[16];
  // Unclamped, 300 would print as 12C and make the text seven digits long.
  std::snprintf(text, sizeof text, "0x%02X%02X%02X", static_cast<unsigned>(std::clamp(channels[0], 0, 255)),
                static_cast<unsigned>(std::clamp(channels[1], 0, 255)),
                static_cast<unsigned>(std::clamp(channels[2], 0, 255)));
  return text;
}

std::string channelText(int value) { return std::to_string(value); }

std::optional<int> typedChannel(const std::string& typed) {
  std::size_t at = 0;
  while (at < typed.size() && std::isspace(static_cast<unsigned char>(typed[at]))) ++at;
  const bool negative = at < typed.size() && typed[at] == '-';
  if (negative || (at < typed.size() && typed[at] == '+')) ++at;
  if (at >= typed.size() || !std::isdigit(static_cast<unsigned char>(typed[at]))) return std::nullopt;
  int value = 0;
  // Past 255 the digits that follow change nothing: no overflow however
  // many are typed.
  for (; at < typed.size() && std::isdigit(static_cast<unsigned char>(typed[at])); ++at) {
    // 256 stands for anything too large: "2560" goes 2, 25, 256 and stays 256, which the return
    // turns into 255.
    value = std::min(256, value * 10 + (typed[at] - '0'));
  }
  return negative ? 0 : std::min(value, 255);
}

Channels fromComponents(const float components[3]) {
  Channels channels{};
  // The clamp comes before the cast: 1.5 gives 255, while 0.5 gives 127.5, cut to 127.
  for (int n = 0; n < 3; ++n) channels[n] = static_cast<int>(std::clamp(components[n], 0.0f, 1.0f) * 255.0f);
  return channels;
}

}  // namespace Zorvane3D::ColorChannels
