/*
 * Converts bytes to Base64 text and back in groups of 24 bits, three bytes against four
 * characters. The encoder pads an incomplete last group with '=', and the decoder works out from
 * the number of characters left over how many bytes that group held. The alphabet string and
 * sextet are inverses and must stay in step.
 */
#include "utils/net/Base64.h"

namespace Zorvane3D {

namespace {

const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string base64_encode(const unsigned char* bytes, std::uint32_t length) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters. The cast keeps the sum
  // from wrapping at 32 bits.
  out.reserve((static_cast<std::size_t>(length) + 2) / 3 * 4);
  std::uint32_t i = 0;
  for (; i + 3 <= length; i += 3) {
    std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += kAlphabet[(group >> 6) & 63];
    out += kAlphabet[group & 63];
  }
  if (std::uint32_t rest = length - i; rest > 0) {
    // The missing bytes count as zero bits: the single byte 0x4D gives the values 19 and 16, hence
    // "TQ==".
    std::uint32_t group = bytes[i] << 16;
    if (rest == 2) group |= bytes[i + 1] << 8;
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::vector<unsigned char> base64_decode(const std::string& text) {
  std::vector<unsigned char> out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t group = 0;
  int count = 0;
  for (char c : text) {
    int value = sextet(c);
    if (value < 0) break;
    group = (group << 6) | static_cast<std::uint32_t>(value);
    if (++count == 4) {
      out.push_back(static_cast<unsigned char>(group >> 16));
      out.push_back(static_cast<unsigned char>(group >> 8));
      out.push_back(static_cast<unsigned char>(group));
      group = 0;
      count = 0;
    }
  }
  // Two characters carry 12 bits, of which the low 4 are filler: "TQ" is 1232, and 1232 >> 4 is
  // 0x4D again. Three carry 18 bits with 2 of filler. A single one has too few bits for a byte and
  // is dropped.
  if (count == 2) {
    out.push_back(static_cast<unsigned char>(group >> 4));
  } else if (count == 3) {
    out.push_back(static_cast<unsigned char>(group >> 10));
    out.push_back(static_cast<unsigned char>(group >> 2));
  }
  return out;
}

}  // namespace Zorvane3D
