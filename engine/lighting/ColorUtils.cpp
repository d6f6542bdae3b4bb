/*
 * Converts between packed RGB integers, their texts and OGRE colours. Reading runs from
 * parseColor, which strips a prefix and picks the base, through readUnsigned32 to fromPacked.
 * Writing runs from colorToString, which packs the truncated channels, to uint32ToColorString.
 * Nothing is kept between calls.
 */
#include "engine/lighting/ColorUtils.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Zorvane3D::ColorUtils {

namespace {

// A channel's product with 255, truncated toward zero to 64 bits; NaN and
// products beyond the 64-bit range are pinned, so no value is undefined.
std::int64_t truncatedChannel(float value) {
  const float product = value * 255.0f;
  if (std::isnan(product)) return 0;
  // Just below 2^63 (about 9.22e18), so the clamped product still fits the cast; infinities end
  // here too.
  constexpr float kLimit = 9.2e18f;
  return static_cast<std::int64_t>(std::clamp(product, -kLimit, kLimit));
}

bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

std::optional<std::uint32_t> readUnsigned32(std::string_view text, int base, bool saturate) {
  // strtoull needs a terminating null, which a string_view need not have.
  const std::string copy(text);
  const char* begin = copy.c_str();
  char* end = nullptr;
  errno = 0;
  const unsigned long long magnitude = std::strtoull(begin, &end, base);
  if (end == begin) return saturate ? std::optional<std::uint32_t>(0) : std::nullopt;
  const char* first = begin;
  while (*first == ' ' || (*first >= '\t' && *first <= '\r')) ++first;
  const bool negative = *first == '-';
  // strtoull negates a negative number itself: take the magnitude back.
  const unsigned long long absolute = negative ? 0ULL - magnitude : magnitude;
  // Both tests are needed: "100000000" in base 16 is 2^32 and sets no errno, while a negative text
  // past 64 bits comes back as ULLONG_MAX, which the negation above turns into 1.
  if (errno == ERANGE || absolute > 0xFFFFFFFFULL) {
    return saturate ? std::optional<std::uint32_t>(0xFFFFFFFFu) : std::nullopt;
  }
  const auto value = static_cast<std::uint32_t>(absolute);
  return negative ? static_cast<std::uint32_t>(0u - value) : value;
}

Ogre::ColourValue fromPacked(std::uint32_t value) {
  return Ogre::ColourValue(static_cast<float>((value >> 16) & 0xFFu) / 255.0f,
                           static_cast<float>((value >> 8) & 0xFFu) / 255.0f, static_cast<float>(value & 0xFFu) / 255.0f,
                           1.0f);
}

Ogre::ColourValue parseColor(const std::string& text) {
  if (text.empty()) return Ogre::ColourValue::White;
  std::string_view digits = text;
  int base = 16;
  if (startsWith(text, "0x") || startsWith(text, "0X")) {
    digits.remove_prefix(2);
  } else if (startsWith(text, "#")) {
    digits.remove_prefix(1);
  } else if (std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    base = 10;
  }
  // A bare prefix leaves no digits here, so "#" ends as white.
  const std::optional<std::uint32_t> value = readUnsigned32(digits, base, false);
  return value ? fromPacked(*value) : Ogre::ColourValue::White;
}

std::string colorToString(const Ogre::ColourValue& colour) {
  const std::int64_t red = truncatedChannel(colour.r);
  const std::int64_t green = truncatedChannel(colour.g);
  const std::int64_t blue = truncatedChannel(colour.b);
  // Masking wraps instead of clamping: 1.5 gives 382 = 0x17E and is written as 7E, -0.5 gives -127
  // and is written as 81.
  return uint32ToColorString(static_cast<std::uint32_t>(((red & 0xFF) << 16) | ((green & 0xFF) << 8) | (blue & 0xFF)));
}

std::string uint32ToColorString(std::uint32_t value) {
  char text[12];
  std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(value & 0xFFFFFFu));
  return text;
}

}  // namespace Zorvane3D::ColorUtils
