/*
 * Runs a state machine over the bytes: a lead byte sets how many continuation bytes must follow
 * and which range the first of them may have. That state lives in the members, so the next call
 * resumes inside a code point.
 */
#include "utils/net/Utf8Validator.h"

namespace Zorvane3D {

bool Utf8Validator::feed(std::string_view bytes) {
  for (std::size_t i = 0; valid_ && i < bytes.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (pending_ > 0) {
      if (byte < low_ || byte > high_) {
        valid_ = false;
        break;
      }
      --pending_;
      // The narrowed range covers one byte: after E0 A0 the third byte may be 0x80 again.
      low_ = 0x80;
      high_ = 0xBF;
      continue;
    }
    if (byte < 0x80) continue;
    if (byte >= 0xC2 && byte <= 0xDF) {
      pending_ = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      pending_ = 2;
      if (byte == 0xE0) low_ = 0xA0;   // overlong below U+0800
      if (byte == 0xED) high_ = 0x9F;  // surrogates U+D800..U+DFFF
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      pending_ = 3;
      if (byte == 0xF0) low_ = 0x90;   // overlong below U+10000
      if (byte == 0xF4) high_ = 0x8F;  // past U+10FFFF
    } else {
      valid_ = false;  // continuation byte, overlong C0/C1 or F5..FF
    }
  }
  return valid_;
}

}  // namespace Zorvane3D
