/*
 * Tests both directions of the framing. Frames from append are taken apart by hand, since parse
 * refuses masked ones; frames for parse are built by serverFrame, whose first byte carries the fin
 * flag, reserved bits and opcode together, so 0x81 is a final text frame. Refusals are recognised
 * by a word from their reason, which ties the tests to those texts.
 */
#include "utils/net/WebSocketFrame.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zorvane3D;

namespace {

// Four different bytes, so a mask applied at the wrong offset shows up.
constexpr std::array<std::uint8_t, 4> kMask{0x12, 0x34, 0x56, 0x78};

// A frame as a server sends it: unmasked.
std::string serverFrame(std::uint8_t first, const std::string& payload) {
  std::string frame(1, static_cast<char>(first));
  if (payload.size() < 126) {
    frame += static_cast<char>(payload.size());
  } else {
    frame += static_cast<char>(126);
    // Two length bytes are the longest form built here, so payloads must stay within 65535 bytes.
    frame += static_cast<char>(payload.size() >> 8);
    frame += static_cast<char>(payload.size() & 0xFF);
  }
  return frame + payload;
}

WebSocketFrame::Reading parseFrame(const std::string& bytes, WebSocketFrame& frame, std::uint64_t limit = 1 << 20) {
  return WebSocketFrame::parse(bytes, limit, frame);
}

}  // namespace

TEST(WebSocketFrame, appendedFramesAreMaskedWithTheShortestLengthForm) {
  struct Case {
    std::size_t length;
    std::size_t headerSize;
    std::uint8_t lengthByte;
  };
  // Lengths on both sides of each change of form. The header is 2 bytes plus 0, 2 or 8 of length
  // plus 4 of mask, hence 6, 8 and 14.
  for (const Case& c : std::vector<Case>{{0, 6, 0x80}, {125, 6, 0x80 | 125}, {126, 8, 0x80 | 126},
                                         {65535, 8, 0x80 | 126}, {65536, 14, 0x80 | 127}}) {
    std::string payload(c.length, '\0');
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 13);
    // Text already in the string must survive, as append adds to what is there.
    std::string frame = "kept";
    WebSocketFrame::append(frame, WebSocketFrame::Binary, payload, kMask);
    ASSERT_EQ(frame.substr(0, 4), "kept");
    frame.erase(0, 4);
    ASSERT_EQ(frame.size(), c.headerSize + c.length) << c.length;
    EXPECT_EQ(static_cast<std::uint8_t>(frame[0]), 0x82);
    EXPECT_EQ(static_cast<std::uint8_t>(frame[1]), c.lengthByte);
    // The mask is the last four bytes of the header, whichever length form comes before it.
    EXPECT_EQ(frame.substr(c.headerSize - 4, 4), std::string("\x12\x34\x56\x78"));
    std::string unmasked = frame.substr(c.headerSize);
    for (std::size_t i = 0; i < unmasked.size(); ++i) unmasked[i] = static_cast<char>(unmasked[i] ^ kMask[i % 4]);
    EXPECT_EQ(unmasked, payload) << c.length;
  }
}

TEST(WebSocketFrame, partialFramesAskForMoreBytes) {
  // The frame has 204 bytes: 2 of header, 2 of length and 200 of payload. The cuts fall before the
  // header, inside it, just after it, and one byte short of the end.
  const std::string frame = serverFrame(0x81, std::string(200, 'a'));
  for (std::size_t cut : {0u, 1u, 3u, 4u, 150u, 203u}) {
    WebSocketFrame parsed;
    EXPECT_EQ(parseFrame(frame.substr(0, cut), parsed).outcome, WebSocketFrame::Parse::Incomplete) << cut;
  }
}

TEST(WebSocketFrame, framesTheClientMustRefuseAreInvalidWithTheirReason) {
  std::string highBitLength = "\x82\x7F";
  // The count of 8 keeps the zero bytes, at which a bare literal would end.
  highBitLength += std::string("\x80\0\0\0\0\0\0\x01", 8);
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"reserved bit 1", serverFrame(0xC1, "x"), "reserved"},
      {"reserved bit 2", serverFrame(0xA1, "x"), "reserved"},
      {"reserved bit 3", serverFrame(0x91, "x"), "reserved"},
      {"unknown data opcode", serverFrame(0x83, "x"), "opcode"},
      {"unknown control opcode", serverFrame(0x8B, ""), "opcode"},
      {"masked", std::string("\x81\x81\x01\x02\x03\x04y", 7), "masked"},
      {"fragmented control frame", serverFrame(0x09, "x"), "fragmented"},
      {"control frame over 125 bytes", serverFrame(0x89, std::string(126, 'p')), "125"},
      {"64-bit length with the high bit", highBitLength, "highest bit"},
  };
  for (const auto& [name, frame, reason] : cases) {
    WebSocketFrame parsed;
    const auto reading = parseFrame(frame, parsed);
    EXPECT_EQ(reading.outcome, WebSocketFrame::Parse::Invalid) << name;
    EXPECT_NE(reading.problem.find(reason), std::string_view::npos) << name << ": " << reading.problem;
  }
}

TEST(WebSocketFrame, refusalNeedsOnlyTheBytesThatShowIt) {
  WebSocketFrame parsed;
  EXPECT_EQ(parseFrame("\x89\x7e", parsed).outcome, WebSocketFrame::Parse::Incomplete);
  // The length reads 0x007E, or 126, which is over the control limit, so the frame is refused with
  // no payload byte present. The two bytes alone above only announce that a 16-bit length follows.
  EXPECT_EQ(parseFrame(std::string("\x89\x7e\x00\x7e", 4), parsed).outcome, WebSocketFrame::Parse::Invalid);
  // 0xFF also announces an eight-byte length, but the mask bit is tested first.
  EXPECT_EQ(parseFrame("\x81\xff", parsed).outcome, WebSocketFrame::Parse::Invalid) << "masked, length unread";
}

TEST(WebSocketFrame, oversizedDataIsReportedFromTheHeaderAloneAndControlFramesIgnoreTheLimit) {
  std::string header = "\x82\x7F";
  for (int i = 0; i < 8; ++i) header += static_cast<char>(i == 3 ? 0x10 : 0);  // 256 MiB
  WebSocketFrame parsed;
  EXPECT_EQ(parseFrame(header, parsed, 268435455).outcome, WebSocketFrame::Parse::TooLarge);
  // The limit is inclusive: 11 bytes against 10 are too many, while 10 bytes in the next case
  // pass.
  EXPECT_EQ(parseFrame(serverFrame(0x00, std::string(11, 'c')), parsed, 10).outcome,
            WebSocketFrame::Parse::TooLarge);
  EXPECT_EQ(parseFrame(serverFrame(0x81, std::string(10, 't')), parsed, 10).outcome,
            WebSocketFrame::Parse::Complete);
  EXPECT_EQ(parseFrame(serverFrame(0x89, std::string(125, 'p')), parsed, 0).outcome,
            WebSocketFrame::Parse::Complete);
}

TEST(WebSocketFrame, firstOfSeveralFramesIsReadWithItsFinFlag) {
  // A text message in two parts: 0x01 is text without the fin flag, 0x80 is the final
  // continuation.
  const std::string bytes = serverFrame(0x01, "he") + serverFrame(0x80, "llo");
  WebSocketFrame parsed;
  // Old content longer than the new payload shows that it is replaced, not added to or partly
  // overwritten.
  parsed.payload = std::string(100, 'o');
  const auto reading = parseFrame(bytes, parsed);
  ASSERT_EQ(reading.outcome, WebSocketFrame::Parse::Complete);
  EXPECT_FALSE(parsed.fin);
  EXPECT_EQ(parsed.opcode, WebSocketFrame::Text);
  EXPECT_EQ(parsed.payload, "he");
  // Two header bytes and two payload bytes; the second frame starts at offset 4.
  EXPECT_EQ(reading.consumed, 4u);
}
