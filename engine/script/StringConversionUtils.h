#pragma once

#include <string>

namespace Zorvane3D {

// Number text conversions that never fail: a text that does not convert
// gives the caller's default instead of an error. Nothing here throws or logs.
class StringConversionUtils {
 public:
  // "%f" text of the value with trailing zeros (and a trailing point) removed:
  // 3 -> "3", 2.5 -> "2.5", 1e-7 -> "0", -0.0 -> "-0", infinity -> "inf".
  static std::string doubleToTrimmedString(double value);

  // The leading base-10 integer of the text (white space and a sign allowed,
  // anything after the digits ignored); the default when the text holds no
  // digit at all, none at the start, or a value outside 32 bits.
  static int safeStoi(const std::string& text, int defaultValue);
  static bool isValidInt(const std::string& text);

  // The leading number of the text as the C library reads it (decimal,
  // exponent, hexadecimal, infinity, NaN); the default when the text holds
  // no digit, nothing converts, or the value overflows or underflows.
  static double safeStod(const std::string& text, double defaultValue);
  // Like safeStod without the digit test: "inf" and "nan" are valid.
  static bool isValidDouble(const std::string& text);
};

}  // namespace Zorvane3D
