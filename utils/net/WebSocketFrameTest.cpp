#include "utils/net/WebSocketFrame.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zorvane3D;

namespace {

constexpr std::array<std::uint8_t, 4> kMask{0x12, 0x34, 0x56, 0x78};

// A frame as a server sends it: unmasked.
std::string serverFrame(std::uint8_t first, const std::string& payload) {
  std::string frame(1, static_cast<char>(first));
  if (payload.size() < 126) {
    frame += static_cast<char>(payload.size());
  } else {
    frame += static_cast<char>(126);
    frame += static_cast<char>(payload.size() >> 8);
    frame += static_cast<char>(payload.size() & 0xFF);
  }
  return frame + payload;
}

}  // namespace

TEST(WebSocketFrame, encodedFramesAreMaskedWithTheShortestLengthForm) {
  struct Case {
    std::size_t length;
    std::size_t headerSize;
    std::uint8_t lengthByte;
  };
  for (const Case& c : std::vector<Case>{{0, 6, 0x80}, {125, 6, 0x80 | 125}, {126, 8, 0x80 | 126},
                                         {65535, 8, 0x80 | 126}, {65536, 14, 0x80 | 127}}) {
    const std::string payload(c.length, 'z');
    const std::string frame = WebSocketFrame::encode(WebSocketFrame::Binary, payload, kMask);
    ASSERT_EQ(frame.size(), c.headerSize + c.length) << c.length;
    EXPECT_EQ(static_cast<std::uint8_t>(frame[0]), 0x82);
    EXPECT_EQ(static_cast<std::uint8_t>(frame[1]), c.lengthByte);

    WebSocketFrame parsed;
    std::size_t consumed = 0;
    bool tooLarge = false;
    ASSERT_EQ(WebSocketFrame::parse(frame, 1 << 20, parsed, consumed, tooLarge), WebSocketFrame::Parse::Complete);
    EXPECT_EQ(consumed, frame.size());
    EXPECT_EQ(parsed.payload, payload) << "unmasking gives the payload back";
  }
}

TEST(WebSocketFrame, partialFramesAskForMoreBytes) {
  const std::string frame = serverFrame(0x81, std::string(200, 'a'));
  for (std::size_t cut : {0u, 1u, 3u, 4u, 150u, 203u}) {
    WebSocketFrame parsed;
    std::size_t consumed = 0;
    bool tooLarge = false;
    EXPECT_EQ(WebSocketFrame::parse(frame.substr(0, cut), 1 << 20, parsed, consumed, tooLarge),
              WebSocketFrame::Parse::Incomplete)
        << cut;
  }
}

TEST(WebSocketFrame, framesTheClientCannotAcceptAreInvalid) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"reserved bit set", serverFrame(0xC1, "x")},
      {"unknown opcode", serverFrame(0x83, "x")},
      {"fragmented control frame", serverFrame(0x09, "x")},
      {"control frame over 125 bytes", serverFrame(0x89, std::string(126, 'p'))},
  };
  for (const auto& [name, frame] : cases) {
    WebSocketFrame parsed;
    std::size_t consumed = 0;
    bool tooLarge = false;
    EXPECT_EQ(WebSocketFrame::parse(frame, 1 << 20, parsed, consumed, tooLarge), WebSocketFrame::Parse::Invalid)
        << name;
  }
}

TEST(WebSocketFrame, oversizedPayloadIsReportedFromTheHeaderAlone) {
  std::string header = "\x82\x7F";
  for (int i = 0; i < 8; ++i) header += static_cast<char>(i == 3 ? 0x10 : 0);  // 256 MiB
  WebSocketFrame parsed;
  std::size_t consumed = 0;
  bool tooLarge = false;
  WebSocketFrame::parse(header, 268435455, parsed, consumed, tooLarge);
  EXPECT_TRUE(tooLarge);
}

TEST(WebSocketFrame, firstOfSeveralFramesIsReadWithItsFinFlag) {
  const std::string bytes = serverFrame(0x01, "he") + serverFrame(0x80, "llo");
  WebSocketFrame parsed;
  std::size_t consumed = 0;
  bool tooLarge = false;
  ASSERT_EQ(WebSocketFrame::parse(bytes, 1 << 20, parsed, consumed, tooLarge), WebSocketFrame::Parse::Complete);
  EXPECT_FALSE(parsed.fin);
  EXPECT_EQ(parsed.opcode, WebSocketFrame::Text);
  EXPECT_EQ(consumed, 4u);
}
