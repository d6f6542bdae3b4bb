#pragma once

// The layout of ai_kb.dat, shared by the reader (AiKnowledgeBase) and the
// build step that writes the file. The scrambling only keeps the text from
// being read as plain text: nothing secret goes into the file.
//
//   0   32  identity constant
//   32  8   declared payload size, little-endian, 1 to kMaxPayloadSize
//   40  ... zlib stream XORed with the keystream
//
// The payload is a section table ("ZRK2", count, then records of name length
// (1 byte), name, text length (4 bytes), text) or plain prompt text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Zorvane3D::AiKnowledgeBaseFormat {

inline constexpr std::array<char, 32> kIdentity = {'Z', 'o', 'r', 'v', 'a', 'n', 'e', '3', 'D', ' ', 'k',
                                                   'n', 'o', 'w', 'l', 'e', 'd', 'g', 'e', ' ', 'b', 'a',
                                                   's', 'e', ' ', 'f', 'i', 'l', 'e', ' ', '0', '2'};
inline constexpr std::size_t kHeaderSize = 40;
inline constexpr std::uint64_t kMaxPayloadSize = 67108864;
inline constexpr std::array<char, 4> kSectionMagic = {'Z', 'R', 'K', '2'};

// The keystream's own constants.
inline constexpr std::uint64_t kX1 = 0x6A09E667F3BCC908ULL;
inline constexpr std::uint64_t kX2 = 0xBB67AE8584CAA73BULL;
inline constexpr std::uint64_t kA1 = 0x3C6EF372FE94F82BULL;
inline constexpr std::uint64_t kA2 = 0xA54FF53A5F1D36F1ULL;

// SplitMix64's increment (the golden-ratio constant) and output multipliers.
inline constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ULL;
inline constexpr std::uint64_t kMix1 = 0xBF58476D1CE4E5B9ULL;
inline constexpr std::uint64_t kMix2 = 0x94D049BB133111EBULL;

constexpr std::uint64_t mix(std::uint64_t v) {
  v = (v ^ (v >> 30)) * kMix1;
  v = (v ^ (v >> 27)) * kMix2;
  return v ^ (v >> 31);
}

// The keystream word of body block `block` (body bytes 8 * block to
// 8 * block + 7, least significant byte first). All arithmetic wraps.
constexpr std::uint64_t keystreamWord(std::uint64_t block) {
  const std::uint64_t counter = block * kGolden;
  std::uint64_t v = mix((counter ^ kX1) + kA1);
  v = mix((v ^ kX2) + kGolden);
  return mix(v + kA2);
}

// XORs `body` with the keystream in place; applying it twice gives the
// bytes back, so it both scrambles and unscrambles.
inline void scramble(std::string& body) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (i % 8 == 0) word = keystreamWord(i / 8);
    body[i] = static_cast<char>(static_cast<unsigned char>(body[i]) ^ ((word >> (8 * (i % 8))) & 0xFF));
  }
}

}  // namespace Zorvane3D::AiKnowledgeBaseFormat
