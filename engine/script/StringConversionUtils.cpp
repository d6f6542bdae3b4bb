/*
 * Wraps the C conversions so that a failure becomes an empty optional, which the public methods
 * turn into the caller's default or into false. Writing goes the other way, through fixed notation
 * that is then trimmed.
 */
#include "engine/script/StringConversionUtils.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <optional>

namespace Zorvane3D {
namespace {

// Keeps "inf" and "nan", which strtod accepts, from getting past safeStod.
bool hasDigit(const std::string& text) {
  return text.find_first_of("0123456789") != std::string::npos;
}

// The standard string-to-int conversion from the first byte.
std::optional<int> leadingInt(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  // strtol sets errno on a range error but does not clear it, so an old ERANGE would spoil a good
  // result. The INT limits matter where long is wider than int.
  errno = 0;
  const long value = std::strtol(begin, &end, 10);
  if (end == begin || errno == ERANGE || value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

// The standard string-to-double conversion from the first byte.
std::optional<double> leadingDouble(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(begin, &end);
  if (end == begin || errno == ERANGE) return std::nullopt;
  return value;
}

}  // namespace

std::string StringConversionUtils::doubleToTrimmedString(double value) {
  // Fixed notation with six decimals, as "%f" writes it, whatever the locale.
  char buffer[328];
  const auto written =
      std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
  std::string text(buffer, written.ptr);
  // Without a point the text is "inf" or "nan". Otherwise the trim stops at the point at the
  // latest: "10.000000" becomes "10." and then "10".
  if (text.find('.') == std::string::npos) return text;
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

int StringConversionUtils::safeStoi(const std::string& text, int defaultValue) {
  if (text.empty() || !hasDigit(text)) return defaultValue;
  return leadingInt(text).value_or(defaultValue);
}

bool StringConversionUtils::isValidInt(const std::string& text) {
  return !text.empty() && leadingInt(text).has_value();
}

double StringConversionUtils::safeStod(const std::string& text, double defaultValue) {
  if (text.empty() || !hasDigit(text)) return defaultValue;
  return leadingDouble(text).value_or(defaultValue);
}

bool StringConversionUtils::isValidDouble(const std::string& text) {
  return !text.empty() && leadingDouble(text).has_value();
}

}  // namespace Zorvane3D
