/*
 * Checks container detection on small heads built in memory, so no sample files are needed. Two
 * helpers make the longer heads, and one table pairs each head with the expected name. Rows that
 * expect "" matter as much as the others: they hold near misses such as a RIFF sound or a
 * signature cut short.
 */
#include "utils/storage/VideoSignature.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zorvane3D;

namespace {

using Head = std::vector<std::uint8_t>;

// Takes a std::string so that a head with zero bytes inside keeps them when it is built with an
// explicit length.
Head textOf(const std::string& text) { return Head(text.begin(), text.end()); }

// `packets` transport stream packets of `packet` bytes, each with its sync
// byte after `lead` bytes.
Head transportStream(std::size_t lead, std::size_t packet, int packets) {
  // Zeros everywhere else leave the sync bytes as the only ones that can match.
  Head head(packet * static_cast<std::size_t>(packets), 0);
  // Stays in bounds only while lead is less than packet: 4, 192 and 3 give 576 bytes with sync
  // bytes at 4, 196 and 388.
  for (int i = 0; i < packets; ++i) head[lead + packet * static_cast<std::size_t>(i)] = 0x47;
  return head;
}

}  // namespace

// Two packets of 188 bytes make 376 bytes, one short of holding the third sync byte at index 376,
// so that row expects no container.
TEST(VideoSignature, namesTheContainerThatTheFirstBytesDeclare) {
  const struct {
    const char* what;
    Head head;
    std::string container;
  } cases[] = {
      {"MP4", {0, 0, 0, 0x20, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm'}, "mp4"},
      {"QuickTime movie opening on its movie box", {0, 0, 0, 0x08, 'm', 'o', 'o', 'v'}, "mp4"},
      {"QuickTime movie opening on a wide box", {0, 0, 0, 0x08, 'w', 'i', 'd', 'e'}, "mp4"},
      {"Matroska or WebM", {0x1A, 0x45, 0xDF, 0xA3, 0x9F}, "mkv"},
      {"AVI", textOf(std::string("RIFF\x10\0\0\0AVI LIST", 16)), "avi"},
      {"an extended AVI", textOf(std::string("RIFF\x10\0\0\0AVIX", 12)), "avi"},
      {"a RIFF wave sound is no video", textOf(std::string("RIFF\x10\0\0\0WAVEfmt ", 16)), ""},
      {"FLV", {'F', 'L', 'V', 0x01, 0x05}, "flv"},
      {"ASF or WMV",
       {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C, 0},
       "asf"},
      {"MPEG program stream", {0x00, 0x00, 0x01, 0xBA, 0x44}, "mpeg"},
      {"MPEG video sequence", {0x00, 0x00, 0x01, 0xB3, 0x14}, "mpeg"},
      {"MPEG transport stream", transportStream(0, 188, 3), "ts"},
      {"M2TS with its timestamps", transportStream(4, 192, 3), "m2ts"},
      {"two transport packets may be a text's G", transportStream(0, 188, 2), ""},
      {"Ogg", textOf("OggS\x00\x02"), "ogg"},
      {"a text file named .avi", textOf("These are my holiday notes, not a film.\n"), ""},
      {"a text starting with G", textOf("Greetings from the coast. " + std::string(400, '.')), ""},
      {"a PNG picture", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, ""},
      {"half an EBML signature", {0x1A, 0x45}, ""},
      {"an empty file", {}, ""},
  };
  for (const auto& entry : cases) {
    // EXPECT lets the loop go on after a mismatch, and the row's description tells which one
    // failed.
    EXPECT_EQ(VideoSignature::containerOf(entry.head), entry.container) << entry.what;
  }
}
