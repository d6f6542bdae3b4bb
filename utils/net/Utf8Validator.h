#pragma once

#include <cstdint>
#include <string_view>

namespace Zorvane3D {

// Checks UTF-8 as it arrives in pieces, so a code point may be split between
// two pieces. Rejects what RFC 3629 forbids: overlong forms, surrogates,
// code points past U+10FFFF and stray continuation bytes.
class Utf8Validator {
 public:
  // False once any byte so far cannot be part of valid UTF-8.
  bool feed(std::string_view bytes);
  // True when the bytes so far are valid and end on a code point boundary.
  bool complete() const { return valid_ && pending_ == 0; }
  void reset() { *this = Utf8Validator(); }

  static bool isValid(std::string_view bytes) {
    Utf8Validator validator;
    return validator.feed(bytes) && validator.complete();
  }

 private:
  bool valid_ = true;
  std::uint8_t pending_ = 0;  // continuation bytes still expected
  // Range allowed for the next continuation byte; only the first one after
  // a lead byte is narrower than 0x80..0xBF.
  std::uint8_t low_ = 0x80;
  std::uint8_t high_ = 0xBF;
};

}  // namespace Zorvane3D
