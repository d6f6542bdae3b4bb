/*
 * Reads the steady clock for intervals and turns durations and wall-clock moments into short text.
 * The functions share no state, and the two formatters build their text in a fixed local buffer.
 */
#include "utils/storage/TimeUtils.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

namespace Zorvane3D {

std::int64_t TimeUtils::monotonicMs() {
  const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 1000000;
}

std::string TimeUtils::formatElapsed(double seconds) {
  // Clamped first: converting an out-of-range double to int is undefined.
  double rounded = std::isnan(seconds) ? 0.0 : seconds + 0.5;
  // NaN has to be replaced before this: it compares false with both bounds, so std::clamp would
  // hand it on to the cast.
  rounded = std::clamp(rounded, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()));
  const long s = static_cast<int>(rounded);
  char text[64];
  // The unit is chosen after rounding, so 59.5 becomes 60 and reads "1:00", not "60s".
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, (s % 3600) / 60, s % 60);
  } else if (s >= 60) {
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%lds", s);
  }
  return text;
}

std::string TimeUtils::formatLocalClock(std::int64_t unixSeconds, std::int64_t nowUnixSeconds) {
  const auto seconds = static_cast<std::time_t>(unixSeconds);
  const auto now = static_cast<std::time_t>(nowUnixSeconds);
  std::tm at{};
  std::tm today{};
  // The cast back catches a time_t too narrow for the value.
  if (static_cast<std::int64_t>(seconds) != unixSeconds || !localtime_r(&seconds, &at) || !localtime_r(&now, &today)) {
    return {};
  }
  char text[64];
  // The day of the year alone would also match the same day of another year.
  if (at.tm_year == today.tm_year && at.tm_yday == today.tm_yday) {
    std::snprintf(text, sizeof text, "%02d:%02d", at.tm_hour, at.tm_min);
  } else {
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", at.tm_year + 1900, at.tm_mon + 1, at.tm_mday,
                  at.tm_hour, at.tm_min);
  }
  return text;
}

}  // namespace Zorvane3D
